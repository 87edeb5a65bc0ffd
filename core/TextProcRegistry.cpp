/*
 * Offers one shared, read-only registry that is empty: no name is found or listed.
 */
#include "core/TextProcRegistry.h"

TextProcRegistry::TextProcRegistry() = default;
const TextProcRegistry &TextProcRegistry::Instance() { static const TextProcRegistry r; return r; }
TyaTextProc TextProcRegistry::Find(QStringView) const { return nullptr; }
QStringList TextProcRegistry::Names() const { return {}; }
