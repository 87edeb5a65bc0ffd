#pragma once
// The base of the writers a page parser creates after its page to store its
// results. A writer reads what it needs from the parser through
// TyaWriterSource, so it does not depend on the parser classes.

#include "core/output/TyaOutputState.h"

#include <QString>

#include <memory>
#include <utility>

class TyaStringList;
class TyaResultSink;

struct TyaWriterSource {
    const TyaStringList *ResultList = nullptr;  // not owned
    QString RuleName;     // the step's rule name (its section in the rule set)
    QString TopRule;      // the rule set file
    QString OutputPath;   // the run's output folder as configured
    std::shared_ptr<TyaOutputState> Output;  // the run's; null: the writer makes its own
    QString PageUrl;      // the page the results were found on
    TyaResultSink *ResultSink = nullptr;  // not owned; also gets every row written
};

class TyaCustomWriter
{
public:
    explicit TyaCustomWriter(TyaWriterSource source) : FSource(std::move(source))
    {
        if (!FSource.Output)
            FSource.Output = std::make_shared<TyaOutputState>();
    }
    virtual ~TyaCustomWriter() = default;
    TyaCustomWriter(const TyaCustomWriter &) = delete;
    TyaCustomWriter &operator=(const TyaCustomWriter &) = delete;

    // Writes the results. Answers false, with LastError set, when a file
    // could not be written; writing nothing is a success.
    virtual bool Write() { return true; }

    const QString &LastError() const { return FLastError; }
    const TyaWriterSource &Source() const { return FSource; }

protected:
    TyaWriterSource FSource;
    QString FLastError;
};
