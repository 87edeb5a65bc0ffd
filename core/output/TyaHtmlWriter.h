#pragma once
// Writer of item pages: every line of the rule's section Files names a file
// in the output folder; the fields whose FileIndex is that line's number
// make one comma-separated line of it, each at its SaveIndex (columns
// without a field stay empty; a later field with the same SaveIndex goes
// before the earlier one). Lines are appended; nothing is quoted beyond the
// fields' own Quoted.

#include "core/output/TyaCustomWriter.h"

#include <QString>
#include <QStringList>

#include <vector>

class TyaStringList;

class TyaHtmlWriter : public TyaCustomWriter
{
public:
    // source.ResultList holds the fields; ruleFile has section Files.
    TyaHtmlWriter(TyaWriterSource source, QString ruleFile);

    bool Write() override;

    // The line of file fileIndex made of the fields of one page or record.
    static QString BuildLine(const TyaStringList &fields, int fileIndex);
    // Its columns: the fields' names and texts ("" for a column no field
    // fills); exact: the texts before Quoted wrapped them.
    static void BuildColumns(const TyaStringList &fields, int fileIndex, bool exact, QStringList &names,
                             QStringList &values);

protected:
    // The field lists that each add a line: the page's fields.
    virtual std::vector<const TyaStringList *> Records() const;

    QString FRuleFile;
};
