#include "Main/app/yRunSetup.h"

#include "Main/app/TyaFileController.h"

#include <QDir>

#include <algorithm>

#include "core/download/TyaDownloadController.h"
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

QString yProxyListFile()
{
    return TyaProxyManager::DefaultFile();
}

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
    return ySecretStoreWhere(QStringLiteral("SiteList.csv, ProxyList.txt (in %1) and project files")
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
    if (mode == ywmRestart || !helper || ruleFile != helper->RuleFile())
        return true;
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
