#pragma once
// The result check list of a rule ("[ResultCheck]" lines such as
// "contains=.jpg,0,1"): tests on the text or title of one result item,
// joined by AND unless a line says OR. Size and date tests may ask the
// server (a HEAD request) when the item's size is unknown.

#include <QString>
#include <QStringList>

bool yCheckResultList(const QStringList &lines, const QString &text, bool sizeUnknown, double size,
                      const QString &title);

// A date written by a user in the system's short format (or ISO), as an
// OLE date (days since 30 December 1899); false when unreadable.
bool yReadUserDate(const QString &text, double &oleDate);
