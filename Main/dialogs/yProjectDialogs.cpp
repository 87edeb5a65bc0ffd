/*
 * Asks the user for the path of a project file to open or to save. Both public functions set up a
 * QFileDialog with the same filter list and hand it to run(), which preselects the current file
 * and returns the choice.
 */
#include "yProjectDialogs.h"

#include "Main/app/TyaFileController.h"
#include "gui/yFileFilter.h"
#include "gui/yLang.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

QString projectFilter()
{
    return yFileFilterFromPairs(yLang(
        "rsOpenTRWFileFilters",
        "Trawlex Files (*.trw)|*.trw|Trawlex Data Files (*.trwx)|*.trwx|All Files (*.*)|*.*"));
}

QString run(QFileDialog &dialog, const QString &currentFileName)
{
    // With no current file the dialog keeps its own start folder and an empty name.
    if (!currentFileName.isEmpty()) {
        const QFileInfo info(currentFileName);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

QString ExecuteProjectSaveDialog(QWidget *parent, const QString &currentFileName, const QString &title)
{
    QFileDialog dialog(parent, title, QString(), projectFilter());
    dialog.setObjectName(QStringLiteral("dlgProjectSave"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The kind of the current project decides both the suffix added to a bare name and the filter
    // shown first.
    const bool xml = TyaFileController::IsXmlFile(currentFileName);
    dialog.setDefaultSuffix(xml ? QStringLiteral("trwx") : QStringLiteral("trw"));
    // Entry 1 of the filter list is the ".trwx" one, so the order in projectFilter() and in a
    // translated text must stay. value(1) gives an empty string if the list is shorter.
    if (xml)
        dialog.selectNameFilter(dialog.nameFilters().value(1));
    return run(dialog, currentFileName);
}

QString ExecuteProjectOpenDialog(QWidget *parent, const QString &currentFileName, const QString &title)
{
    QFileDialog dialog(parent, title, QString(), projectFilter());
    dialog.setObjectName(QStringLiteral("dlgProjectOpen"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("trw"));
    return run(dialog, currentFileName);
}
