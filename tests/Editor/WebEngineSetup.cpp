// The web engine reads its switches when the application object is made,
// before any test runs: set them as the editor's main() does.
#include "Editor/TyaPageView.h"

namespace {

const bool kPrepared = [] {
    TyaPageView::PrepareEngine();
    return true;
}();

} // namespace
