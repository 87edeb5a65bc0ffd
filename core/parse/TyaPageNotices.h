#pragma once
// What one page parser noticed that its run may want to tell the user:
// links whose traditional joining differs from a browser's, values that
// still hold character references, plug-ins that were not found. Filled on
// the parser's thread while it reads its page; read on the controlling
// thread once the parser is handed over (TyaRunNotices).

#include <QSet>
#include <QString>
#include <QStringList>

struct TyaPageNotices {
    // Links resolved the traditional way that a browser resolves elsewhere.
    int LinkDiffCount = 0;
    QString LinkDiffLink;      // the first such link as written
    QString LinkDiffPage;      // the page it was found on
    QString LinkDiffStandard;  // where a browser takes it
    QStringList LinkDiffUrls;  // the traditional results (what the next step reads)
    // Extracted values with character references while DecodeEntities is off.
    int CharRefValues = 0;
    QString CharRefExample;    // the first reference, as written ("&mdash;")
    // Plug-in names a rule called that have no library file.
    QSet<QString> MissingPlugins;
};
