#pragma once
// Where the writers hand the rows they wrote to a CSV file besides the file
// (a database, TyaResultDatabase). Called on the controlling thread, under
// the run lock, right after the lines were appended; an implementation must
// not block on slow work there. Owned by the run; writers hold a pointer.

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

struct TyaResultRow {
    QStringList Values;  // one per name of the batch, in order
    QString PageUrl;     // the page the row was found on
    int Record = 0;      // the record's number on its page (item lists)
};

struct TyaResultBatch {
    QString Table;        // the CSV file's name without its extension
    QString Step;         // the step's rule name
    QStringList Names;    // the columns of every row
    QStringList Key;      // the columns that make a row unique
    QHash<QString, QString> Types;  // column -> "integer", "real" or "numeric"; text otherwise
    QString FoundAt;      // when the rows were found (UTC, ISO 8601)
    std::vector<TyaResultRow> Rows;
};

class TyaResultSink
{
public:
    virtual ~TyaResultSink() = default;
    virtual void AddRows(TyaResultBatch batch) = 0;
};

// Fills the key and the column types a step's section of the rule set names
// (DatabaseKey=<field>, DatabaseTypes=<field>:<type>,...) and the time.
void yFillResultBatch(TyaResultBatch &batch, const QString &ruleName, const QString &ruleSet);
// The table of a CSV file: its name without folder and extension.
QString yResultTableOf(const QString &csvFile);
