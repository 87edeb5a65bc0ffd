/*
 * Extracts one mail address from free text. ExtractMail drops implausible texts with yIsMailText,
 * skips past a "mailto:" prefix, passes the rest to yScanMail with the two character tests below,
 * and keeps the result only if it ends in a known top-level domain.
 */
#include "core/text/yMailText.h"

#include "core/text/yTrimText.h"
#include "core/text/yWordLists.h"
#include "shared/yMailScan.h"

namespace {

bool isLocalPartChar(char16_t c)
{
    return yIsAsciiAlphanumeric(c) || c == u'-' || c == u'.' || c == u'_';
}

bool isDomainChar(char16_t c)
{
    return yIsAsciiAlphanumeric(c) || c == u'%' || c == u'-' || c == u'.' || c == u'@' || c == u'_';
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
    // The dot may stand anywhere, even before the "@".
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

    const std::u16string scanned =
        yScanMail(std::u16string_view(reinterpret_cast<const char16_t *>(input.utf16()), std::size_t(input.size())),
                  lenient, isLocalPartChar, isDomainChar);
    if (scanned.empty())
        return QString();
    const QString kept = QString::fromStdU16String(scanned);
    if (!kept.isEmpty() && !EndsWithTopLevelDomain(kept, true))
        return QString();
    return yTrimText(kept);
}
