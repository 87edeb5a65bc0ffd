/*
 * Runs the rule check for a package, lists the findings, and turns a click on one into a file and
 * a line. Check refills FProblems and the list together and in the same order, so a list row is
 * also the index into FProblems. The click handler relies on that, resolves a relative file
 * against the FFolder of the same check, and asks LineOf for the line it emits with GotoLine.
 */
#include "Editor/TyaProblemsView.h"

#include "Editor/yEditorLang.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QVBoxLayout>

TyaProblemsView::TyaProblemsView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProblemsView"));
    FSummary = new QLabel(yLang("rsCheckRulesHint", "Check Rules lists what the package's rule files get wrong."), this);
    FSummary->setObjectName(QStringLiteral("ProblemsSummary"));
    FSummary->setWordWrap(true);
    FSummary->setTextFormat(Qt::PlainText);
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("ProblemsList"));
    FList->setAccessibleName(yLang("rsProblemsTab", "Problems"));
    // A problem is a sentence or two: wrapped to the pane, not scrolled to.
    FList->setWordWrap(true);
    FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FList->setResizeMode(QListView::Adjust);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(FSummary);
    layout->addWidget(FList, 1);
    connect(FList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = FList->row(item);
        if (row < 0 || row >= int(FProblems.size()))
            return;
        const TyaRuleProblem &problem = FProblems[size_t(row)];
        const QString file = QFileInfo(problem.File).isAbsolute() ? problem.File
                                                                  : QDir(FFolder).filePath(problem.File);
        // Read anew on each click, so the line is looked up in the file as it is on disk now, not
        // as it was at the check.
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return;
        // LineOf answers -1 when it finds neither key nor section; the file then opens at its
        // first line.
        Q_EMIT GotoLine(file, qMax(LineOf(QString::fromUtf8(in.readAll()), problem), 0));
    });
}

QString TyaProblemsView::Summary() const
{
    return FSummary->text();
}

void TyaProblemsView::Check(const QString &ruleSetFile)
{
    FList->clear();
    FFolder = QFileInfo(ruleSetFile).absolutePath();
    FProblems = ruleSetFile.isEmpty() ? std::vector<TyaRuleProblem>() : yCheckRuleSet(ruleSetFile);
    if (ruleSetFile.isEmpty()) {
        FSummary->setText(yLang("rsCheckRulesNoPackage", "Open a file of a rule package to check it."));
        return;
    }
    for (const TyaRuleProblem &problem : FProblems)
        FList->addItem(problem.Line());
    // Info entries are listed but not counted: three problems, one of them Info, give a count of
    // 2, and a list of Info entries alone still reads as no problems found.
    int counted = 0;
    for (const TyaRuleProblem &problem : FProblems)
        counted += problem.Level == TyaRuleProblem::Info ? 0 : 1;
    QString text = counted == 0 ? yLang("rsCheckRulesClean", "%s: no problems found.")
                                : yLang("rsCheckRulesFoundFmt", "%s: %d problems found.");
    // The number goes in before the name, so a folder whose name contains "%d" is not altered by
    // the first replacement.
    text.replace(QLatin1String("%d"), QString::number(counted));
    text.replace(QLatin1String("%s"), QFileInfo(ruleSetFile).dir().dirName());
    FSummary->setText(text);
}

int TyaProblemsView::LineOf(const QString &text, const TyaRuleProblem &problem)
{
    // "\r\n" stands first in the pattern so that it counts as one break; matched as two, it would
    // push the line numbers down.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    int header = -1;
    int end = int(lines.size());
    if (!problem.Section.isEmpty()) {
        for (int i = 0; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (header < 0) {
                if (line.compare(QLatin1Char('[') + problem.Section + QLatin1Char(']'), Qt::CaseInsensitive) == 0)
                    header = i;
            } else if (line.startsWith(QLatin1Char('['))) {
                end = i;
                break;
            }
        }
        if (header < 0)
            return -1;
    }
    // The key a problem names comes first in its text ("Txt is no parameter
    // ...", "unknown key Txt ...").
    static const QRegularExpression keyed(QStringLiteral("^(?:unknown key )?([A-Za-z@][\\w@.-]*)[ =]"));
    const QRegularExpressionMatch m = keyed.match(problem.Text);
    if (m.hasMatch())
        for (int i = header + 1; i < end; ++i) {
            const QString line = lines[i].trimmed();
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals > 0 && line.left(equals).trimmed().compare(m.captured(1), Qt::CaseInsensitive) == 0)
                return i;
        }
    return header;
}
