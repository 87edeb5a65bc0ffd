#pragma once
// The live records of the rule being edited: shortly after the last edit
// the rule, as the editor holds it, is run over the page off the window's
// thread; a newer edit cancels a run still going. The answer holds what
// the run would write (one row per result, or per record of named fields
// on item and item-list pages), the closest miss of every rule item, and
// the places of the page the rule took text from.

#include "Editor/TyaTempRule.h"
#include "core/base/TyaWorkerThread.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

struct TyaRecordsInput {
    QString Kind;     // a page-kind name, or "<RuleName>=<rule set file>"
    QString RuleText; // the rule as the editor holds it
    QString RulePath; // the file it was loaded from ("" when none)
    QString Html;     // the page
    QString Url;      // the page's address: links come out absolute
};

struct TyaRecordsResult {
    QStringList Columns;
    std::vector<QStringList> Rows;
    bool Fields = false;  // records of named fields (item and item-list pages)
    qint64 Msecs = 0;
    QStringList Misses;   // the trace of the page, one line per rule item
    int MissToken = 0;    // token of the first item's closest miss; 0 none
    // Offsets [from, to) of the page's texts the rule took.
    std::vector<std::pair<qsizetype, qsizetype>> Regions;
    bool Ok = true;
    QString Error;
};

class TyaRecordsRunner : public QObject
{
    Q_OBJECT
public:
    explicit TyaRecordsRunner(QObject *parent = nullptr);
    ~TyaRecordsRunner() override;

    // Runs after the delay unless another call comes first.
    void Schedule(const TyaRecordsInput &input);
    // Runs now, cancelling a run still going.
    void RunNow(const TyaRecordsInput &input);
    bool Busy() const { return FBusy || FDelay.isActive(); }
    void SetDelay(int msecs) { FDelay.setInterval(msecs); }

    // The run itself, on the calling thread (cancel may stop it early).
    static TyaRecordsResult Run(const TyaRecordsInput &input, const QString &ruleFile,
                                const std::atomic<bool> *cancel = nullptr);

Q_SIGNALS:
    void Started();
    void Finished(const TyaRecordsResult &result);

private:
    void Start();

    TyaRecordsInput FInput;
    QTimer FDelay;
    TyaTempRule FTempRule{QStringLiteral("RecordsRule.ini")};
    TyaWorkerThread FWorker;
    std::shared_ptr<std::atomic<bool>> FCancel;
    bool FBusy = false;
};
