/*
 * Turns hot-key parts into a text and back, and lists the keys and shortcuts a user can pick.
 * GetHotKeyStr and SeparateKeyStr are counterparts that share the "+" separator and the four
 * modifier words, so a changed word must change in both.
 */
#include "yHotKeyText.h"

#include <QKeySequence>

QString GetHotKeyStr(bool ctrl, bool shift, bool alt, bool win, const QString &key)
{
    QStringList parts;
    if (ctrl)
        parts << QStringLiteral("Ctrl");
    if (shift)
        parts << QStringLiteral("Shift");
    if (alt)
        parts << QStringLiteral("Alt");
    if (win)
        parts << QStringLiteral("Win");
    // With no modifier and a blank key nothing is added, and the result is an empty string.
    if (!key.trimmed().isEmpty())
        parts << key.trimmed();
    return parts.join(QLatin1Char('+'));
}

TyaHotKeyParts SeparateKeyStr(const QString &text)
{
    TyaHotKeyParts parts;
    for (const QString &raw : text.split(QLatin1Char('+'))) {
        const QString part = raw.trimmed();
        // Doubled or trailing separators leave empty parts: "Ctrl+" sets Ctrl and leaves Key
        // empty.
        if (part.isEmpty())
            continue;
        if (part.compare(QLatin1String("Ctrl"), Qt::CaseInsensitive) == 0)
            parts.Ctrl = true;
        else if (part.compare(QLatin1String("Shift"), Qt::CaseInsensitive) == 0)
            parts.Shift = true;
        else if (part.compare(QLatin1String("Alt"), Qt::CaseInsensitive) == 0)
            parts.Alt = true;
        else if (part.compare(QLatin1String("Win"), Qt::CaseInsensitive) == 0)
            parts.Win = true;
        else
            parts.Key = part;
    }
    return parts;
}

void GetValidKeys(QStringList &list)
{
    auto add = [&list](int key) {
        // Qt supplies the name in its portable form, which does not depend on the interface
        // language, so it can be stored and compared.
        const QString name = QKeySequence(key).toString(QKeySequence::PortableText);
        if (!name.isEmpty())
            list << name;
    };
    for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key)
        add(key);
    for (int key = Qt::Key_0; key <= Qt::Key_9; ++key)
        add(key);
    for (int key = Qt::Key_F1; key <= Qt::Key_F12; ++key)
        add(key);
}

QStringList yShortCutTexts()
{
    QStringList texts;
    QStringList functionKeys;
    for (int n = 1; n <= 12; ++n)
        functionKeys << QStringLiteral("F%1").arg(n);
    // The empty modifier yields the bare keys such as "F8". This group gives 5 x 12 = 60 texts,
    // the letters below 3 x 26 = 78, together 138.
    for (const char *modifier : {"", "Ctrl+", "Shift+", "Alt+", "Ctrl+Shift+"})
        for (const QString &key : functionKeys)
            texts << QString::fromLatin1(modifier) + key;
    for (const char *modifier : {"Ctrl+", "Ctrl+Shift+", "Ctrl+Alt+"})
        for (char c = 'A'; c <= 'Z'; ++c)
            texts << QString::fromLatin1(modifier) + QLatin1Char(c);
    return texts;
}
