#include "TyaFileCommands.h"

#include "Main/app/TyaFileController.h"
#include "Main/forms/TfrmMain.h"
#include "Main/forms/TyaMainActions.h"
#include "Main/forms/TyaRunCommands.h"
#include "gui/yMessageBox.h"
#include "shared/TyaSysSettings.h"
#include "shared/yDebugOutput.h"
#include "shared/yLanguageText.h"

#include <QAction>
#include <QMenu>

namespace {

QString text(const char *key, const char *def)
{
    return yGetLanguageText(QString::fromLatin1(key), QString::fromUtf8(def));
}

} // namespace

TyaFileCommands::TyaFileCommands(TfrmMain *window) : FWindow(window) {}

void TyaFileCommands::ReadProject()
{
    TyaFileController *project = FWindow->FileController();
    const bool updating = FWindow->Updating();
    FWindow->SetUpdating(true);
    // A project without a rule file keeps the current rule.
    project->RuleFile = FWindow->Run().RuleFile();
    FWindow->ClearDataTree();
    FLoadFailed = !project->Read();
    if (!project->RuleFile.isEmpty())
        FWindow->Run().SetRuleFile(project->RuleFile);
    else
        FWindow->Run().CheckRuleMenuItem();
    FWindow->SetUpdating(updating);
    FWindow->RebuildCategories();
    FWindow->RebuildDataTree();
    if (FLoadFailed) {
        yOutputDebugString(QStringLiteral("Read Error:") + project->LastError);
        yNotice(FWindow, text("rsInvalidFileFormat", "Invalid file format!"), true);
    }
}

bool TyaFileCommands::SaveProject()
{
    TyaFileController *project = FWindow->FileController();
    project->RuleFile = FWindow->Run().RuleFile();
    return project->Write();
}

void TyaFileCommands::AutoSave()
{
    if (!yGetSysSettings()->AutoSaveFile || FLoadFailed)
        return;
    if (!SaveProject())
        yOutputDebugString(QStringLiteral("Save Error:") + FWindow->FileController()->LastError);
}

void TyaFileCommands::SaveOnExit()
{
    if (FLoadFailed)
        return;
    if (!SaveProject())
        yOutputDebugString(QStringLiteral("Save Error:") + FWindow->FileController()->LastError);
}

void TyaFileCommands::BuildReopenMenu()
{
    QMenu *menu = FWindow->Actions().ReopenMenu;
    menu->clear();
    const QStringList files = yGetSysSettings()->RecentFiles;
    for (int i = 0; i < files.size(); ++i) {
        QString caption = QString::number(i) + QLatin1Char(' ') + files[i];
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = menu->addAction(caption);
        action->setData(files[i]);
    }
    menu->setEnabled(!files.isEmpty() && !FWindow->States().testFlag(ytsParsing));
}

void TyaFileCommands::CheckForUpdate() {}
