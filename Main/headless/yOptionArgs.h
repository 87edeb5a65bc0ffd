#pragma once
// Taking the value of a command-line option: "--name value". A value may
// not start with "--" (that is the next option). On failure error says why.

#include <QString>
#include <QStringList>

// args[i] is the option; on success i moves to its value.
bool yTakeOptionValue(const QStringList &args, int &i, QString &out, QString &error);
// The same for a whole number from minimum to maximum.
bool yTakeOptionNumber(const QStringList &args, int &i, int minimum, int maximum, int &out, QString &error);
