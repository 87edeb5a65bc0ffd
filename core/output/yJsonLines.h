#pragma once
// JSON Lines files written beside the CSV files of the steps.

#include <QString>
#include <QStringList>

// "products.csv" -> "products.jsonl".
QString yJsonLinesFileOf(const QString &csvFile);
// One object of a JSON Lines file: {"name":"value",...} in the given order,
// values exactly as they are (quotes, commas, line breaks, any script).
QString yJsonObjectLine(const QStringList &names, const QStringList &values);
