#include "TyaRunArchive.h"

#include "core/download/TyaDownloadItem.h"

#include <QDir>
#include <QFileInfo>

bool TyaRunArchive::Open(const TyaRunnerOptions &options, QString &error)
{
    if (!options.Warc.isEmpty()) {
        if (!FWriter.Open(options.Warc, QStringLiteral("trawlex-run " TRAWLEX_VERSION), error))
            return false;
        FDownloads = options.WarcDownloads;
    } else if (!options.Replay.isEmpty()) {
        if (!FArchive.Load(options.Replay, error))
            return false;
        FReplaying = true;
    } else {
        return true;
    }
    FTap = std::make_unique<TyaPageTapScope>(FWriter.IsOpen() ? &FWriter : nullptr, FReplaying ? &FArchive : nullptr);
    return true;
}

void TyaRunArchive::DownloadFinished(const TyaDownloadItem &item)
{
    if (!FDownloads || FRecorded.contains(item.FUrl))
        return;
    QString path = QDir(item.FSaveTo).filePath(item.FFileName);
    if (!QFileInfo(path).isFile())
        path = item.FSaveTo;
    if (!QFileInfo(path).isFile())
        return;
    FRecorded.insert(item.FUrl);
    FWriter.WriteResourceFile(item.FUrl, path);
}
