#include "core/text/yMailText.h"

#include "core/text/yTrimText.h"
#include "core/text/yWordLists.h"

namespace {

// Character classes of the scanner; only ASCII characters belong to them.
bool isLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAlphanumeric(QChar c)
{
    return isLetter(c) || (c >= u'0' && c <= u'9');
}

bool isLocalPartChar(QChar c)
{
    return isAlphanumeric(c) || c == u'-' || c == u'.' || c == u'_';
}

bool isDomainChar(QChar c)
{
    return isAlphanumeric(c) || c == u'%' || c == u'-' || c == u'.' || c == u'@' || c == u'_';
}

} // namespace

bool yIsMailText(const QString &text)
{
    QStringView mail = yTrimView(text);
    if (!mail.contains(u'@'))
        return false;
    if (mail.startsWith(u'@')) {
        mail = mail.sliced(1);
        if (!mail.contains(u'@'))
            return false;
    }
    return mail.contains(u'.');
}

QString ExtractMail(const QString &text, bool lenient)
{
    if (!yIsMailText(text))
        return QString();
    QStringView input = text;
    const qsizetype mailto = input.indexOf(u"mailto:");
    if (mailto >= 0)
        input = input.sliced(mailto + 7);

    // The scan keeps the characters it passes in `kept`; a deleted character
    // is simply not kept, and cutting the text ends the scan. In strict mode
    // a character that cannot be in the local part restarts it after itself;
    // in lenient mode that character is dropped.
    QString kept;
    kept.reserve(input.size());
    bool started = false, atSeen = false, domainStarted = false, dotSeen = false, tldStarted = false;
    for (const QChar c : input) {
        if (!started) {
            if (isAlphanumeric(c)) {
                started = true;
                kept += c;
            }
            continue;
        }
        if (!atSeen) {
            if (c == u'@') {
                atSeen = true;
                kept += c;
            } else if (isLocalPartChar(c)) {
                kept += c;
            } else if (!lenient) {
                kept.clear();
                started = false;
            }
            continue;
        }
        if (c == u'@')
            break;  // a second "@" ends the address before it
        if (!domainStarted) {
            if (!isDomainChar(c))
                continue;
            domainStarted = true;
        }
        if (!dotSeen) {
            if (c == u'.') {
                dotSeen = true;
                kept += c;
            } else if (isDomainChar(c)) {
                kept += c;
            }
            continue;
        }
        if (!tldStarted) {
            if (!isLetter(c))
                continue;
            tldStarted = true;
        }
        if (!isLetter(c) && c != u'.')
            break;
        kept += c;
    }

    if (!tldStarted)
        return QString();
    if (kept.endsWith(u'.'))
        kept.chop(1);
    if (!kept.isEmpty() && !EndsWithTopLevelDomain(kept, true))
        return QString();
    return yTrimText(kept);
}
