/*
 * Reads the word after an option and moves the caller's index onto it, so a parsing loop carries
 * on behind the value; the number reader builds on the text reader.
 */
#include "yOptionArgs.h"

bool yTakeOptionValue(const QStringList &args, int &i, QString &out, QString &error)
{
    if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--"))) {
        error = QStringLiteral("%1 needs a value").arg(args[i]);
        return false;
    }
    out = args[++i];
    return true;
}

bool yTakeOptionNumber(const QStringList &args, int &i, int minimum, int maximum, int &out, QString &error)
{
    QString text;
    if (!yTakeOptionValue(args, i, text, error))
        return false;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < minimum || value > maximum) {
        // The index already stands on the value, so the option's name is one place back.
        error = QStringLiteral("%1: \"%2\" is not a number from %3 to %4").arg(args[i - 1], text).arg(minimum).arg(maximum);
        return false;
    }
    out = value;
    return true;
}
