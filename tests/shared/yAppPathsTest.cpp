// Both layouts: the build tree is portable and keeps everything beside the
// programs (or in the folder set for a run); an installed copy reads from
// its prefix and writes to the user's XDG folders; the user's rule packages
// win over installed ones.
#include "shared/yAppPaths.h"

#include "AppDirScope.h"
#include "InstalledLayoutScope.h"
#include "QtPrinters.h"
#include "TempDir.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct KindCase {
    const char *name;
    std::function<QString()> path;
    QString expected;
};

void expectKinds(const std::vector<KindCase> &cases)
{
    for (const KindCase &c : cases)
        EXPECT_EQ(c.path(), c.expected) << c.name;
}

} // namespace

TEST(yAppPaths, TheBuildTreeIsPortableAndKeepsEverythingInOneFolder)
{
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(yAppExeFile()).absolutePath() + "/" + kPortableMarker));
    EXPECT_EQ(yAppLayout(), TyaAppLayout::yalPortable);
    AppDirScope app;
    const QString d = app.dir.path();
    expectKinds({
        {"app", yAppDir, d},
        {"config", yConfigDir, d},
        {"user data", yUserDataDir, d},
        {"data", yDataDir, d},
        {"output base", yOutputBaseDir, d},
        {"user rules", yUserRulesDir, d + "Rules/"},
        // plug-ins are the program's own, whatever folder the run writes to
        {"plug-ins", yPluginDir, QFileInfo(yAppExeFile()).absolutePath() + "/plugins/"},
        {"program", [] { return yProgramFile("upmend"); }, d + "upmend"},
        {"library", [] { return yLibraryFile("libparsprobe.so"); }, d + "libparsprobe.so"},
        {"app file", [] { return yFindAppFile("/Rules/Shop/Rules.ini"); }, d + "Rules/Shop/Rules.ini"},
    });
    EXPECT_EQ(yRulesDirs(), QStringList{d + "Rules/"});
}

TEST(yAppPaths, InstalledReadsFromThePrefixAndWritesToTheUsersFolders)
{
    InstalledLayoutScope installed;
    const QString config = installed.configDir();
    const QString data = installed.dataDir();
    const QString prefix = installed.prefix.path();
    installed.prefix.write("libexec/trawlex/upmend", "helper");
    expectKinds({
        {"config", yConfigDir, config},
        {"app (older callers write somewhere writable)", yAppDir, config},
        {"user data", yUserDataDir, data},
        {"user rules", yUserRulesDir, data + "Rules/"},
        {"data", yDataDir, prefix + "share/trawlex/"},
        {"plug-ins", yPluginDir, prefix + "lib/trawlex/plugins/"},
        {"library", [] { return yLibraryFile("libparsprobe.so"); }, prefix + "lib/trawlex/libparsprobe.so"},
        {"helper", [] { return yProgramFile("upmend"); }, prefix + "libexec/trawlex/upmend"},
        {"program", [] { return yProgramFile("proxsift"); }, prefix + "bin/proxsift"},
    });
    // The folders written to exist before anything opens a file there.
    EXPECT_TRUE(QFileInfo(config).isDir());
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_TRUE(yOutputBaseDir().endsWith("/Trawlex/"));
    EXPECT_FALSE(yOutputBaseDir().startsWith(prefix));
    EXPECT_EQ(yRulesDirs(), (QStringList{data + "Rules/", prefix + "share/trawlex/Rules/"}));

    // A folder named for one run takes what the programs write; what ships
    // stays where it was installed.
    AppDirScope run;
    expectKinds({
        {"config", yConfigDir, run.dir.path()},
        {"user data", yUserDataDir, run.dir.path()},
        {"output base", yOutputBaseDir, run.dir.path()},
        {"data", yDataDir, prefix + "share/trawlex/"},
    });
}

TEST(yAppPaths, AFileOfTheUserWinsOverTheInstalledOne)
{
    InstalledLayoutScope installed;
    const QString user = installed.dataDir();
    const QString shipped = installed.installedDataDir();
    installed.home.write("data/trawlex/Rules/Shop/Rules.ini", "user");
    installed.prefix.write("share/trawlex/Rules/shop/Rules.ini", "installed");
    installed.prefix.write("share/trawlex/Rules/News/rules.ini", "installed");
    installed.prefix.write("share/trawlex/Docs/ParamList.ini", "installed");
    const struct {
        const char *relative;
        QString expected;
    } cases[] = {
        {"Rules/Shop/Rules.ini", user + "Rules/Shop/Rules.ini"},
        {"Rules/News/Rules.ini", shipped + "Rules/News/rules.ini"},  // letter case as the file has it
        {"/Docs/ParamList.ini", shipped + "Docs/ParamList.ini"},
        {"Rules/Gone/Rules.ini", user + "Rules/Gone/Rules.ini"},     // missing: where the user's would be
    };
    for (const auto &c : cases)
        EXPECT_EQ(yFindAppFile(c.relative), c.expected) << c.relative;
}
