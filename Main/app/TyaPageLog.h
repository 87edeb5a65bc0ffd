#pragma once
// The page log "logs.txt": a page of a step with OutputLog on that yields no
// results puts one line at the top of the file - the date and time, "|",
// the page's URL - newest first, CR LF between lines.

#include <QDateTime>
#include <QString>

class TyaCustomResultParser;

class TyaPageLog
{
public:
    // "" means "logs.txt" beside the executable.
    explicit TyaPageLog(const QString &fileName = QString());

    // The controls helper's OnLog: a line when the parser found nothing.
    // Answers whether a line was written.
    bool LogParser(TyaCustomResultParser &parser);
    // Puts the line for url at the top of the file; false when the file
    // cannot be written.
    bool AddLine(const QString &url, const QDateTime &when = QDateTime::currentDateTime());

    const QString &FileName() const { return FFileName; }
    static QString DefaultFileName();

private:
    QString FFileName;
};
