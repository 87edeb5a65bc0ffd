#pragma once
// Appends a page's results to the step's CSV file in the output folder, one
// line per item: "text","title","suppers" and, when the item has a second
// title, ,"second title". The file grows across pages and runs.
//
// The file: the rule set's SaveFile of the step (relative to the output
// folder; "%CurrentDir%" names the package's folder), else DefSaveFile, the
// page kind's default name or the rule name + ".csv". NoSave=1 writes
// nothing; so does a name that leaves both the output and the package
// folder (logged).

#include "core/output/TyaCustomWriter.h"

#include <QString>

class TyaStringItem;

class TyaResultWriter : public TyaCustomWriter
{
public:
    using TyaCustomWriter::TyaCustomWriter;

    bool Write() override;

    // Both are worked out on first use; SaveFile is "" when nothing is to
    // be written.
    const QString &DefSaveFile();
    const QString &SaveFile();

    // The CSV line of one item.
    static QString CsvLine(const TyaStringItem &item);

protected:
    // The page kind's file name ("Urls.csv", ...); "" for none.
    virtual QString DefaultFileName() const { return QString(); }

private:
    void Resolve();

    bool FResolved = false;
    QString FDefSaveFile;
    QString FSaveFile;
};
