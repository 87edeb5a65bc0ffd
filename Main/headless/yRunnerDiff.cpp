/*
 * Compares two output folders, prints the report and turns the result into an exit code.
 */
#include "yRunnerDiff.h"

#include "core/output/yOutputDiff.h"

#include <cstdio>

int yCompareOutputs(const QString &oldFolder, const QString &newFolder, const QString &diffKey)
{
    QString error;
    // Every key text other than "first" compares by Url.
    const QList<TyaFileDiff> diffs =
        yDiffOutputFolders(oldFolder, newFolder, diffKey == u"first" ? TyaDiffKey::First : TyaDiffKey::Url, error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "trawlex-run: %s\n", qPrintable(error));
        return 2;
    }
    std::fputs(yDiffReport(diffs).toUtf8().constData(), stdout);
    std::fflush(stdout);
    for (const TyaFileDiff &diff : diffs)
        if (!diff.Equal())
            return 1;
    return 0;
}

int yRunDiff(const TyaRunnerOptions &options)
{
    // value() gives an empty string when a folder is absent from the list, where at() would
    // assert.
    return yCompareOutputs(options.Diff.value(0), options.Diff.value(1), options.DiffKey);
}
