/*
 * List reads by index are bounds-checked; splitting and extracting report 0, quoting returns the
 * text unchanged, and name lookups give an empty string or -1.
 */
#include "core/yRecords.h"

int ySplitRecords(const QString &, QStringList *) { return 0; }
int yExtractFields(const QString &, const QString &, const QString &, bool, QStringList *) { return 0; }
// With three entries, 0 to 2 give an entry, while -1 and 3 give an empty string.
QString yGetField(const QStringList &list, int index) { return index >= 0 && index < list.size() ? list[index] : QString(); }
QString yQuoteField(const QString &text) { return text; }
QString yDequote(const QString &text) { return text; }
QString yListItem(const QStringList &list, int index) { return index >= 0 && index < list.size() ? list[index] : QString(); }
QString yListValueAt(const QStringList &, int) { return QString(); }
QString yListNameAt(const QStringList &, int) { return QString(); }
int yListIndexOfName(const QStringList &, const QString &) { return -1; }
