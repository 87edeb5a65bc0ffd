#pragma once
// Chooses the local file name of a download from the item's wishes (name,
// save-to folder), the URL and the server's content type, always inside the
// output folder.

#include <QString>

class TyaDownloadInfo;

class TyaLocalName
{
public:
    TyaLocalName(const TyaDownloadInfo &info, const QString &contentType);

    // The output folder, absolute and clean (the current folder when none).
    QString OutputRoot() const;
    // path lies below the output folder.
    bool InsideOutput(const QString &path) const;

    // A free name for the info's URL and local name wish (with partSuffix:
    // free also as the name of its part file).
    QString Build(const QString &partSuffix = QString()) const;
    // The name Build starts from, whether it is free or not.
    QString Candidate() const;
    // Adds the extension the URL or the content type calls for.
    void FixFileExt(QString &name, const QString &urlExt, bool checkFileType) const;

private:
    const TyaDownloadInfo &FInfo;
    QString FContentType;
};
