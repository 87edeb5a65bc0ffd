/*
 * Answers whether a text ends in a known top-level domain or in a file extension, ignoring case.
 * Two constant tables hold the entries; makeList copies each into a QStringList on first use, and
 * the two EndsWith functions walk those lists with endsWithEntry. Domains are stored without a dot
 * and extensions with one, which is why only the domain test has a withDot choice.
 */
#include "core/text/yWordLists.h"

namespace {

// Top-level domains a mail address may end in; nothing else counts.
constexpr const char16_t *kTopLevelDomains[] = {
    u"COM", u"NET", u"ORG", u"EDU", u"GOV", u"INFO", u"MOBI", u"MIL", u"INT", u"XXX", u"AC", u"AD", u"AE", u"AF", u"AG", u"AI",
    u"AL", u"AM", u"AN", u"AO", u"AQ", u"AR", u"AS", u"AT", u"AU", u"AW", u"AZ", u"BA", u"BB", u"BD", u"BE", u"BF",
    u"BG", u"BH", u"BI", u"BJ", u"BM", u"BN", u"BO", u"BR", u"BS", u"BT", u"BV", u"BW", u"BY", u"BZ", u"CA", u"CC",
    u"CF", u"CG", u"CH", u"CI", u"CK", u"CL", u"CM", u"CN", u"CO", u"CR", u"CU", u"CV", u"CX", u"CY", u"CZ", u"DE",
    u"DJ", u"DK", u"DM", u"DO", u"DZ", u"EC", u"EE", u"EG", u"EH", u"ER", u"ES", u"ET", u"FI", u"FJ", u"FK", u"FM",
    u"FO", u"FR", u"GA", u"GB", u"GD", u"GE", u"GF", u"GH", u"GI", u"GL", u"GM", u"GN", u"GP", u"GQ", u"GR", u"GS",
    u"GT", u"GU", u"GW", u"GY", u"HK", u"HM", u"HN", u"HR", u"HT", u"HU", u"ID", u"IE", u"IL", u"IN", u"IO", u"IQ",
    u"IR", u"IS", u"IT", u"JM", u"JO", u"JP", u"KE", u"KG", u"KH", u"KI", u"KM", u"KN", u"KP", u"KR", u"KW", u"KY",
    u"KZ", u"LA", u"LB", u"LC", u"LI", u"LK", u"LR", u"LS", u"LT", u"LU", u"LV", u"LY", u"MA", u"MC", u"MD", u"MG",
    u"MH", u"MK", u"ML", u"MM", u"MN", u"MO", u"MP", u"MQ", u"MR", u"MS", u"MT", u"MU", u"MV", u"MW", u"MX", u"MY",
    u"MZ", u"NA", u"NC", u"NE", u"NF", u"NG", u"NI", u"NL", u"NO", u"NP", u"NR", u"NU", u"NZ", u"OM", u"PA", u"PE",
    u"PF", u"PG", u"PH", u"PK", u"PL", u"PM", u"PN", u"PR", u"PT", u"PW", u"PY", u"QA", u"RE", u"RO", u"RU", u"RW",
    u"SA", u"SB", u"SC", u"SD", u"SE", u"SG", u"SH", u"SI", u"SJ", u"SK", u"SL", u"SM", u"SN", u"SO", u"SR", u"ST",
    u"SV", u"SY", u"SZ", u"TC", u"TD", u"TF", u"TG", u"TH", u"TJ", u"TK", u"TM", u"TN", u"TO", u"TP", u"TR", u"TT",
    u"TV", u"TW", u"TZ", u"UA", u"UG", u"UK", u"UM", u"US", u"UY", u"UZ", u"VA", u"VC", u"VE", u"VG", u"VI", u"VN",
    u"VU", u"WF", u"WS", u"YE", u"YT", u"YU", u"ZA", u"ZM", u"ZR", u"ZW",
};

// Extensions of links that lead to a file rather than to a page.
constexpr const char16_t *kFileExts[] = {
    u".jpg", u".jpeg", u".bmp", u".png", u".jpe", u".mp3", u".wma", u".wav", u".mid", u".midi", u".mp2", u".snd",
    u".ogg", u".ram", u".aiff", u".sgt", u".asf", u".rmi", u".mp4", u".rmvb", u".avi", u".mpeg", u".mpg", u".mov",
    u".mpe", u".swf", u".js", u".css", u".zip", u".rar", u".arj", u".lha", u".gz", u".z", u".iso", u".cab",
    u".doc", u".xls", u".pdf", u".docx", u".xlsx", u".ppt", u".pptx", u".mdb", u".csv", u".exe", u".ico", u".psd",
    u".psp", u".tif", u".tiff", u".wmf", u".cur", u".ani", u".gif",
};

// Taking the array by reference lets the compiler deduce N, so an entry can be added to a table
// without updating a count. A plain pointer parameter would lose the size.
template <std::size_t N>
QStringList makeList(const char16_t *const (&entries)[N])
{
    QStringList list;
    list.reserve(N);
    for (const char16_t *entry : entries)
        list.append(QString::fromUtf16(entry));
    return list;
}

// text ends with entry, ignoring case, and (withDot) a "." stands before it.
bool endsWithEntry(QStringView text, QStringView entry, bool withDot)
{
    // The size test also protects the index below. "example.com" with "COM" needs 4 characters and
    // finds the dot at 11 - 4 = 7. "com" alone is too short when a dot is required.
    const qsizetype needed = entry.size() + (withDot ? 1 : 0);
    if (text.size() < needed || !text.endsWith(entry, Qt::CaseInsensitive))
        return false;
    return !withDot || text[text.size() - needed] == u'.';
}

} // namespace

// The reference stays valid until the program's static objects are destroyed, and all callers
// share the one list, so no copy is needed.
const QStringList &TopLevelDomainList()
{
    // Function-local statics are built once, even under concurrent first use.
    static const QStringList list = makeList(kTopLevelDomains);
    return list;
}

const QStringList &FileExtList()
{
    // Built on the first call, like the domain list, and not changed afterwards.
    static const QStringList list = makeList(kFileExts);
    return list;
}

// With withDot "telecom" fails, because an "e" stands before "com"; without it the bare ending is
// enough. The answer is a plain yes or no, so the order of the entries has no effect on it.
bool EndsWithTopLevelDomain(QStringView text, bool withDot)
{
    for (const QString &entry : TopLevelDomainList())
        if (endsWithEntry(text, entry, withDot))
            return true;
    return false;
}

// The entries bring their own dot, so "photojpg" does not match while "a.JPG" does. Only the very
// end of the text counts: "a.jpg?w=1" is not seen as a file, so a caller that wants it to match
// must cut off the query first.
bool EndsWithFileExt(QStringView text)
{
    for (const QString &entry : FileExtList())
        if (endsWithEntry(text, entry, false))
            return true;
    return false;
}
