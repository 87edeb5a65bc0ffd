#include "Main/app/yRunSetup.h"

#include "Main/app/TyaFileController.h"

#include <QDir>

#include <algorithm>

#include "core/download/TyaDownloadController.h"
#include "core/download/TyaDownloadItem.h"
#include "core/download/yLocalFile.h"
#include "core/output/TyaDbLogins.h"
#include "core/output/TyaResultDatabase.h"
#include "core/output/TyaOutputPaths.h"
#include "core/net/TyaProxyManager.h"
#include "core/rules/yRuleFile.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaCustomParserController.h"
#include "core/items/TyaStringList.h"
#include "shared/TyaSecretStore.h"
#include "shared/TyaSysSettings.h"
#include "shared/yAppPaths.h"
#include "shared/yLanguageText.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <string>

#include <termios.h>
#include <unistd.h>

QString yProxyListFile()
{
    return TyaProxyManager::DefaultFile();
}

// The enabled flag is set even when the list file does not exist; nothing is loaded then, and the
// answer is the count the manager already held.
int yApplyProxyList(const TyaSysSettings &settings)
{
    TyaProxyManager *proxies = yGetProxyManager();
    proxies->SetEnabled(settings.UseProxyList);
    const QString file = yProxyListFile();
    if (QFileInfo(file).isFile())
        proxies->LoadFromFile(file);
    return proxies->Count();
}

QString yPasswordPlaceNote()
{
    return ySecretStoreWhere(QStringLiteral("SiteList.csv, ProxyList.txt, DatabaseLogins.csv (in %1) and project files")
                                 .arg(QDir::toNativeSeparators(yConfigDir())));
}

int yLoadSiteLogins(TyaDownloadController &controller)
{
    controller.SiteManager().LoadFromFile(TyaSiteManager::DefaultFileName());
    return controller.SiteManager().Count();
}

QString yCombineOutputPath(const QString &settingOutputPath, const QString &projectOutputPath)
{
    // Only "/" makes a path absolute here: a leading "\\" comes from Windows,
    // where it names a folder below the program's folder.
    auto absolute = [](const QString &path) { return path.startsWith(QLatin1Char('/')); };
    const QString project = yRulePath(projectOutputPath);
    if (absolute(projectOutputPath))
        return project;
    const QString setting = yRulePath(settingOutputPath);
    QString base;
    if (setting.isEmpty())
        base = yOutputBaseDir();
    else if (absolute(settingOutputPath))
        base = setting;
    else
        base = yOutputBaseDir() + setting.mid(setting.startsWith(QLatin1Char('/')) ? 1 : 0);
    QString tail = project;
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    return yDirWithSlash(base) + tail;
}

void yApplyDownloadInfo(TyaDownloadController &controller, const TyaFileController &project,
                        const TyaSysSettings &settings, const QString &outputFolder)
{
    TyaDownloadControllerInfo &info = controller.DownloadInfo();
    info.FOutputPath = outputFolder;
    info.FDownloadThreadCount = project.DownloadThreadCount;
    info.FPerThreadCount = project.PerThreadCount;
    info.FRetryCount = project.RetryCount;
    info.FReadTimeOut = project.ReadTimeOut;
    info.FSaveType = project.SaveType;
    info.FCheckFileType = project.CheckFileType;
    info.FUserAgent = settings.UserAgent;
    info.FPerGetBytes = settings.PerGetBytes;
    info.FResponseTimeOut = settings.ResponseTimeOut;
    info.FAutoRetryCount = settings.AutoRetryCount;
    info.FUTF8Encoding = settings.UTF8Encoding;
    info.FSpeedLimit = std::max<qint64>(settings.SpeedLimit, 0);
    info.FItemSpeedLimit = std::max<qint64>(settings.ItemSpeedLimit, 0);
    info.FPerHostConnections = std::max(settings.PerHostConnections, 0);
}

bool yParseNeedsStartUrls(const TyaCustomCtrlsHelper *helper, const QString &ruleFile, TyaWorkingMode mode)
{
    // The null test stands before the call on helper. The paths are compared with case, so a rule
    // file spelled in another case counts as a different rule set.
    if (mode == ywmRestart || !helper || ruleFile != helper->RuleFile())
        return true;
    // With the same rules the parse goes on from the list the first step still holds; a first step
    // that was not made counts as empty.
    const TyaCustomParserController *first = helper->MadeController(0);
    return !first || first->GetList()->IsEmpty();
}

QString yScheduleActionText(int scheduleIndex)
{
    switch (scheduleIndex) {
    case ysaStartDownload:
        return yGetLanguageText(QStringLiteral("rsActionStartDownload"), QStringLiteral("Start Download"));
    case ysaRestartParse:
        return yGetLanguageText(QStringLiteral("rsActionRestartParse"), QStringLiteral("Restart Parse"));
    case ysaStartParse:
        return yGetLanguageText(QStringLiteral("rsActionStartParse"), QStringLiteral("Start Parse"));
    default:
        return QString::number(scheduleIndex);
    }
}

std::unique_ptr<TyaResultDatabase> yOpenRunDatabase(const QString &given, const TyaFileController &project,
                                                    const QString &outputFolder, QString *error)
{
    error->clear();
    QString url = given.trimmed();
    QString base = QDir::currentPath();
    if (url.isEmpty()) {
        url = project.Database.trimmed();
        base = outputFolder;
    }
    if (url.isEmpty()) {
        url = yReadIniString(QStringLiteral("Options"), QStringLiteral("Database"), project.RuleFile, QString()).trimmed();
        if (url.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
            // Rule packages are downloaded: their file stays among the output.
            TyaOutputPaths paths;
            const QString file = paths.Resolve(url.mid(7), outputFolder, project.RuleFile);
            if (file.isEmpty()) {
                *error = QStringLiteral("the rule set's database %1 lies outside the output folder").arg(url);
                return nullptr;
            }
            url = QStringLiteral("sqlite:") + file;
        }
    }
    if (url.isEmpty())
        return nullptr;
    return TyaResultDatabase::Open(url, base, error);
}

bool yKeepDatabasePassword(const QString &url, QString *message)
{
    const QString key = TyaDbLogins::KeyOf(url);
    if (key.isEmpty()) {
        *message = QStringLiteral("--db-password needs --db postgresql://...");
        return false;
    }
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal && tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::fprintf(stderr, "Password for %s: ", qPrintable(key));
        std::fflush(stderr);
    }
    std::string line;
    for (int c; (c = std::fgetc(stdin)) != EOF && c != '\n';)
        line.push_back(char(c));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputc('\n', stderr);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    QString error;
    if (!TyaDbLogins::Store(url, QString::fromStdString(line), &error)) {
        *message = QStringLiteral("cannot keep the password of %1: %2").arg(key, error);
        return false;
    }
    if (line.empty())
        *message = QStringLiteral("No password is kept for %1 now.").arg(key);
    else if (yUseKeyring())
        *message = QStringLiteral("The password of %1 is kept in the desktop keyring.").arg(key);
    else
        *message = QStringLiteral("The password of %1 is kept in %2 (readable by you only).")
                       .arg(key, QDir::toNativeSeparators(TyaDbLogins::FileName()));
    return true;
}

void yRecordDownload(TyaResultDatabase *db, const TyaDownloadItem &item, const QString &outputFolder)
{
    if (!db || item.FState != ypsFinished)
        return;
    const QString file = QDir::isAbsolutePath(item.FFileName)
                             ? item.FFileName
                             : yCombinePath(yCombinePath(outputFolder, ySanitizeSubFolder(item.FSaveTo)), item.FFileName);
    db->AddDownload(item.FUrl, file, QFileInfo(file).size());
}
