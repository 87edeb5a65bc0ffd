#pragma once
// What both project fuzz targets share: a project wired as the main window
// wires it, over a two-step rule set written once, so step blocks can match.
#include "Main/app/TyaFileController.h"

#include "core/download/TyaDownloadController.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaMainParserController.h"
#include "core/schedule/TyaScheduleController.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

inline const QString &fuzzRuleSet()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString path = dir.filePath(QStringLiteral("Rules.ini"));
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write("[Rules]\nList=list.ini\nMy Step=items.ini\n");
        return path;
    }();
    return file;
}

// The controllers wake their thread through the event loop's notifiers.
inline int fuzzApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return 0;
}

struct FuzzProject {
    int application = fuzzApplication();  // before the controllers
    QStringList starts, results;
    TyaDownloadController downloads;
    TyaMainParserController parser;
    TyaScheduleController schedule;
    TyaFileController project;

    FuzzProject()
    {
        project.StartUrls = TyaProjectLines::Of(&starts);
        project.ResultList = TyaProjectLines::Of(&results);
        project.Attach(parser, downloads);
        project.ScheduleController = &schedule;
        project.RuleFile = fuzzRuleSet();
    }
};
