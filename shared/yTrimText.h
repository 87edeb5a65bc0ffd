#pragma once
// Trimming as the whole system understands it: leading and trailing
// characters whose code is 32 or less (blanks and control characters).
// QString::trimmed differs (it keeps control characters and drops some
// Unicode spaces), so it is not used for values from pages, rule files or
// the system's own text files. The rule itself is shared/yTrimRule.h.

#include "shared/yTrimRule.h"

#include <QString>
#include <QStringView>

inline QStringView yTrimView(QStringView text)
{
    std::size_t first = 0;
    const std::size_t count =
        yTrimmedSpan(std::size_t(text.size()), [text](std::size_t i) { return text[qsizetype(i)].unicode(); }, first);
    return text.sliced(qsizetype(first), qsizetype(count));
}

inline QString yTrimText(const QString &text)
{
    const QStringView trimmed = yTrimView(text);
    return trimmed.size() == text.size() ? text : trimmed.toString();
}
