#pragma once
// A table of "extension=content type" rows kept sorted by the row text
// (ignoring case); an extension may have several rows. Filled once by the
// subclass and only read afterwards, so lookups are safe from any thread.

#include <QString>
#include <QStringList>

class TyaCustomHttpFileInfo
{
public:
    virtual ~TyaCustomHttpFileInfo();

    int Count() const { return int(FList.size()); }
    const QStringList &Rows() const { return FList; }
    // The extension of the first row (sorted order) whose content type
    // equals contentType ignoring case; empty when none.
    QString GetFileExtByContentType(const QString &contentType) const;

protected:
    TyaCustomHttpFileInfo();
    virtual void InitFileInfo() {}
    // Subclass constructors call this: fills and sorts the table.
    void Create();
    void AddRows(const char *const *rows, int count);

    QStringList FList;
};
