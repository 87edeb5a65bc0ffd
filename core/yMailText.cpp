/*
 * Answers false and an empty string for every text it is given.
 */
#include "core/yMailText.h"

bool yIsMailText(const QString &) { return false; }
QString ExtractMail(const QString &, bool) { return QString(); }
