#pragma once
// Reading one quoted run: the characters after an opening quote up to the
// closing one, a doubled quote standing for one quote character.

#include <QChar>
#include <QString>
#include <QStringView>

struct TyaQuotedRun {
    QString content;           // the characters inside, doubled quotes made single
    qsizetype closeIndex = -1; // 0-based index of the closing quote, -1 when unclosed
    bool closed() const { return closeIndex >= 0; }
};

// text[0] is the opening quote.
inline TyaQuotedRun yReadQuotedRun(QStringView text, QChar quote)
{
    TyaQuotedRun run;
    qsizetype i = 1;
    while (i < text.size()) {
        const qsizetype next = text.indexOf(quote, i);
        if (next < 0) {
            run.content += text.sliced(i);
            break;
        }
        run.content += text.sliced(i, next - i);
        if (next + 1 < text.size() && text[next + 1] == quote) {
            run.content += quote;
            i = next + 2;
            continue;
        }
        run.closeIndex = next;
        break;
    }
    return run;
}

// True when the whole text is one quoted run: it opens with quote and its
// closing quote is the last character.
inline bool yIsEnclosedBy(QStringView text, QChar quote)
{
    return text.startsWith(quote) && yReadQuotedRun(text, quote).closeIndex == text.size() - 1;
}
