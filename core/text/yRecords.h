#pragma once
// Records and fields of the comma-separated lists the system stores, and the
// small name=value list helpers. Pure functions, safe from any thread.

#include <QString>
#include <QStringList>

// Splits text into records at line breaks outside quotes (CR LF, or a lone
// LF); each record is trimmed. Answers the number of records added to list.
int ySplitRecords(const QString &text, QStringList *list);

// Splits text into fields at any character of separators outside quotes,
// skipping whiteSpace characters before each field. An empty field before a
// separator is added as " " so later fields keep their positions.
int yExtractFields(const QString &separators, const QString &whiteSpace, const QString &text,
                   bool dequote, QStringList *list);

QString yGetField(const QStringList &list, int index);  // trimmed, dequoted; "" out of range
QString yQuoteField(const QString &text);               // "..." with inner quotes doubled
QString yDequote(const QString &text);                  // one level of " then of '

QString yListItem(const QStringList &list, int index);        // item or "" when out of range
QString yListValueAt(const QStringList &list, int index);     // part after the first "="
QString yListNameAt(const QStringList &list, int index);      // part before it (whole item when none)
int yListIndexOfName(const QStringList &list, const QString &name);  // ignoring case, -1 when none
