// Saving a running project as it goes: on the timer only while it changes
// or runs, at once when asked, never when the owner forbids it, one save at
// a time with the newest content last, and the owner's own save after a
// background one.
#include "ProjectFixture.h"

#include "Main/app/TyaProjectAutoSave.h"

#include "core/items/TyaStringList.h"

#include "QtPrinters.h"
#include "RunTestSupport.h"
#include "TempDir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using runtest::waitFor;

namespace {

QStringList savedStarts(const QString &file)
{
    ProjectFixture back;
    back.project.SetFileName(file);
    return back.project.Read() ? back.starts : QStringList{"(unreadable)"};
}

} // namespace

TEST(ProjectAutoSave, SavesOnItsTimerWhileTheProjectChangesAndAtOnceWhenAsked)
{
    for (const char *name : {"job.trw", "job.trwx"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        ProjectFixture f;
        const QString file = dir.file(name);
        f.project.SetFileName(file);
        TyaProjectAutoSave saver(f.project);
        bool running = false;
        bool allowed = true;
        saver.Active = [&] { return running; };
        saver.MaySave = [&] { return allowed; };
        saver.SetIntervalMs(30);

        // Nothing changes, nothing runs: no save.
        runtest::spin(150);
        EXPECT_FALSE(QFileInfo::exists(file));

        f.starts = {"http://changed/"};
        saver.Changed();
        ASSERT_TRUE(waitFor([&] { return saver.Saved() == 1; }, 5000));
        EXPECT_EQ(savedStarts(file), QStringList{"http://changed/"});
        runtest::spin(150);
        EXPECT_EQ(saver.Saved(), 1) << "saved once for one change";

        // A run keeps saving on the timer.
        running = true;
        f.starts = {"http://running/"};
        ASSERT_TRUE(waitFor([&] { return saver.Saved() >= 3; }, 5000));
        EXPECT_EQ(savedStarts(file), QStringList{"http://running/"});
        running = false;
        saver.Wait();

        // Not allowed (auto save off, a project that failed to load): the
        // file is left alone, by the timer and when asked.
        allowed = false;
        const int before = saver.Saved();
        f.starts = {"http://forbidden/"};
        saver.Changed();
        saver.SaveNow();
        runtest::spin(150);
        EXPECT_EQ(saver.Saved(), before);
        EXPECT_EQ(savedStarts(file), QStringList{"http://running/"});

        // Asked twice in a row: the second follows the first with what the
        // project holds then.
        allowed = true;
        saver.SetIntervalMs(0);
        f.starts = {"http://first/"};
        saver.SaveNow();
        f.starts = {"http://second/"};
        saver.SaveNow();
        ASSERT_TRUE(waitFor([&] { return saver.Saved() == before + 2; }, 5000));
        EXPECT_EQ(savedStarts(file), QStringList{"http://second/"});

        // The owner's own save waits for one in flight, so it lands last.
        f.starts = {"http://background/"};
        saver.SaveNow();
        saver.Wait();
        f.starts = {"http://owner/"};
        ASSERT_TRUE(f.project.Write());
        runtest::spin(100);
        EXPECT_EQ(savedStarts(file), QStringList{"http://owner/"});
    }
}
