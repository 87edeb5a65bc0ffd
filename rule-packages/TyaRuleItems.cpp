#include "rule-packages/TyaRuleItems.h"

#include "companions/yCompanionText.h"
#include "shared/yLanguageText.h"

#include "rule-packages/yRulePackages.h"

#include <pugixml.hpp>

namespace rulefetch {

namespace {

// Depth first, document order.
pugi::xml_node findItems(const pugi::xml_node &parent)
{
    // The name is compared exactly, and a child's whole subtree is searched before its next
    // sibling.
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (std::string_view(child.name()) == "Items")
            return child;
        if (pugi::xml_node found = findItems(child))
            return found;
    }
    return pugi::xml_node();
}

QString text(const pugi::xml_node &node, const char *name)
{
    return QString::fromUtf8(node.attribute(name).as_string());
}

} // namespace

TyaRuleItem *TyaRuleItems::Add()
{
    FItems.push_back(std::make_unique<TyaRuleItem>());
    return FItems.back().get();
}

TyaRuleItem *TyaRuleItems::Item(int index) const
{
    // An index outside the list gives null, so callers with an unchecked index must test the
    // result.
    return index >= 0 && index < Count() ? FItems[size_t(index)].get() : nullptr;
}

QString TyaRuleItems::LoadFromXml(const QByteArray &utf8Text)
{
    Clear();
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(utf8Text.constData(), size_t(utf8Text.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed || !document.document_element())
        return yLanguageFormat(QStringLiteral("rsRuleListMalformed"),
                               QStringLiteral("The package list cannot be read: %s (at byte %d)."),
                               {utf8Text.trimmed().isEmpty() ? QStringLiteral("empty answer")
                                                             : QString::fromUtf8(parsed.description()),
                                QString::number(parsed.offset)});
    const pugi::xml_node items = findItems(document.document_element());
    if (!items)
        return yGetLanguageText(QStringLiteral("rsRuleListNoItems"),
                                QStringLiteral("The package list holds no \"Items\" element: it is not a list of rule packages."));
    for (pugi::xml_node child = items.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        TyaRuleItem *item = Add();
        item->FName = text(child, "name");
        item->SetTitle(text(child, "title"));
        item->FURL = text(child, "url");
        item->FDesc = text(child, "desc");
        bool ok = false;
        const int ver = text(child, "ver").trimmed().toInt(&ok);
        item->FVer = ok ? ver : 1;
        item->FFileName = yUrlFileName(item->FURL);
        item->FUpdated = yPackageUpdated(*item);
    }
    return QString();
}

void TyaRuleItems::UpdateStates()
{
    for (const auto &item : FItems)
        item->FUpdated = yPackageUpdated(*item);
}

} // namespace rulefetch
