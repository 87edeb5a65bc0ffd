#pragma once
// The web archive a rule set asks its runs to be recorded to ([Options]
// WarcFile, a path inside the output folder), for the main window as
// for the runner: opened when a run starts and put in the page fetch's seam
// until the next run starts or the owner goes. A recorder or replay
// installed by the runner's command line comes first. Used on the
// controlling thread; owned by the controls helper, whose life outlasts its
// parser threads.

#include "core/net/TyaWarcWriter.h"

#include <QString>

#include <memory>
#include <vector>

class TyaRunRecording
{
public:
    TyaRunRecording() = default;
    ~TyaRunRecording();
    TyaRunRecording(const TyaRunRecording &) = delete;
    TyaRunRecording &operator=(const TyaRunRecording &) = delete;

    void Begin(const QString &ruleFile, const QString &outputPath);
    // The archive this run records to; "" when none.
    QString Path() const;

private:
    void Release();

    std::unique_ptr<TyaWarcWriter> FWriter;
    // Writers of earlier runs: a page of such a run still being fetched may
    // hold one.
    std::vector<std::unique_ptr<TyaWarcWriter>> FRetired;
    bool FInstalled = false;
};
