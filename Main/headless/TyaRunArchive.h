#pragma once
// The web archive of one rule or project run: the writer it records to
// (--warc, and the files it downloads with --warc-downloads) or the archive
// it replays (--replay), put in the page fetch's seam for as long as this
// object lives. Made on the main thread before the run starts; lives until
// its parser threads have ended.

#include "core/net/TyaPageArchive.h"
#include "core/net/TyaPageTap.h"
#include "core/net/TyaWarcWriter.h"

#include "TyaRunnerOptions.h"

#include <QSet>

#include <memory>

class TyaDownloadItem;

class TyaRunArchive
{
public:
    // false with error when the archive cannot be written or read.
    bool Open(const TyaRunnerOptions &options, QString &error);
    bool Replaying() const { return FReplaying; }
    // A finished download, recorded once when the run records downloads.
    void DownloadFinished(const TyaDownloadItem &item);
    QString Warning() const { return FArchive.Warning(); }
    int Pages() const { return FArchive.Count(); }

private:
    TyaWarcWriter FWriter;
    TyaPageArchive FArchive;
    bool FReplaying = false;
    bool FDownloads = false;
    QSet<QString> FRecorded;
    std::unique_ptr<TyaPageTapScope> FTap;
};
