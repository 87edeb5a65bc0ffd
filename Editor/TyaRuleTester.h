#pragma once
// Test Rule: the rule text as it stands in the editor is written to
// "TempRule.ini" in a private temporary folder and run over the page by
// the rule-debugging library (libparsprobe.so beside the executable, loaded
// on the first test and kept). The library's lines come back in order, in
// batches, on the window's thread while the test runs off it.

#include "Editor/TyaRuleTestInput.h"
#include "Editor/TyaTempRule.h"
#include "core/base/TyaWorkerThread.h"

#include <QLibrary>
#include <QObject>
#include <QStringList>

class TyaRuleTester : public QObject
{
    Q_OBJECT
public:
    explicit TyaRuleTester(QObject *parent = nullptr);
    ~TyaRuleTester() override;

    void SetLibraryFile(const QString &path) { FLibrary.setFileName(path); }
    QString LibraryFile() const { return FLibrary.fileName(); }
    bool LibraryLoaded() const { return FLibrary.isLoaded(); }
    bool Busy() const { return FBusy; }

    // Writes the temporary rule and starts the run. Answers false when
    // nothing runs: a blank page, or no library or export.
    bool Start(const TyaRuleTestInput &input);
    // "TempRule.ini" in the private folder ("" before the first test).
    QString TempRuleFile() const { return FTempRule.File(); }

Q_SIGNALS:
    void LinesReported(const QStringList &lines);
    void Finished(bool ok);

private:
    void Finish(bool ok);

    QLibrary FLibrary;
    TyaTempRule FTempRule{QStringLiteral("TempRule.ini")};
    TyaWorkerThread FWorker;
    bool FBusy = false;
};
