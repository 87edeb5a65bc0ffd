#pragma once
// The two fixed word lists of the text procedures, built once on first use
// and read-only afterwards.

#include <QString>
#include <QStringList>
#include <QStringView>

const QStringList &TopLevelDomainList();  // 250 upper-case entries, no dot
const QStringList &FileExtList();         // 55 lower-case entries with their dot

// True when text ends, ignoring case, with an entry ("." + entry when withDot).
bool EndsWithTopLevelDomain(QStringView text, bool withDot);
bool EndsWithFileExt(QStringView text);
