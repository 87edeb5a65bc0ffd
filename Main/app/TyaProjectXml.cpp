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

namespace TyaProjectXml {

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
    return QString::fromUtf8(attribute.value());
}

QByteArray trimmed(const pugi::xml_attribute &attribute)
{
    return QByteArray(attribute.value()).trimmed();
}

qint64 int64Of(const pugi::xml_attribute &attribute, qint64 def)
{
    if (!attribute)
        return def;
    bool ok = false;
    const qint64 value = trimmed(attribute).toLongLong(&ok);
    return ok ? value : def;
}

qint32 intOf(const pugi::xml_attribute &attribute, qint32 def)
{
    const qint64 value = int64Of(attribute, def);
    return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max()
               ? qint32(value)
               : def;
}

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

void setText(pugi::xml_node node, const char *name, const QString &value)
{
    node.append_attribute(name).set_value(value.toUtf8().constData());
}

void setRaw(pugi::xml_node node, const char *name, const QByteArray &value)
{
    node.append_attribute(name).set_value(value.constData());
}

void setInt(pugi::xml_node node, const char *name, qint64 value)
{
    setRaw(node, name, QByteArray::number(value));
}

void setBool(pugi::xml_node node, const char *name, bool value)
{
    setRaw(node, name, value ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
}

// A child under the element name for a category or step key.
pugi::xml_node appendNamed(pugi::xml_node parent, const QString &name)
{
    pugi::xml_node child = parent.append_child(yXmlElementName(name).constData());
    if (!yIsPlainXmlName(name))
        setText(child, "name", name);
    return child;
}

// The name a child stands for: its "name" attribute when present.
QString nameOf(const pugi::xml_node &node)
{
    if (const pugi::xml_attribute name = node.attribute("name"))
        return text(name);
    return QString::fromUtf8(node.name());
}

// -------------------------------------------------------------- reading

void readOptions(TyaFileController &project, const pugi::xml_node &options)
{
    project.Init();
    auto value = [&](const char *name) { return options.child(name).attribute("text"); };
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
    for (const pugi::xml_node &child : list.children())
        if (child.type() == pugi::node_element)
            lines << text(child.attribute("text"));
    if (target.Assigned())
        target.Set(lines);
}

void readGroups(TyaDownloadGroups &groups, const pugi::xml_node &list)
{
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
        item->FFileSize = int64Of(child.attribute("filesize"), 0);
        item->FPosition = int64Of(child.attribute("position"), 0);
        item->FDownloadTime = doubleOf(child.attribute("downloadtime"), 0);
        item->FFileTime = doubleOf(child.attribute("filetime"), 0);
        item->FReferer = text(child.attribute("referer"));
        item->FResume = boolOf(child.attribute("resume"), false);
        item->SetState(yPersistentStateFromInt(intOf(child.attribute("state"), 0)));
        item->FGroupId = intOf(child.attribute("groupid"), -1);
        item->FUseAuthentication = boolOf(child.attribute("useauthentication"), false);
        item->FUserName = text(child.attribute("username"));
        item->FPassword = yPasswordFromFile(text(child.attribute("password")), true);
    }
    controller->Helper().InitDownloadItems(false);
    controller->Helper().ForgetTransfers();
}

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
        if (step)
            helper->DoReadParentItems(step);
    }
}

// -------------------------------------------------------------- writing

void writeOptions(const TyaProjectSnapshot &project, pugi::xml_node root)
{
    pugi::xml_node options = root.append_child("options");
    auto option = [&](const char *name, const QByteArray &value) {
        setRaw(options.append_child(name), "text", value);
    };
    auto number = [](qint64 value) { return QByteArray::number(value); };
    auto boolean = [](bool value) { return value ? QByteArrayLiteral("true") : QByteArrayLiteral("false"); };
    option("outputpath", project.OutputPath.toUtf8());
    option("rulefile", project.RuleFile.toUtf8());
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
}

void writeLines(pugi::xml_node root, const char *name, const QStringList &texts)
{
    pugi::xml_node list = root.append_child(name);
    setInt(list, "count", texts.size());
    for (const QString &line : texts)
        setText(list.append_child("item"), "text", line);
}

void writeDownloads(pugi::xml_node root, const TyaProjectSnapshot &project)
{
    if (!project.HasDownloads)
        return;
    pugi::xml_node list = root.append_child("downloads");
    setInt(list, "count", qint64(project.Downloads.size()));
    for (const TyaProjectSnapshot::Download &item : project.Downloads) {
        pugi::xml_node node = list.append_child("item");
        setText(node, "url", item.Url);
        setText(node, "file", item.FileName);
        setText(node, "saveto", item.SaveTo);
        setInt(node, "filesize", item.FileSize);
        setInt(node, "position", item.Position);
        setRaw(node, "downloadtime", yXmlDouble(item.DownloadTime));
        setRaw(node, "filetime", yXmlDouble(item.FileTime));
        setText(node, "referer", item.Referer);
        setInt(node, "state", item.State);
        setInt(node, "groupid", item.GroupId);
        setBool(node, "resume", item.Resume);
        setBool(node, "useauthentication", item.UseAuthentication);
        setText(node, "username", item.UserName);
        setText(node, "password", item.Password);
    }
}

void writeSteps(pugi::xml_node root, const TyaProjectSnapshot &project)
{
    if (project.Steps.empty())
        return;
    pugi::xml_node rules = root.append_child("rules");
    for (const TyaProjectSnapshot::Step &step : project.Steps) {
        pugi::xml_node block = appendNamed(rules, step.Key);
        setInt(block, "count", qint64(step.Items.size()));
        for (const TyaProjectSnapshot::StepItem &item : step.Items) {
            pugi::xml_node node = block.append_child("item");
            setText(node, "text", item.Text);
            setText(node, "title", item.Title);
            setText(node, "suppers", item.Suppers);
            setInt(node, "parentindex", item.ParentIndex);
            setInt(node, "itemstate", item.ItemState);
        }
    }
}

struct ByteWriter : pugi::xml_writer {
    QByteArray bytes;
    void write(const void *data, size_t size) override
    {
        bytes.append(static_cast<const char *>(data), qsizetype(size));
    }
};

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
    if (std::strcmp(root.name(), "root") != 0) {
        error = QStringLiteral("the document has no element \"root\"");
        return false;
    }
    return true;
}

} // namespace

bool Check(const QByteArray &text, QString &error)
{
    pugi::xml_document doc;
    return parse(doc, text, error);
}

bool Read(TyaFileController &project, const QByteArray &text, QString &error)
{
    pugi::xml_document doc;
    if (!parse(doc, text, error))
        return false;
    const pugi::xml_node root = doc.document_element();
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
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("UTF-8");
    pugi::xml_node root = doc.append_child("root");
    // An empty project keeps its settings, as the binary form does.
    writeOptions(project, root);
    if (!project.Empty) {
        writeLines(root, "starturls", project.StartUrls);
        writeLines(root, "resultlist", project.ResultList);
        writeLines(root, "readedurls", project.ReadedUrls);
        pugi::xml_node list = root.append_child("groups");
        setInt(list, "count", qint64(project.Groups.size()));
        for (const TyaProjectSnapshot::Group &group : project.Groups) {
            pugi::xml_node node = appendNamed(list, group.DisplayName);
            setInt(node, "grouptype", group.GroupType);
            setInt(node, "groupid", group.GroupId);
        }
        writeDownloads(root, project);
        writeSteps(root, project);
    }
    ByteWriter writer;
    doc.save(writer, "\t", pugi::format_indent, pugi::encoding_utf8);
    return writer.bytes;
}

} // namespace TyaProjectXml
