#pragma once
// "Test on All Pages": the rule as the editor holds it, and the rule as it
// was last saved, run over every page of a web archive off the window's
// thread (nothing is fetched or written); the records each finds come back
// on the window's thread, with the difference between the two.

#include "Editor/TyaTempRule.h"
#include "core/base/TyaWorkerThread.h"
#include "core/net/TyaPageArchive.h"
#include "core/output/yOutputDiff.h"

#include <QObject>
#include <QStringList>

#include <memory>

struct TyaArchiveTestInput {
    QString Kind;      // as Test Rule hands it over
    QString RuleText;  // the rule as the editor holds it
    QString SavedText; // the rule as it was last saved ("" when never)
    QString RulePath;  // its file
};

struct TyaArchiveTestResult {
    int Pages = 0;           // pages the rule ran over
    QStringList Records;     // the edited rule's, each ending with its page's URL
    QStringList Failures;    // "url: message"
    TyaFileDiff Difference;  // from the saved rule's records to the edited rule's
    bool Compared = false;   // there was a saved rule to compare with
};

class TyaArchiveRunner : public QObject
{
    Q_OBJECT
public:
    explicit TyaArchiveRunner(QObject *parent = nullptr);
    ~TyaArchiveRunner() override;

    bool Busy() const { return FBusy; }
    // False when nothing runs (busy, an archive without pages, the rule
    // cannot be written).
    bool Start(std::shared_ptr<const TyaPageArchive> archive, const TyaArchiveTestInput &input);

    // The records a rule finds on one page, as CSV lines with the page's
    // URL last. Throws what the engine throws.
    static QStringList RecordsOf(const QString &kind, const QString &ruleFile, const QString &html, const QString &url);

Q_SIGNALS:
    void Finished(const TyaArchiveTestResult &result);

private:
    TyaTempRule FEdited{QStringLiteral("ArchiveRule.ini")};
    TyaTempRule FSaved{QStringLiteral("SavedRule.ini")};
    TyaWorkerThread FWorker;
    bool FBusy = false;
};
