#pragma once
// File-dialog filters from the programs' filter texts: "Text/Csv files
// (*.txt;*.csv)" with ";" between patterns and "*.*" for any file, as the
// language files write them, in the form Qt's dialogs read.

#include <QString>
#include <QStringList>

inline QString yFileFilter(QString caption)
{
    caption.replace(QLatin1Char(';'), QLatin1Char(' '));
    caption.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
    return caption;
}

// "Name (*.a)|*.a|Other (*.*)|*.*" (a filter string with "|" between
// captions and patterns): the captions, joined for a Qt dialog.
inline QString yFileFilterFromPairs(const QString &pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '))
                                     .replace(QStringLiteral("*.*"), QStringLiteral("*"));
        const int open = caption.lastIndexOf(QLatin1Char('('));
        if (open > 0)
            caption = caption.left(open).trimmed();
        filters << caption + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}
