#include "render/yRenderSetup.h"

#include "core/rules/TyaRenderOptions.h"
#include "shared/TyaIniFile.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <unistd.h>

void yPrepareRendering(bool headless)
{
    if (headless && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Pages are never shown to a GPU; a script that eats memory fails
    // alone instead of taking the machine.
    // Pages have no window: without the last three their timers would be
    // slowed as those of a tab in the background.
    for (const char *flag : {"--disable-gpu", "--js-flags=--max-old-space-size=512", "--disable-dev-shm-usage",
                             "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                             "--disable-backgrounding-occluded-windows"}) {
        if (!flags.contains(QByteArray(flag).split('=').first()))
            flags += QByteArray(flags.isEmpty() ? "" : " ") + flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The engine's start-up report is not for the user's terminal.
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.webenginecontext.info=false;qt.webenginecontext.debug=false");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

bool yRuleSetRenders(const QString &ruleSetFile)
{
    if (!QFileInfo::exists(ruleSetFile))
        return false;
    const auto ini = TyaIniFile::open(ruleSetFile);
    for (const QString &step : ini->keyNames(u"Rules")) {
        if (TyaRenderOptions::ParseMode(ini->readString(step, u"Render")) != TyaRenderMode::Off)
            return true;
    }
    return false;
}

bool yArgumentsRender(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (arg == QLatin1String("--render"))
            return true;
        if (arg == QLatin1String("--rules") && i + 1 < arguments.size() && yRuleSetRenders(arguments[i + 1]))
            return true;
        if (arg.startsWith(QLatin1String("--rules=")) && yRuleSetRenders(arg.mid(8)))
            return true;
    }
    return false;
}
