#pragma once
// Trimming as the whole system understands it: leading and trailing
// characters whose code is 32 or less (blanks and control characters).
// QString::trimmed differs (it keeps control characters and drops some
// Unicode spaces), so it is not used for values from pages, rule files or
// the system's own text files. The one definition of the rule.

#include <QString>
#include <QStringView>

inline QStringView yTrimView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.sliced(begin, end - begin);
}

inline QString yTrimText(const QString &text)
{
    const QStringView trimmed = yTrimView(text);
    return trimmed.size() == text.size() ? text : trimmed.toString();
}
