/*
 * Works out which files a rule set's steps write and moves the existing ones out of the way. The
 * list comes from setting up a parser for each step and asking the writer it creates, without
 * parsing a page here. The move works on whatever paths it is given and handles each file
 * separately, so one failure does not stop the rest.
 */
#include "core/pagekinds/yStepOutputFiles.h"

#include "core/output/TyaHtmlWriter.h"
#include "core/output/TyaResultWriter.h"
#include "core/output/yJsonLines.h"
#include "core/pagekinds/yParserClass.h"
#include "core/parse/TyaCustomResultParser.h"
#include "core/rules/yRuleFile.h"
#include "core/text/yRecords.h"
#include "core/text/yRuleText.h"
#include "shared/TyaIniFile.h"
#include "shared/yMoveToTrash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QStringList yStepOutputFiles(const QString &ruleSetFile, const QString &outputPath)
{
    QStringList files;
    TyaOutputPaths paths;
    // Two steps that save to the same file list it and its JSON Lines companion once, in order of
    // first appearance.
    const auto add = [&files](const QString &file) {
        if (file.isEmpty())
            return;
        for (const QString &f : {file, yJsonLinesFileOf(file)})
            if (!files.contains(f))
                files << f;
    };
    const auto ini = TyaIniFile::open(ruleSetFile);
    for (const QString &step : ini->keyNames(u"Rules")) {
        // ParseType counts only when the step has no RuleType key; a step with neither asks for
        // kind -1.
        const int kind = ini->valueExists(step, u"RuleType") ? ini->readInteger(step, u"RuleType", -1)
                                                              : ini->readInteger(step, u"ParseType", -1);
        std::unique_ptr<TyaCustomResultParser> parser = yParserClassOfKind(kind)(nullptr);
        parser->SetTopRule(ruleSetFile);
        parser->SetRuleName(step);
        parser->SetOutputPath(outputPath);
        const std::unique_ptr<TyaCustomWriter> writer = parser->CreateWriter();
        if (auto *result = dynamic_cast<TyaResultWriter *>(writer.get())) {
            add(result->SaveFile());
        } else if (dynamic_cast<TyaHtmlWriter *>(writer.get())) {
            // Here the names come from the step's own rule file, not from the writer; entries with
            // a blank value name no file.
            const QStringList lines = TyaIniFile::open(parser->RuleFile())->sectionValues(u"Files");
            for (int i = 0; i < lines.size(); ++i)
                if (const QString name = yListValueAt(lines, i); !yIsBlank(name))
                    add(paths.Resolve(name, outputPath, ruleSetFile));
        }
    }
    return files;
}

QStringList yMoveAsideOutputFiles(const QStringList &files, const QString &outputPath, bool toTrash,
                                  QStringList &errors)
{
    QStringList moved;
    const QDir output(outputPath);
    // Built once per call, so all files moved here in one call share a folder.
    const QString backup = QStringLiteral("previous-") +
                           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    for (const QString &file : files) {
        if (!QFileInfo(file).isFile())
            continue;
        QString trashed;
        // A failed trash move is not reported as an error; the file goes on to the backup folder.
        if (toTrash && yMoveToTrash(file, &trashed)) {
            moved << file + QStringLiteral(" -> ") + trashed;
            continue;
        }
        QString relative = output.relativeFilePath(file);
        // A path outside the output folder, such as "../data/a.csv", would climb out of the backup
        // folder when joined to it, so only "a.csv" is kept.
        if (relative.startsWith(QLatin1String("..")))
            relative = QFileInfo(file).fileName();
        const QString target = output.filePath(backup + QLatin1Char('/') + relative);
        // QFile::rename neither creates folders nor overwrites, so the target's folder is made
        // first, and a second file with the same target stays in place and is reported.
        if (QDir().mkpath(QFileInfo(target).absolutePath()) && QFile::rename(file, target))
            moved << file + QStringLiteral(" -> ") + target;
        else
            errors << QStringLiteral("cannot move %1 aside").arg(file);
    }
    return moved;
}
