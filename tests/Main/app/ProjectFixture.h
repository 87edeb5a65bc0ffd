#pragma once
// A project as the main window wires it: start URLs and results as plain
// lists, the controls helper's read list, a download controller, a parse
// controller over a small rule set, and a schedule controller of its own.

#include "Main/app/TyaFileController.h"

#include "core/download/TyaDownloadController.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaCustomParserController.h"
#include "core/run/TyaMainParserController.h"
#include "core/schedule/TyaScheduleController.h"

#include "TempDir.h"

#include <QStringList>

// Two steps: "List" (key List0) and "My Step" (key "My Step1", not a valid
// XML name).
inline QString writeRuleSet(const TempDir &dir, const QString &name = QStringLiteral("Rules.ini"))
{
    return dir.writeText(name, QStringLiteral("[Rules]\nList=list.ini\nMy Step=items.ini\n[List]\nRuleType=0\n"));
}

struct ProjectFixture {
    QStringList starts;
    QStringList results;
    TyaDownloadController downloads;
    TyaMainParserController parser;
    TyaScheduleController schedule;
    TyaFileController project;

    ProjectFixture()
    {
        project.StartUrls = TyaProjectLines::Of(&starts);
        project.ResultList = TyaProjectLines::Of(&results);
        project.Attach(parser, downloads);
        project.ScheduleController = &schedule;
    }
    TyaCustomCtrlsHelper *helper() { return parser.CtrlsHelper(); }
    TyaStringList *steps(int index) { return helper()->Controller(index)->GetList(); }
};
