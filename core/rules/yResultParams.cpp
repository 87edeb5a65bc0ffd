/*
 * Turns a parameter name into a number through a hash table that is built once from a fixed list
 * of pairs. The name is trimmed and put into lower case on the stack before the look-up, so
 * callers may write it in any case. Whatever is not in the list gives ypUnknown.
 */
#include "core/rules/yResultParams.h"

#include "core/text/yRuleText.h"

#include <QHash>
#include <QString>

namespace {

struct NameId { const char16_t *name; int id; };

// Several names may share one id, as "text" and "curtext" do. Names must be in lower case and at
// most 32 characters long, or yResultParamId will never find them.
constexpr NameId kNames[] = {
    {u"start", ypStart}, {u"end", ypEnd},
    {u"itemstart", ypItemStart}, {u"itemend", ypItemEnd},
    {u"itemtextstart", ypItemTextStart}, {u"itemtextend", ypItemTextEnd},
    {u"itemtitlestart", ypItemTitleStart}, {u"itemtitleend", ypItemTitleEnd},
    {u"outputindex", ypOutputIndex}, {u"outputtype", ypOutputType},
    {u"itemtitleex", ypItemTitleEx}, {u"itemtitlecheck", ypItemTitleCheck},
    {u"textgetend", ypTextGetEnd},
    {u"prevtext", ypPrevText},
    {u"prevattriname", ypPrevAttriName}, {u"prevattri", ypPrevAttriName},
    {u"prevelementname", ypPrevElementName}, {u"prevelement", ypPrevElementName},
    {u"curtext", ypCurText}, {u"text", ypCurText},
    {u"url", ypUrl}, {u"cururl", ypCurUrl}, {u"parenturl", ypParentUrl},
    {u"parenttitle", ypParentTitle},
    {u"suppers", ypSuppers}, {u"host", ypHost}, {u"urlhost", ypURLHost},
    {u"parent", ypParent},
    {u"attriname", ypAttriName}, {u"attri", ypAttriName},
    {u"element", ypElementName}, {u"elementname", ypElementName},
    {u"curitemtext", ypCurItemText}, {u"itemtext", ypCurItemText},
    {u"suppertext", ypSupperText},
    {u"curitemtitle", ypCurItemTitle}, {u"itemtitle", ypCurItemTitle},
    {u"curitem", ypCurItem}, {u"supperitem", ypSupperItem},
    {u"urllimited", ypInternalUrl}, {u"internalurl", ypInternalUrl}, {u"iurl", ypInternalUrl},
    {u"externalurl", ypExternalUrl}, {u"eurl", ypExternalUrl},
    {u"isempty", ypIsEmpty},
    {u"now", ypNow}, {u"date", ypDate},
};

const QHash<QString, int> &table()
{
    // A function-local static is initialised once even when several threads arrive together, and
    // it is only read afterwards.
    static const QHash<QString, int> t = [] {
        QHash<QString, int> h;
        for (const NameId &n : kNames)
            h.insert(QString::fromUtf16(n.name), n.id);
        return h;
    }();
    return t;
}

} // namespace

int yResultParamId(QStringView name)
{
    const QStringView t = yTrimBlanks(name);
    // The limit also guards buf below, which has room for exactly 32 characters.
    if (t.isEmpty() || t.size() > 32)
        return ypUnknown;
    // Names are short ASCII words: fold into a small stack buffer.
    char16_t buf[32];
    for (qsizetype i = 0; i < t.size(); ++i) {
        char16_t c = t[i].unicode();
        // Just the letters A to Z are folded: "Url" becomes "url", as U is 85 and 85 + 32 is 117,
        // u.
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
        buf[i] = c;
    }
    return table().value(QString::fromUtf16(buf, t.size()), ypUnknown);
}
