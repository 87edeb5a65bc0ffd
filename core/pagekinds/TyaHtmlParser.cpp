#include "core/pagekinds/TyaHtmlParser.h"

#include "core/rules/TyaConditionLine.h"
#include "core/items/TyaHtmlItem.h"
#include "core/items/TyaHtmlItemList.h"
#include "core/pagekinds/TyaHtmlRuleMaster.h"
#include "core/output/TyaHtmlWriter.h"
#include "core/rules/TyaRuleItemList.h"
#include "core/base/yDebugLog.h"
#include "core/net/yPageFetch.h"
#include "core/text/yRuleText.h"
#include "core/text/yTextProc.h"
#include "core/text/yUrl.h"
#include "core/text/yValueOps.h"

#include <exception>

namespace {

// Static strings, because ParamById returns views of them; "-1" stands for true.
const QString &boolText(bool value)
{
    static const QString yes = QStringLiteral("-1");
    static const QString no = QStringLiteral("0");
    return value ? yes : no;
}

bool isName(QStringView name, const char16_t *what)
{
    return name.compare(QStringView(what), Qt::CaseInsensitive) == 0;
}

// Only EqualExactly minds letter case. An empty expected text never matches Contains, yet it
// matches StartsWith and EndsWith, as Qt counts an empty string as the start and end of every
// text.
bool compareTexts(QStringView actual, QStringView expected, TyaConditionLine::Comparison how)
{
    switch (how) {
    case TyaConditionLine::EqualExactly:
        return actual == expected;
    case TyaConditionLine::StartsWith:
        return actual.startsWith(expected, Qt::CaseInsensitive);
    case TyaConditionLine::EndsWith:
        return actual.endsWith(expected, Qt::CaseInsensitive);
    case TyaConditionLine::Contains:
        return !expected.isEmpty() && actual.contains(expected, Qt::CaseInsensitive);
    case TyaConditionLine::EqualIgnoringCase:
    default:
        return actual.compare(expected, Qt::CaseInsensitive) == 0;
    }
}

// The entity is replaced after resolving, so one that comes from either the link or the page
// address is caught: "list?a=1&amp;b=2" ends in "list?a=1&b=2".
QString absoluteLink(const QString &link, const QString &foundOn)
{
    QString url = yResolveUrl(link, foundOn, yGetUrlHost(foundOn, true));
    return url.replace(QLatin1String("&amp;"), QLatin1String("&"));
}

} // namespace

TyaHtmlParser::~TyaHtmlParser() = default;

std::unique_ptr<TyaRuleMaster> TyaHtmlParser::CreateRuleMaster()
{
    return std::make_unique<TyaHtmlRuleMaster>(this);
}

std::unique_ptr<TyaStringList> TyaHtmlParser::CreateResultList()
{
    return std::make_unique<TyaHtmlItemList>();
}

bool TyaHtmlParser::KeepResults()
{
    // The fields are made when the rule is loaded, before the page.
    return true;
}

TyaHtmlRuleMaster *TyaHtmlParser::HtmlRuleMaster() const
{
    // Valid as long as each override of CreateRuleMaster returns a class derived from
    // TyaHtmlRuleMaster. HtmlItems rests on CreateResultList in the same way.
    return static_cast<TyaHtmlRuleMaster *>(RuleMaster());
}

TyaHtmlItemList *TyaHtmlParser::HtmlItems() const
{
    return static_cast<TyaHtmlItemList *>(ResultList());
}

void TyaHtmlParser::BeginParse(const QString &html, const QString &url)
{
    TyaCustomResultParser::BeginParse(html, url);
    FUrlList->Clear();
    FOutputList->Clear();
    FieldsLoaded();
}

// FFieldRules holds bare pointers to fields and rule items, so it must be built again whenever
// either of them is replaced.
void TyaHtmlParser::FieldsLoaded()
{
    FCurHtmlItem = nullptr;
    FindFieldRules();
}

void TyaHtmlParser::FindFieldRules()
{
    FFieldRules.clear();
    FAnyAddTags = false;
    const TyaRuleItemList *items = RuleMaster()->UseRule() ? RuleMaster()->RuleItems() : nullptr;
    const auto find = [&](const QString &name) { return items ? items->FindItemName(name) : nullptr; };
    // Found once per rule file while the rule items are as loaded.
    const TyaHtmlRuleMaster *master = items ? HtmlRuleMaster() : nullptr;
    TyaHtmlItemList *fields = HtmlItems();
    for (int i = 0; i < fields->Count(); ++i) {
        TyaHtmlItem *field = fields->Field(i);
        if (!field || field->ItemName.isEmpty())
            continue;
        const QString &name = field->ItemName;
        const TyaRuleItem *found[TyaHtmlRuleMaster::frCount] = {};
        if (!items || !master || !master->CachedFieldRules(i, name, found))
            for (int r = 0; r < TyaHtmlRuleMaster::frCount; ++r)
                found[r] = find(name + QString::fromUtf16(
                                           TyaHtmlRuleMaster::FieldRuleSuffix(TyaHtmlRuleMaster::FieldRule(r))));
        FieldRules rules;
        rules.field = field;
        rules.start = found[TyaHtmlRuleMaster::frStart];
        rules.end = found[TyaHtmlRuleMaster::frEnd];
        rules.textStart = found[TyaHtmlRuleMaster::frTextStart];
        rules.textEnd = found[TyaHtmlRuleMaster::frTextEnd];
        rules.textGet = found[TyaHtmlRuleMaster::frTextGet];
        rules.getText = found[TyaHtmlRuleMaster::frGetText];
        FFieldRules.push_back(rules);
        FAnyAddTags = FAnyAddTags || field->AddTags;
    }
}

// ------------------------------------------------------------ tokens

bool TyaHtmlParser::CheckFieldItem(const TyaRuleItem *item, TyaRuleItemInfo *info, bool &found)
{
    return RuleMaster()->CheckItem(item, found, false, info);
}

void TyaHtmlParser::AfterContentStartHook(TyaRuleItemInfo *info)
{
    TyaCustomResultParser::AfterContentStartHook(info);
    RunFields(info);
}

// One token may open a field, give it text and close it again, so the order of the tests below
// matters. Field order matters too: an earlier field can keep the token from later ones.
void TyaHtmlParser::RunFields(TyaRuleItemInfo *info)
{
    bool found = false;
    for (const FieldRules &rules : FFieldRules) {
        TyaHtmlItem &field = *rules.field;
        if (field.Ended)
            continue;
        FCurHtmlItem = &field;
        // The end of an item already open is tested here, ahead of the start sign. The second test
        // further down sees an end sign in the very token that opened the item.
        if (field.ItemStart() && CheckFieldItem(rules.end, info, found))
            field.SetItemEnd(true);
        if (CheckFieldItem(rules.start, info, found))
            field.SetItemStart(true);
        bool taken = false;
        if (field.ItemStart()) {
            if (field.ItemTextStart() && CheckFieldItem(rules.textEnd, info, found))
                field.SetItemTextEnd(true);
            // The text opens before the token is taken and TextEnd is tested again afterwards, so
            // a token that carries both signs is still collected.
            if (CheckFieldItem(rules.textStart, info, found))
                field.SetItemTextStart(true);
            if (field.ItemTextStart()) {
                const bool textGet = CheckFieldItem(rules.textGet, info, found);
                // Without a TextGet rule each token is taken while the text is open; with one, its
                // condition decides token by token.
                field.SetItemTextGet(found ? textGet : true);
                if (field.ItemTextGet()) {
                    // A GetText rule with a value replaces the token by the expanded value, for
                    // instance to put fixed words around it.
                    const QString text = rules.getText && rules.getText->HasValue()
                                             ? RuleMaster()->ExpandRef(rules.getText->ValueRef(), true, info)
                                             : CurText();
                    AddHtmlItemText(field, text);
                }
                // Set even when TextGet refused the token or its text was empty: an open text is
                // enough to claim it.
                taken = true;
                if (CheckFieldItem(rules.textEnd, info, found))
                    field.SetItemTextEnd(true);
            }
            if (CheckFieldItem(rules.end, info, found))
                field.SetItemEnd(true);
        }
        // With fields A and B in that order, A open and not shared, B does not see this token at
        // all, not even to test its start sign. Share lets the token go on to B.
        if (taken && !field.Share)
            break;
    }
    // Outside the loop no field is current, and ParamById leaves the HtmlItem names to the base
    // class.
    FCurHtmlItem = nullptr;
}

void TyaHtmlParser::AddHtmlItemText(TyaHtmlItem &field, const QString &text)
{
    // TextGeted is set only after a text that was not empty, so empty tokens do not use up the
    // single turn of an OnlyOnce field.
    if (field.OnlyOnce && field.TextGeted)
        return;
    const QString t = FTextDequoted ? Dequote(text, u'"') : text;
    if (t.isEmpty())
        return;
    yDebugLog(QStringLiteral("Handling CurItem: ") + field.ItemName, -1);
    DebugDump(QStringLiteral("HtmlItemText Geted: ") + t);
    field.Text = JoinText(field.Text, t);
    field.TextGeted = true;
}

void TyaHtmlParser::DoElementStart(QStringView name)
{
    TyaCustomResultParser::DoElementStart(name);
    if (FAnyAddTags)
        AddTag(name, false);
}

void TyaHtmlParser::DoEndElement(QStringView name)
{
    // AddTag looks at the fields' text flags, so the closing tag is added before the base class
    // handles the end of the element and may change them.
    if (FAnyAddTags)
        AddTag(name, true);
    TyaCustomResultParser::DoEndElement(name);
}

// Adds the bare tag, "<b>" or "</b>", without attributes. Each field with open text that wants the
// element gets it; Share plays no part here.
void TyaHtmlParser::AddTag(QStringView element, bool endTag)
{
    for (const FieldRules &rules : FFieldRules) {
        TyaHtmlItem &field = *rules.field;
        if (!field.AddTags || !field.ItemTextStart() || !field.WantsTag(element))
            continue;
        QString tag = endTag ? QStringLiteral("</") : QStringLiteral("<");
        tag.append(element).append(u'>');
        field.Text = JoinText(field.Text, tag);
    }
}

// ------------------------------------------------------------ end of page

void TyaHtmlParser::PostProcess()
{
    FUrlList->Clear();
    FOutputList->Clear();
    FinishFields();
    PostProcessHook();
}

// Fields are finished in order, and LookupParam lets a value name another field. Such a value sees
// an earlier field finished but a later one still as collected, so changing the order can change
// results.
void TyaHtmlParser::FinishFields()
{
    for (const FieldRules &rules : FFieldRules)
        FinishField(*rules.field);
    FCurHtmlItem = nullptr;
}

void TyaHtmlParser::FinishField(TyaHtmlItem &field)
{
    TyaHtmlRuleMaster &rm = *HtmlRuleMaster();
    FCurHtmlItem = &field;
    const QString &name = field.ItemName;
    if (!field.IsLink)
        field.Text = TakeValue(field.Text);  // as matched, before the field's own operations
    if (!field.ItemValue.isEmpty())
        field.Text = rm.Expand(field.ItemValue);
    if (!field.ValueList.isEmpty()) {
        QString value;
        if (rm.ApplyValueList(field.ValueList, field.Text, name, value))
            field.Text = value;
    }
    // An empty field is no link; made absolute it would name the site.
    if (field.IsLink && !yIsBlank(field.Text)) {
        // Standard links decode all references themselves, once.
        if (!RuleMaster()->StandardLinks())
            field.Text.replace(QLatin1String("&amp;"), QLatin1String("&"));
        field.Text = MakeAbsoluteUrl(field.Text);
    }
    HandleHtmlItemReGet(field);
    if (field.NumStart)
        field.Text = yExtractNumber(field.Text);
    field.Text = GetTextProcValue(GetTextValue(field.Text, name), name);
    if (field.Quoted) {
        field.ExactText = field.Text;
        field.Text = yPartOperation(2, field.Text);
    }

    if (field.NextUrl) {
        if (field.Title.isEmpty())
            field.Title = ReadFieldTitle(name + QStringLiteral("GetTitle"));
        if (field.TitleEx.isEmpty())
            field.TitleEx = ReadFieldTitle(name + QStringLiteral("GetTitleEx"));
        RouteField(field, *FUrlList);
    }
    if (field.SignIndex >= 0) {
        if (field.Title.isEmpty())
            field.Title = ReadFieldTitle(name + QStringLiteral("GetTitle"));
        TyaStringItem *item = RouteField(field, *FOutputList);
        item->SignIndex = field.SignIndex;
        item->SignType = field.SignType;
    }
}

// For the field "Price" the sections are "PriceGetTitle" and "PriceGetTitleEx". The section's
// Value is looked up and then passes through the text steps of that same section. A missing
// section gives an empty title.
QString TyaHtmlParser::ReadFieldTitle(const QString &section)
{
    TyaRuleMaster &rm = *RuleMaster();
    if (!rm.SectionExists(section))
        return QString();
    const QString title = rm.LookUp(rm.HandleGetStrValue(section, QStringLiteral("Value"), QString()));
    return GetTextProcValue(GetTextValue(title, section), section);
}

// Copies the values, so the field can be cleared for another record without touching the entry.
// The list owns the item returned; the caller only adds to it.
TyaStringItem *TyaHtmlParser::RouteField(const TyaHtmlItem &field, TyaStringList &list)
{
    TyaStringItem *item = list.Add();
    item->Text = field.Text;
    item->Title = field.Title;
    item->TitleEx = field.TitleEx;
    item->Suppers = field.Suppers;
    item->Source = field.Source;
    item->ParentIndex = field.ParentIndex;
    return item;
}

// Replaces an address in the field by something read from the page behind it. The text stays as it
// is when the section is missing, its Check fails or it has no ReGetSign.
void TyaHtmlParser::HandleHtmlItemReGet(TyaHtmlItem &field)
{
    TyaRuleMaster &rm = *RuleMaster();
    const QString &section = field.ReGet;
    if (yIsBlank(section) || field.Text.isEmpty() || !rm.SectionExists(section))
        return;

    const QString check = rm.HandleGetStrValue(section, QStringLiteral("Check"), QString());
    if (!check.isEmpty()) {
        // The prefix completes the line for the condition parser, as Check holds only the part
        // after "Text=". Only the expected side is used here; the actual side is the field's text.
        const TyaConditionLine line = TyaConditionLine::parse(QStringLiteral("Text=") + check);
        QString expected = line.expected.percent ? rm.Expand(line.expected.text) : line.expectedText;
        QStringView actual = field.Text;
        QStringView wanted = expected;
        if (!line.keepBlanks) {
            actual = yTrimBlanks(actual);
            wanted = yTrimBlanks(wanted);
        }
        // Equal means the condition failed: a plain one that does not match (false, false) or a
        // negated one that does (true, true).
        if (compareTexts(actual, wanted, line.comparison) == line.negate)
            return;
    }
    // Direct file links are not pages to read again.
    if (rm.RuleIni()->readBool(section, u"ReGetFile", false) && !yGetUrlFileExt(field.Text).isEmpty()
        && !field.Text.contains(u'?'))
        return;

    const QString sign = rm.HandleGetStrValue(section, QStringLiteral("ReGetSign"), QString());
    if (sign.isEmpty())
        return;
    const QString url = yTrimBlanks(field.Text).toString();
    // This sign asks for the whole page as the field's text. Any other sign picks a link out of
    // the page.
    if (sign.compare(QLatin1String("%FullText%"), Qt::CaseInsensitive) == 0) {
        // A second page that cannot be read fails the page like its own
        // fetch would, so the item is retried rather than kept half empty.
        field.Text = yGetHtml(url, rm.UseCookie(), rm.UseReferer(), rm.RetryCount(), true, true);
        return;
    }
    const int index = rm.HandleGetIntValue(section, QStringLiteral("ReGetIndex"), -1);
    QString link = GetFinalFileUrl(url, sign, rm.UseCookie(), rm.UseReferer(), rm.RetryCount(), index);
    // The link was found on the page at url, so it is made absolute against that address and not
    // the current page's. With ReGetFinal it stays as found, and a blank one stays blank.
    if (!rm.RuleIni()->readBool(section, u"ReGetFinal", false) && !yIsBlank(link))
        link = absoluteLink(link, url);
    // These are the steps of the ReGet section; FinishField runs the field's own steps afterwards.
    field.Text = GetTextProcValue(GetTextValue(link, section), section);
}

// ------------------------------------------------------------ parameters

bool TyaHtmlParser::ParamById(int id, QStringView name, QStringView &out, QString &scratch, TyaRuleItemInfo *info)
{
    // These names have a value only while a field is being run or finished; at other times the
    // base class answers.
    if (id == 0 && FCurHtmlItem) {
        const TyaHtmlItem &f = *FCurHtmlItem;
        if (isName(name, u"HtmlItemStart")) {
            out = boolText(f.ItemStart());
            return true;
        }
        if (isName(name, u"HtmlItemEnd")) {
            out = boolText(f.ItemEnd());
            return true;
        }
        if (isName(name, u"HtmlItemTextStart")) {
            out = boolText(f.ItemTextStart());
            return true;
        }
        if (isName(name, u"HtmlItemTextGet")) {
            out = boolText(f.ItemTextGet());
            return true;
        }
        if (isName(name, u"HtmlItemTextEnd")) {
            out = boolText(f.ItemTextEnd());
            return true;
        }
        if (isName(name, u"CurUrlExt")) {
            // The extension is a temporary string and out is only a view, so scratch has to hold
            // it for the caller.
            scratch = yGetUrlFileExt(f.Text);
            out = scratch;
            return true;
        }
    }
    return TyaCustomResultParser::ParamById(id, name, out, scratch, info);
}

// Fields are tried before the base class, so a field hides a base parameter of the same name. The
// answer is often a view of a field's text and holds only until that text changes.
QStringView TyaHtmlParser::LookupParam(const TyaParamRef &ref, bool withDefault, QString &scratch,
                                       TyaRuleItemInfo *info)
{
    const QStringView t = yTrimBlanks(ref.text);
    const TyaHtmlItemList *fields = HtmlItems();
    if (!t.isEmpty() && t.front() == u'%' && fields->Count() > 0) {
        static constexpr QStringView kItemValue = u"%ItemValue%";
        int n = 0;
        // "%ItemValue%3" answers the text of the entry with index 3. When CheckIndex refuses the
        // number, the reference comes back as it was written.
        if (t.startsWith(kItemValue, Qt::CaseInsensitive) && yTryReadRuleInt(t.sliced(kItemValue.size()), n))
            return fields->CheckIndex(n) ? QStringView(fields->Items(n)->Text) : QStringView(ref.text);
        if (ref.percent)
            if (const TyaHtmlItem *field = fields->FindField(ref.name))
                return field->Text;
    }
    return TyaCustomResultParser::LookupParam(ref, withDefault, scratch, info);
}

// ------------------------------------------------------------ writing

std::unique_ptr<TyaCustomWriter> TyaHtmlParser::CreateWriter()
{
    return std::make_unique<TyaHtmlWriter>(WriterSource(), RuleFile());
}

// A failed write shows only in the log; the caller is not told.
void TyaHtmlParser::WriterHook(TyaCustomWriter &writer)
{
    // The writer has written every file it could; one that cannot be written
    // must not keep the page's fields from the next step and the main window.
    if (!writer.Write())
        yDebugLog(QStringLiteral("Write error: ") + writer.LastError(), 0);
}
