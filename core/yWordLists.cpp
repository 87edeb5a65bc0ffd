/*
 * Hands out references to two function-local static lists and answers false from both ending
 * tests.
 */
#include "core/yWordLists.h"

const QStringList &TopLevelDomainList() { static const QStringList list; return list; }
const QStringList &FileExtList() { static const QStringList list; return list; }
bool EndsWithTopLevelDomain(const QString &, bool) { return false; }
bool EndsWithFileExt(const QString &) { return false; }
