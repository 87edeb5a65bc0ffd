#pragma once
// The main window in a program folder of its own: the demo rule package
// (its product names listed as results), the demo shop on 127.0.0.1, a
// settings file, and helpers to wait on the window and answer its boxes.

#include "Main/app/TyaFileController.h"
#include "Main/forms/TfrmMain.h"
#include "Main/forms/TyaMainActions.h"
#include "Main/forms/TyaRunCommands.h"
#include "Main/models/TyaDownloadListModel.h"
#include "core/download/TyaDownloadController.h"
#include "shared/TyaIniFile.h"
#include "shared/TyaSysSettings.h"

#include "RunTestSupport.h"
#include "gui/ModalAnswer.h"
#include "TestAppDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include <functional>
#include <memory>

namespace maintest {

using runtest::kDemoSite;
using runtest::waitFor;

using guitest::answerBox;
using guitest::answerModal;

class MainWindowFixture
{
public:
    explicit MainWindowFixture(const QString &extraSettings = QString())
    {
        // The demo package, with the product names as result lines.
        const QDir source(QStringLiteral(TRAWLEX_SOURCE_DIR "/examples/Rules/Demo"));
        for (const QString &name : source.entryList({QStringLiteral("*.ini")}, QDir::Files)) {
            QFile file(source.filePath(name));
            file.open(QIODevice::ReadOnly);
            QByteArray bytes = file.readAll();
            if (name == QLatin1String("Products.ini"))
                bytes.replace("[Name]\n", "[Name]\nOutputIndex=2\n");
            app.dir().write(QStringLiteral("Rules/Demo/") + name, bytes);
        }
        rules = app.path() + QStringLiteral("Rules/Demo/Rules.ini");
        output = app.path() + QStringLiteral("out/");
        app.writeSettings(QStringLiteral("[Default]\nDisplayMode=1\nSaveWindowState=0\nOutputPath=%1\n%2")
                              .arg(output, extraSettings));
        // The settings object lives for the process: start each test afresh.
        *yGetSysSettings() = TyaSysSettings();
    }

    ~MainWindowFixture()
    {
        if (window)
            window->SetConfirmExit(false);
        window.reset();
    }

    bool startSite() { return site.start(); }

    TfrmMain &open(const QString &project = QString())
    {
        window = std::make_unique<TfrmMain>(false, project);
        window->SetConfirmExit(false);
        window->show();
        waitFor([this] { return window->ShowLoaded(); }, 5000);
        return *window;
    }

    // The demo package checked in the rule menu and the shop's start URL.
    void prepareDemo()
    {
        window->Run().SetRuleFile(rules);
        window->StartUrlsEdit()->setPlainText(site.url(QStringLiteral("/index.html")));
    }

    bool idle() const { return window->States() == TyaTaskStates(); }

    // Every download of the list has finished.
    bool allDownloaded(int expected) const
    {
        TyaDownloadController *controller = window->DownloadController();
        if (controller->DownloadItemCount() != expected)
            return false;
        for (int i = 0; i < controller->DownloadItemCount(); ++i)
            if (controller->Item(i)->State() != ypsFinished)
                return false;
        return true;
    }

    QStringList lines(const QPlainTextEdit *edit) const
    {
        return edit->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    TestAppDir app;
    runtest::SiteServer site{kDemoSite};
    QString rules;
    QString output;
    std::unique_ptr<TfrmMain> window;
};

// The demo shop: 8 manuals to download.
inline constexpr int kDemoManuals = 8;

} // namespace maintest
