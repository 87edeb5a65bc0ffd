// When a new run goes on with the part file it finds: every input that
// can say "another version", and what a part file must be to be resumed.
#include "core/download/yResumeDecision.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A part file of a 1000-byte file found again, its earlier run agreeing
// with the server's answer in everything.
TyaResumeInputs agreeing()
{
    TyaResumeInputs in;
    in.ResumeAsked = true;
    in.PartFilePresent = true;
    in.PartFileSize = 1000;
    in.IndexPresent = true;
    in.StoredSize = 1000;
    in.StoredTime = 46000.5;
    in.StoredTag = QStringLiteral("\"v1\"");
    in.ServerSize = 1000;
    in.ServerTime = 46000.5;
    in.ServerTag = QStringLiteral("\"v1\"");
    in.ServerAcceptsRanges = true;
    return in;
}

} // namespace

TEST(ResumeDecision, Cases)
{
    struct Case { const char *name; std::function<void(TyaResumeInputs &)> change; bool discard, resume; } cases[] = {
        {"everything agrees", [](TyaResumeInputs &) {}, false, true},
        {"no ranges: still resumed", [](TyaResumeInputs &in) { in.ServerAcceptsRanges = false; }, false, true},
        {"no index: resumed, nothing stored", [](TyaResumeInputs &in) { in.IndexPresent = false; }, false, true},
        {"weak tag of the same version", [](TyaResumeInputs &in) { in.ServerTag = QStringLiteral("W/\"v1\""); }, false, true},
        {"server sends no tag", [](TyaResumeInputs &in) { in.ServerTag.clear(); }, false, true},
        {"no tag stored", [](TyaResumeInputs &in) { in.StoredTag.clear(); }, false, true},
        {"no time on either side", [](TyaResumeInputs &in) { in.ServerTime = 0; }, false, true},
        {"time less than a second apart", [](TyaResumeInputs &in) { in.ServerTime += 0.5 / 86400; }, false, true},
        {"no size stored", [](TyaResumeInputs &in) { in.StoredSize = 0; }, false, true},
        {"another tag", [](TyaResumeInputs &in) { in.ServerTag = QStringLiteral("\"v2\""); }, true, false},
        {"another size", [](TyaResumeInputs &in) { in.ServerSize = 2000; in.PartFileSize = 2000; }, true, false},
        {"another time", [](TyaResumeInputs &in) { in.ServerTime += 2.0 / 86400; }, true, false},
        {"unknown size", [](TyaResumeInputs &in) { in.ServerSize = -1; }, true, false},
        {"reset and resume", [](TyaResumeInputs &in) { in.ResetAsked = true; }, true, false},
        {"reset alone", [](TyaResumeInputs &in) { in.ResetAsked = true; in.ResumeAsked = false; }, false, false},
        {"resume not asked", [](TyaResumeInputs &in) { in.ResumeAsked = false; }, false, false},
        {"no part file", [](TyaResumeInputs &in) { in.PartFilePresent = false; in.PartFileSize = -1; }, false, false},
        {"part file of another length", [](TyaResumeInputs &in) { in.PartFileSize = 999; }, false, false},
        {"not our folder: never removed",
         [](TyaResumeInputs &in) { in.OwnFile = false; in.ServerTag = QStringLiteral("\"v2\""); }, false, false},
        {"not our folder, all agrees", [](TyaResumeInputs &in) { in.OwnFile = false; }, false, false},
    };
    for (const Case &c : cases) {
        TyaResumeInputs in = agreeing();
        c.change(in);
        const TyaResumeDecision d = yDecideResume(in);
        EXPECT_EQ(d.Discard, c.discard) << c.name;
        EXPECT_EQ(d.Resume, c.resume) << c.name;
    }
}
