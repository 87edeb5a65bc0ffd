/*
 * Writes a project snapshot as an XML text and fills a live project from such a text. Reading goes
 * through a pugixml document: parse checks the syntax and the root element before anything of the
 * project changes, then each section is looked up by name, so their order in the text does not
 * matter. Writing does without a document: XmlOut appends tags directly, which obliges callers to
 * give an element's attributes before its first child. The names in the reading and writing halves
 * must agree, case included. The "count" attributes are written but not read back.
 */
#include "Main/app/TyaProjectXml.h"

#include "Main/app/TyaFileController.h"
#include "Main/app/TyaProjectSnapshot.h"
#include "Main/app/yXmlName.h"

#include "core/download/TyaDownloadController.h"
#include "core/items/TyaStringList.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaCustomParserController.h"
#include "core/schedule/TyaScheduleItem.h"
#include "shared/TyaSecretStore.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace TyaProjectXml {

// std::to_chars gives the shortest text that reads back as the same double, whatever the locale:
// 0.1 becomes "0.1". Infinity and NaN become "0", since doubleOf would refuse them.
QByteArray yXmlDouble(double value)
{
    if (!std::isfinite(value))
        return QByteArrayLiteral("0");
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, result.ptr - buffer);
}

namespace {

// -------------------------------------------------------------- values

QString text(const pugi::xml_attribute &attribute)
{
    // pugixml gives "" for an attribute that is not there, so a missing text reads as an empty
    // one.
    return QString::fromUtf8(attribute.value());
}

QByteArray trimmed(const pugi::xml_attribute &attribute)
{
    return QByteArray(attribute.value()).trimmed();
}

// def stands in for a missing attribute and also for one that is not wholly a number: "12abc" or a
// value beyond 64 bits gives def, while " 12 " gives 12.
qint64 int64Of(const pugi::xml_attribute &attribute, qint64 def)
{
    if (!attribute)
        return def;
    bool ok = false;
    const qint64 value = trimmed(attribute).toLongLong(&ok);
    return ok ? value : def;
}

// A number outside 32 bits gives def and is not wrapped: "3000000000" with def 0 reads as 0.
qint32 intOf(const pugi::xml_attribute &attribute, qint32 def)
{
    const qint64 value = int64Of(attribute, def);
    return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max()
               ? qint32(value)
               : def;
}

// Takes true and false in any case, and also numbers: "TRUE" and "-1" are true, "0" is false,
// "yes" gives def.
bool boolOf(const pugi::xml_attribute &attribute, bool def)
{
    if (!attribute)
        return def;
    const QByteArray value = trimmed(attribute).toLower();
    if (value == "true")
        return true;
    if (value == "false")
        return false;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? number != 0 : def;
}

double doubleOf(const pugi::xml_attribute &attribute, double def)
{
    if (!attribute)
        return def;
    bool ok = false;
    const double value = trimmed(attribute).toDouble(&ok);
    return ok && std::isfinite(value) ? value : def;
}

// The name a child stands for: its "name" attribute when present.
QString nameOf(const pugi::xml_node &node)
{
    // StartNamed adds this attribute when a name cannot serve as an element name unchanged. The
    // test is for its presence, so an empty "name" still wins over the element name.
    if (const pugi::xml_attribute name = node.attribute("name"))
        return text(name);
    return QString::fromUtf8(node.name());
}

// -------------------------------------------------------------- reading

void readOptions(TyaFileController &project, const pugi::xml_node &options)
{
    // Init goes first and the settings found in the text are laid over it. With no "options"
    // element at all, each lookup below ends in a null node and Init's values stand.
    project.Init();
    auto value = [&](const char *name) { return options.child(name).attribute("text"); };
    // Tells an absent setting from an unreadable one: without a "RetryCount" element the value
    // from Init stays, while one with the text "abc" sets 0.
    auto has = [&](const char *name) { return bool(options.child(name)); };
    if (has("outputpath"))
        project.OutputPath = text(value("outputpath"));
    if (has("rulefile"))
        project.RuleFile = text(value("rulefile"));
    if (has("database"))
        project.Database = text(value("database"));
    TyaDownloadGroups &groups = project.Groups();
    if (has("focusedgroupstate"))
        groups.FocusedGroupState = intOf(value("focusedgroupstate"), 0);
    if (has("focusedgroupid"))
        groups.FocusedGroupId = intOf(value("focusedgroupid"), 0);
    if (has("SaveType"))
        project.SaveType = intOf(value("SaveType"), 0);
    if (has("CheckFileType"))
        project.CheckFileType = boolOf(value("CheckFileType"), false);
    if (has("PerThreadCount"))
        project.PerThreadCount = intOf(value("PerThreadCount"), 0);
    if (has("ReadTimeOut"))
        project.ReadTimeOut = intOf(value("ReadTimeOut"), 0);
    if (has("DownloadThreadCount"))
        project.DownloadThreadCount = intOf(value("DownloadThreadCount"), 0);
    if (has("RetryCount"))
        project.RetryCount = intOf(value("RetryCount"), 0);
    TyaScheduleItem *schedule = project.DefaultSchedule();
    if (has("ScheduleIndex"))
        schedule->FScheduleIndex = intOf(value("ScheduleIndex"), 0);
    if (has("RemindType"))
        schedule->FRemindType = yRemindTypeFromInt(intOf(value("RemindType"), 0));
    if (has("RemindTime"))
        schedule->FRemindTime = doubleOf(value("RemindTime"), 0);
    if (has("RemindDate"))
        schedule->FRemindDate = doubleOf(value("RemindDate"), 0);
    if (has("RemindOnStart"))
        schedule->FRemindOnStart = boolOf(value("RemindOnStart"), false);
}

void readLines(TyaProjectLines &target, const pugi::xml_node &list)
{
    QStringList lines;
    // The list is as long as the element children are many, whatever "count" says. A section that
    // is missing has no children and so sets an empty list.
    for (const pugi::xml_node &child : list.children())
        if (child.type() == pugi::node_element)
            lines << text(child.attribute("text"));
    if (target.Assigned())
        target.Set(lines);
}

void readGroups(TyaDownloadGroups &groups, const pugi::xml_node &list)
{
    // Runs for a missing section too, so groups from before do not stay.
    groups.Clear();
    for (const pugi::xml_node &child : list.children()) {
        if (child.type() != pugi::node_element)
            continue;
        TyaDownloadGroup *group = groups.AddGroup();
        group->DisplayName = nameOf(child);
        group->GroupType = intOf(child.attribute("grouptype"), 0);
        group->GroupId = intOf(child.attribute("groupid"), 0);
    }
}

void readDownloads(TyaDownloadController *controller, const pugi::xml_node &list)
{
    if (!controller)
        return;
    // Cleared before the section is looked at, so a text without "downloads" leaves an empty list
    // and not the earlier one.
    controller->Clear(true);
    if (!list)
        return;
    TyaDownloadItems &items = controller->Helper().Items();
    for (const pugi::xml_node &child : list.children()) {
        if (child.type() != pugi::node_element)
            continue;
        TyaDownloadItem *item = items.AddItem();
        item->SetUrl(text(child.attribute("url")));
        item->FFileName = text(child.attribute("file"));
        item->FSaveTo = text(child.attribute("saveto"));
        // Size and position are read in 64 bits here, where the binary form has only 32.
        item->FFileSize = int64Of(child.attribute("filesize"), 0);
        item->FPosition = int64Of(child.attribute("position"), 0);
        item->FDownloadTime = doubleOf(child.attribute("downloadtime"), 0);
        item->FFileTime = doubleOf(child.attribute("filetime"), 0);
        item->FReferer = text(child.attribute("referer"));
        item->FResume = boolOf(child.attribute("resume"), false);
        item->SetState(yPersistentStateFromInt(intOf(child.attribute("state"), 0)));
        // A missing group id becomes -1, the value a snapshot's download starts with, and not 0 as
        // for the other numbers.
        item->FGroupId = intOf(child.attribute("groupid"), -1);
        item->FUseAuthentication = boolOf(child.attribute("useauthentication"), false);
        item->FUserName = text(child.attribute("username"));
        item->FPassword = yPasswordFromFile(text(child.attribute("password")), true);
    }
    // Follows once the whole list is filled, as in the binary reader.
    controller->Helper().InitDownloadItems(false);
    controller->Helper().ForgetTransfers();
}

// Compares with nameOf, so a key that was altered to make an element name is still found by its
// original text. The first match wins; with none, the null node returned tests as false.
pugi::xml_node findNamed(const pugi::xml_node &parent, const QString &name)
{
    for (const pugi::xml_node &child : parent.children())
        if (child.type() == pugi::node_element && nameOf(child) == name)
            return child;
    return {};
}

void readSteps(TyaCustomCtrlsHelper *helper, const pugi::xml_node &rules)
{
    if (!helper || !rules)
        return;
    // Goes by the helper's steps and looks up the block for each, so blocks with unknown keys are
    // ignored and their order is free. The binary reader, by contrast, needs index and key to
    // agree.
    for (int i = 0; i < helper->Count(); ++i) {
        const pugi::xml_node block = findNamed(rules, helper->StepKey(i));
        if (!block)
            continue;
        // A copy of a deep step is made only when it has items.
        TyaCustomParserController *step = helper->MadeController(i);
        for (const pugi::xml_node &child : block.children()) {
            if (child.type() != pugi::node_element)
                continue;
            if (!step)
                step = helper->Controller(i);
            TyaStringItem *item = step->GetList()->Add();
            item->Text = text(child.attribute("text"));
            item->Title = text(child.attribute("title"));
            item->Suppers = text(child.attribute("suppers"));
            item->ParentIndex = intOf(child.attribute("parentindex"), 0);
            item->ChangeItemState(yPersistentStateFromInt(intOf(child.attribute("itemstate"), 0)));
        }
        // step is still null only when it was not made before and its block had no elements.
        if (step)
            helper->DoReadParentItems(step);
    }
}

// -------------------------------------------------------------- writing

// The document is written straight into its text, as pugixml would save it
// (one tab per level, " />" for an element without children, attributes
// escaped the same way): a project of a long run holds hundreds of thousands
// of items, and a document tree of them first would cost more than the text.
class XmlOut
{
public:
    // The declaration is part of the text from the start; parse is told with parse_declaration to
    // expect one.
    XmlOut() { FOut += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"; }

    // Leaves the tag without its ">", so that attributes can still follow. The next child closes
    // it through CloseStartTag, or End does. The name is kept as a pointer and must stay alive
    // until End.
    void Start(const char *name)
    {
        CloseStartTag();
        Indent(int(FOpen.size()));
        FOut += '<';
        FOut += name;
        FOpen.push_back(name);
        FStartTagOpen = true;
    }
    // Element names of categories and steps come from yXmlElementName.
    void Start(const QByteArray &name)
    {
        // FOpen gets a pointer to the bytes of this copy. It stays good when FNames grows, because
        // moving a QByteArray does not move its bytes.
        FNames.push_back(name);
        Start(FNames.back().constData());
    }
    void End()
    {
        // There must be an open element. Its name is popped before Indent, so the closing tag
        // lands on the same depth as the start tag.
        const char *name = FOpen.back();
        FOpen.pop_back();
        if (FStartTagOpen) {
            FOut += " />\n";
            FStartTagOpen = false;
        } else {
            Indent(int(FOpen.size()));
            FOut += "</";
            FOut += name;
            FOut += ">\n";
        }
        // Compares addresses, not letters: a literal "item" must not drop a stored name that
        // happens to be spelled the same. The stored name goes only after the closing tag has been
        // written from it.
        if (!FNames.empty() && FNames.back().constData() == name)
            FNames.pop_back();
    }
    // Writes at the end of the text, so it is valid only between Start and the first child or End.
    void Attribute(const char *name, const QByteArray &utf8)
    {
        FOut += ' ';
        FOut += name;
        FOut += "=\"";
        // A value ends at its first NUL, as a C string does.
        for (const char c : utf8) {
            // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fall under the
            // test for control characters below.
            const auto u = static_cast<unsigned char>(c);
            if (u == 0)
                break;
            switch (c) {
            case '&': FOut += "&amp;"; break;
            case '<': FOut += "&lt;"; break;
            case '"': FOut += "&quot;"; break;
            default:
                // Two digits are enough below 32: a tab (9) becomes "&#09;" and a line break (10)
                // "&#10;". Written raw, a carriage return would be changed by the parser's
                // line-end handling.
                if (u < 32) {
                    FOut += "&#";
                    FOut += char('0' + u / 10);
                    FOut += char('0' + u % 10);
                    FOut += ';';
                } else {
                    FOut += c;
                }
            }
        }
        FOut += '"';
    }
    void Text(const char *name, const QString &value) { Attribute(name, value.toUtf8()); }
    void Int(const char *name, qint64 value) { Attribute(name, QByteArray::number(value)); }
    void Bool(const char *name, bool value) { Attribute(name, value ? QByteArrayLiteral("true") : QByteArrayLiteral("false")); }
    // A child under the element name for a category or step key.
    void StartNamed(const QString &name)
    {
        // The element name may differ from the key; the attribute then keeps the exact key for
        // nameOf. It must come right after Start, before any child.
        Start(yXmlElementName(name));
        if (!yIsPlainXmlName(name))
            Text("name", name);
    }
    // Closes what is still open, innermost first, and moves the text out, so the object is of no
    // further use. Write relies on this for its root element.
    QByteArray Take()
    {
        while (!FOpen.empty())
            End();
        return std::move(FOut);
    }

private:
    void CloseStartTag()
    {
        // Called by Start when a child begins: only then is it known that the parent is not an
        // empty element.
        if (FStartTagOpen) {
            FOut += ">\n";
            FStartTagOpen = false;
        }
    }
    void Indent(int depth)
    {
        for (int i = 0; i < depth; ++i)
            FOut += '\t';
    }

    QByteArray FOut;
    // Open elements, outermost first; their number is the depth for Indent. The names belong to
    // literals or to FNames.
    std::vector<const char *> FOpen;
    std::vector<QByteArray> FNames;
    // True while the newest start tag still lacks its end.
    bool FStartTagOpen = false;
};

void writeOptions(const TyaProjectSnapshot &project, XmlOut &out)
{
    out.Start("options");
    // One setting is one element with its value in "text", such as <RetryCount text="3" />, the
    // form readOptions looks for.
    auto option = [&](const char *name, const QByteArray &value) {
        out.Start(name);
        out.Attribute("text", value);
        out.End();
    };
    auto number = [](qint64 value) { return QByteArray::number(value); };
    auto boolean = [](bool value) { return value ? QByteArrayLiteral("true") : QByteArrayLiteral("false"); };
    option("outputpath", project.OutputPath.toUtf8());
    option("rulefile", project.RuleFile.toUtf8());
    // Left out when empty; on reading, a missing element keeps what Init has set.
    if (!project.Database.isEmpty())
        option("database", project.Database.toUtf8());
    option("focusedgroupstate", number(project.FocusedGroupState));
    option("focusedgroupid", number(project.FocusedGroupId));
    option("SaveType", number(project.SaveType));
    option("CheckFileType", boolean(project.CheckFileType));
    option("PerThreadCount", number(project.PerThreadCount));
    option("ReadTimeOut", number(project.ReadTimeOut));
    option("DownloadThreadCount", number(project.DownloadThreadCount));
    option("RetryCount", number(project.RetryCount));
    option("ScheduleIndex", number(project.ScheduleIndex));
    option("RemindType", number(project.RemindType));
    option("RemindTime", yXmlDouble(project.RemindTime));
    option("RemindDate", yXmlDouble(project.RemindDate));
    option("RemindOnStart", boolean(project.RemindOnStart));
    out.End();
}

void writeLines(XmlOut &out, const char *name, const QStringList &texts)
{
    out.Start(name);
    // Must come before the items, as it belongs into the start tag of the list.
    out.Int("count", texts.size());
    for (const QString &line : texts) {
        out.Start("item");
        out.Text("text", line);
        out.End();
    }
    out.End();
}

void writeDownloads(XmlOut &out, const TyaProjectSnapshot &project)
{
    // Without a controller there is no element at all; with one that has no items, "downloads" is
    // written with a count of 0.
    if (!project.HasDownloads)
        return;
    out.Start("downloads");
    out.Int("count", qint64(project.Downloads.size()));
    for (const TyaProjectSnapshot::Download &item : project.Downloads) {
        out.Start("item");
        out.Text("url", item.Url);
        out.Text("file", item.FileName);
        out.Text("saveto", item.SaveTo);
        // Written in full: 5368709120 stays that number, where the binary form keeps its lowest 32
        // bits.
        out.Int("filesize", item.FileSize);
        out.Int("position", item.Position);
        out.Attribute("downloadtime", yXmlDouble(item.DownloadTime));
        out.Attribute("filetime", yXmlDouble(item.FileTime));
        out.Text("referer", item.Referer);
        out.Int("state", item.State);
        out.Int("groupid", item.GroupId);
        out.Bool("resume", item.Resume);
        out.Bool("useauthentication", item.UseAuthentication);
        out.Text("username", item.UserName);
        out.Text("password", item.Password);
        out.End();
    }
    out.End();
}

void writeSteps(XmlOut &out, const TyaProjectSnapshot &project)
{
    // With no "rules" element, readSteps gets a null node and returns at once.
    if (project.Steps.empty())
        return;
    out.Start("rules");
    for (const TyaProjectSnapshot::Step &step : project.Steps) {
        out.StartNamed(step.Key);
        out.Int("count", qint64(step.Items.size()));
        for (const TyaProjectSnapshot::StepItem &item : step.Items) {
            out.Start("item");
            out.Text("text", item.Text);
            out.Text("title", item.Title);
            out.Text("suppers", item.Suppers);
            out.Int("parentindex", item.ParentIndex);
            out.Int("itemstate", item.ItemState);
            out.End();
        }
        out.End();
    }
    out.End();
}

} // namespace

namespace {

bool parse(pugi::xml_document &doc, const QByteArray &text, QString &error)
{
    // No whitespace folding in attributes: tabs and line breaks in texts
    // read back as written.
    const pugi::xml_parse_result parsed = doc.load_buffer(text.constData(), size_t(text.size()),
                                                          pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol
                                                              | pugi::parse_declaration,
                                                          pugi::encoding_auto);
    if (!parsed) {
        error = QStringLiteral("%1 at offset %2").arg(QString::fromUtf8(parsed.description())).arg(parsed.offset);
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    // A null node has the name "", not a null pointer, so the comparison holds for a document
    // without a root element too.
    if (std::strcmp(root.name(), "root") != 0) {
        error = QStringLiteral("the document has no element \"root\"");
        return false;
    }
    return true;
}

} // namespace

// Syntax and root element only: a text that passes may still have settings that fall back to
// defaults.
bool Check(const QByteArray &text, QString &error)
{
    pugi::xml_document doc;
    return parse(doc, text, error);
}

bool Read(TyaFileController &project, const QByteArray &text, QString &error)
{
    pugi::xml_document doc;
    // Nothing of the project has been touched yet, so a failure leaves it as it was.
    if (!parse(doc, text, error))
        return false;
    const pugi::xml_node root = doc.document_element();
    // First of all sections, because it calls Init; the lists, groups and downloads are filled
    // after that.
    readOptions(project, root.child("options"));
    TyaCustomCtrlsHelper *helper = project.PrepareSteps();
    readLines(project.StartUrls, root.child("starturls"));
    readLines(project.ResultList, root.child("resultlist"));
    readLines(project.ReadedUrls, root.child("readedurls"));
    readGroups(project.Groups(), root.child("groups"));
    readDownloads(project.Controller, root.child("downloads"));
    readSteps(helper, root.child("rules"));
    return true;
}

QByteArray Write(const TyaProjectSnapshot &project)
{
    XmlOut out;
    out.Start("root");
    // An empty project keeps its settings, as the binary form does.
    writeOptions(project, out);
    // For an empty project the sections are left out altogether, which Read takes as empty lists.
    if (!project.Empty) {
        writeLines(out, "starturls", project.StartUrls);
        writeLines(out, "resultlist", project.ResultList);
        writeLines(out, "readedurls", project.ReadedUrls);
        out.Start("groups");
        out.Int("count", qint64(project.Groups.size()));
        for (const TyaProjectSnapshot::Group &group : project.Groups) {
            // The group's name is the element name, with a "name" attribute where needed;
            // readGroups gets it back through nameOf.
            out.StartNamed(group.DisplayName);
            out.Int("grouptype", group.GroupType);
            out.Int("groupid", group.GroupId);
            out.End();
        }
        out.End();
        writeDownloads(out, project);
        writeSteps(out, project);
    }
    // "root" has had no End so far; Take closes it.
    return out.Take();
}

} // namespace TyaProjectXml
