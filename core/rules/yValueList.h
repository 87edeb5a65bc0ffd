#pragma once
// Values and counters of a rule package's "ValueList.ini" (beside the rule
// file). A counter is read, handed out and written back increased under one
// process-wide lock, so two pages (threads) never get the same number.

#include <QString>

// Reads section/key of file. With autoCount the value is read as an integer
// (0 when it is none), value becomes that number and the file holds the
// number + 1 afterwards. Answers false (value untouched) when the file does
// not exist.
bool yReadValueList(const QString &file, const QString &section, const QString &key, bool autoCount,
                    QString &value);
