#include "core/text/yTextProc.h"

#include "core/text/yCharRefs.h"

#include "core/text/TextProcRegistry.h"
#include "core/text/yQuotedText.h"
#include "core/text/yTrimText.h"
#include "core/text/yUrl.h"

namespace {

const QString kTrue = QStringLiteral("1");
const QString kFalse = QStringLiteral("0");

const QString &checkResult(bool value)
{
    return value ? kTrue : kFalse;
}

QString replaceOnce(const QString &text, QStringView pattern, QStringView replacement)
{
    const qsizetype p = text.indexOf(pattern);
    if (p < 0)
        return text;
    QString result = text;
    result.replace(p, pattern.size(), replacement.toString());
    return result;
}

// The view points into pieces, so the list must outlive it; a missing piece reads as empty.
QStringView listPiece(const QStringList &pieces, int index)
{
    return index < pieces.size() ? QStringView(pieces[index]) : QStringView();
}

} // namespace

// result is emptied before the procedure runs, so it must not be the same string as text or param,
// or the input would be lost.
bool RunTextProc(const QString &name, const QString &text, const QString &param, QString &result)
{
    result.clear();
    const TyaTextProc proc = TextProcRegistry::Instance().Find(name);
    if (!proc)
        return false;
    result = proc(text, param);
    return true;
}

QString Dequote(const QString &text, QChar quote)
{
    if (!text.startsWith(quote))
        return text;
    TyaQuotedRun run = yReadQuotedRun(text, quote);
    return run.closed() ? std::move(run.content) : text;
}

// A quote jumps straight past its partner, so separators between the two are not seen: a,"b,c",d
// gives a then "b,c" then d. A quote without a partner takes the rest of the text into its piece.
QStringList SplitList(const QString &text, QChar separator)
{
    QStringList pieces;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const qsizetype start = i;
        while (i < size) {
            const QChar c = text[i];
            if (c == separator || c == u'\r' || c == u'\n')
                break;
            if (c == u'"' || c == u'\'') {
                const qsizetype close = text.indexOf(c, i + 1);
                i = close < 0 ? size : close + 1;
            } else {
                ++i;
            }
        }
        if (i > start)
            pieces.append(text.sliced(start, i - start));
        ++i;  // past the separator or line break
    }
    return pieces;
}

bool CheckEmptyText(const QString &text)
{
    return yTrimView(text).isEmpty();
}

QString ExtractDomainText(const QString &url)
{
    QStringView domain = yTrimView(url);
    qsizetype p = domain.indexOf(u"www.");
    if (p >= 0)
        domain = domain.sliced(p + 4);
    p = domain.indexOf(u"://");
    if (p >= 0)
        domain = domain.sliced(p + 3);
    p = domain.indexOf(u'/');
    if (p >= 0)
        domain = domain.first(p);
    return domain.toString();
}

namespace {

// One host is the other, or lies inside it as a sub-domain ("a.example.com"
// and "example.com"); a bare suffix ("notexample.com") is another site.
bool endsWithDomain(QStringView text, QStringView domain)
{
    // The text must be longer than the domain, because the return below reads the character just
    // before the match: 13 - 11 - 1 = 1 for the example above, which is the dot.
    if (domain.isEmpty() || text.size() <= domain.size() || !text.endsWith(domain, Qt::CaseInsensitive))
        return false;
    return text[text.size() - domain.size() - 1] == u'.' || domain.startsWith(u'.');
}

} // namespace

bool CheckDomainLimit(const QString &url, const QString &host, bool external)
{
    const QStringView trimmedUrl = yTrimView(url);
    if (!yIsAbsoluteLink(trimmedUrl))
        return !external;  // relative links are internal
    const QString urlDomain = ExtractDomainText(url);
    const QString hostDomain = ExtractDomainText(host);
    const QStringView d1 = yTrimView(urlDomain);
    const QStringView d2 = yTrimView(hostDomain);
    const bool sameSite = d1.compare(d2, Qt::CaseInsensitive) == 0 || endsWithDomain(d1, d2) || endsWithDomain(d2, d1);
    return external ? !sameSite : sameSite;
}

QString GetTbDescText(const QString &text, const QString &)
{
    // A text shorter than the prefix loses all of it (nothing is left).
    QStringView value = QStringView(text).sliced(qMin<qsizetype>(text.size(), 10));
    if (value.size() >= 3)
        value.chop(3);
    return Dequote(value.toString(), u'\'');
}

QString DecodeEntitiesText(const QString &text, const QString &)
{
    return yDecodeCharRefs(text);
}

// Only the last of the eight zeros gives way to param: with "3", "-0-0-0-0-0-0-0-0" becomes
// "-0-0-0-0-0-0-0-3". The first match alone is changed.
QString GetMxPageText(const QString &text, const QString &param)
{
    return replaceOnce(text, u"-0-0-0-0-0-0-0-0", QString(QStringLiteral("-0-0-0-0-0-0-0-") + param));
}

QString GetDmImageText(const QString &text, const QString &)
{
    return replaceOnce(text, u"dm", u"di");
}

QString GetMail(const QString &text, const QString &)
{
    return ExtractMail(text, false);
}

QString GetMailEx(const QString &text, const QString &)
{
    return ExtractMail(text, true);
}

QString CheckMail(const QString &text, const QString &)
{
    return checkResult(yIsMailText(text));
}

QString CheckUrl(const QString &text, const QString &)
{
    const QStringView url = yTrimView(text);
    if (url.startsWith(u"http:", Qt::CaseInsensitive) && url.size() < 8)
        return kFalse;
    const bool notPage = url.startsWith(u"mailto", Qt::CaseInsensitive) || url == u"\\" || url.startsWith(u'#')
                         || url.startsWith(u"javascript", Qt::CaseInsensitive)
                         || EndsWithFileExt(url);
    return checkResult(!notPage);
}

// Only the escaped colon is decoded; the 7 characters of "http%3a" become "http:" and later
// escapes stay as they are. The search is case-sensitive, and text before the match is dropped.
QString GetRefUrl(const QString &text, const QString &)
{
    const QString value = Dequote(yTrimText(text), u'"');
    const qsizetype p = value.indexOf(u"http%3a");
    if (p < 0)
        return value;
    QString result = QStringLiteral("http:");
    result += QStringView(value).sliced(p + 7);
    return result;
}

// param is "prefix|suffix". With img:|.jpg, the list img:"a.jpg",img:"b.gif" gives a.jpg: the
// prefix is cut off, the value unquoted, and only then is the suffix tested. SplitList drops empty
// pieces, so the first non-empty piece of param is the prefix.
QString GetListText(const QString &text, const QString &param)
{
    const QStringList params = SplitList(param, u'|');
    const QStringView prefix = listPiece(params, 0);
    const QStringView suffix = yTrimView(listPiece(params, 1));

    QString joined;
    for (const QString &piece : SplitList(yTrimText(text), u',')) {
        // The piece is not trimmed yet, so a blank after a comma counts in the prefix test.
        if (!piece.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString value = yTrimText(Dequote(piece.sliced(prefix.size()), u'"'));
        if (!suffix.isEmpty() && !value.endsWith(suffix, Qt::CaseInsensitive))
            continue;
        if (!joined.isEmpty())
            joined += QStringLiteral("\r\n");
        joined += value;
    }
    return joined.isEmpty() ? joined : Dequote(joined, u'"');
}
