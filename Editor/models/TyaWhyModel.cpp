/*
 * Turns one explained token into a tree for the view: items at the top, their condition lines
 * below, and sub items below a line that has them. SetToken copies the token and builds nodes that
 * point into that copy, so the nodes are valid just as long as the copy is left unchanged. Indexes
 * carry a node pointer, which index, parent, rowCount and data turn back into the node. FRoot is a
 * hidden root and never gets an index of its own.
 */
#include "Editor/models/TyaWhyModel.h"

#include "Editor/yEditorLang.h"

#include <QColor>

namespace {

// A check mark or a cross, put in front of an item's result and shown alone for a line's.
QString mark(bool held)
{
    return held ? QStringLiteral("\u2713") : QStringLiteral("\u2717");
}

QColor markColour(bool held)
{
    // Readable on light and dark palettes alike.
    return held ? QColor(0x2e, 0x9e, 0x5b) : QColor(0xd0, 0x45, 0x3a);
}

// An empty value is shown as such, not as a blank cell.
QString shown(const QString &value)
{
    return value.isEmpty() ? yLang("rsWhyEmpty", "(empty)") : value;
}

} // namespace

TyaWhyModel::TyaWhyModel(QObject *parent) : QAbstractItemModel(parent) {}

TyaWhyModel::~TyaWhyModel() = default;

// A comparison not named in the switch reads as plain equals. A negated StartsWith gives "not
// starts with" in the English texts used here.
QString TyaWhyModel::ComparisonText(TyaConditionLine::Comparison how, bool negate)
{
    QString text;
    switch (how) {
    case TyaConditionLine::EqualExactly:
        text = yLang("rsWhyEqualExactly", "equals exactly");
        break;
    case TyaConditionLine::StartsWith:
        text = yLang("rsWhyStartsWith", "starts with");
        break;
    case TyaConditionLine::EndsWith:
        text = yLang("rsWhyEndsWith", "ends with");
        break;
    case TyaConditionLine::Contains:
        text = yLang("rsWhyContains", "contains");
        break;
    default:
        text = yLang("rsWhyEquals", "equals");
        break;
    }
    return negate ? yLang("rsWhyNot", "not") + QLatin1Char(' ') + text : text;
}

// Recurses through lines into their sub items, so depth alternates between item and line nodes.
// The item must live in FToken, as the node keeps its address.
void TyaWhyModel::AddItem(Node &parent, const TyaItemExplain &item)
{
    auto node = std::make_unique<Node>();
    node->Item = &item;
    node->Parent = &parent;
    // Taken before the node is appended, so the present size is its row: the third child gets 2.
    node->Row = int(parent.Children.size());
    for (const TyaLineExplain &line : item.Lines) {
        auto lineNode = std::make_unique<Node>();
        lineNode->Line = &line;
        // The raw pointer survives the moves below, since moving a unique_ptr leaves the node
        // where it is.
        lineNode->Parent = node.get();
        lineNode->Row = int(node->Children.size());
        for (const TyaItemExplain &sub : line.Sub)
            AddItem(*lineNode, sub);
        node->Children.push_back(std::move(lineNode));
    }
    parent.Children.push_back(std::move(node));
}

void TyaWhyModel::SetToken(const TyaTokenExplain &token)
{
    beginResetModel();
    // Old nodes point into the old FToken and go before it is overwritten; new ones are built from
    // the copy, not from the argument, which may be gone after the call.
    FRoot.Children.clear();
    FToken = token;
    for (const TyaItemExplain &item : FToken.Items)
        AddItem(FRoot, item);
    endResetModel();
}

void TyaWhyModel::Clear()
{
    SetToken(TyaTokenExplain());
}

QModelIndex TyaWhyModel::FirstMiss() const
{
    // Looks at top-level items only; a failing line inside an item that held is no miss.
    for (const auto &node : FRoot.Children)
        if (!node->Item->Result)
            return createIndex(node->Row, 0, node.get());
    return QModelIndex();
}

TyaWhyModel::Node *TyaWhyModel::NodeOf(const QModelIndex &index) const
{
    // An invalid index stands for the hidden root, which lets index and rowCount treat the top
    // level like the others.
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : const_cast<Node *>(&FRoot);
}

QModelIndex TyaWhyModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *node = NodeOf(parent);
    if (row < 0 || row >= int(node->Children.size()) || column < 0 || column >= ColumnCount)
        return QModelIndex();
    return createIndex(row, column, node->Children[size_t(row)].get());
}

QModelIndex TyaWhyModel::parent(const QModelIndex &child) const
{
    // Checked first, because NodeOf would turn an invalid index into the root.
    const Node *node = child.isValid() ? NodeOf(child) : nullptr;
    if (!node || !node->Parent || node->Parent == &FRoot)
        return QModelIndex();
    // Parents are named at column 0, the one column where rowCount reports children.
    return createIndex(node->Parent->Row, 0, node->Parent);
}

int TyaWhyModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(NodeOf(parent)->Children.size());
}

int TyaWhyModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant TyaWhyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ItemColumn:
        return yLang("rsWhyItemColumn", "Rule item / condition");
    case ActualColumn:
        return yLang("rsWhyActualColumn", "Actual value");
    case ComparisonColumn:
        return yLang("rsWhyComparisonColumn", "Comparison");
    case ExpectedColumn:
        return yLang("rsWhyExpectedColumn", "Expected value");
    case ResultColumn:
        return yLang("rsWhyResultColumn", "Result");
    case StateColumn:
        return yLang("rsWhyStateColumn", "Machine state after");
    default:
        return QVariant();
    }
}

QVariant TyaWhyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Node *node = NodeOf(index);
    const int column = index.column();
    // AddItem sets either Item or Line, so a node without an item has a line.
    if (const TyaItemExplain *item = node->Item) {
        if (role == Qt::DisplayRole) {
            switch (column) {
            case ItemColumn:
                return QLatin1Char('[') + item->ItemName + QLatin1Char(']');
            case ResultColumn:
                return mark(item->Result) + QLatin1Char(' ')
                       + (item->Result ? yLang("rsWhyHeld", "holds") : yLang("rsWhyNotHeld", "does not hold"));
            case StateColumn:
                return item->StateKnown ? item->StateAfter.Text() : QString();
            default:
                return QVariant();
            }
        }
        if (role == Qt::ForegroundRole && column == ResultColumn)
            return markColour(item->Result);
        if (role == Qt::ToolTipRole)
            return item->Text();
        return QVariant();
    }
    const TyaLineExplain *line = node->Line;
    if (role == Qt::DisplayRole) {
        switch (column) {
        case ItemColumn:
            switch (line->LineKind) {
            case TyaLineExplain::SubItem:
                return yLang("rsWhySubItem", "Sub item") + QStringLiteral(" [") + line->Name + QLatin1Char(']');
            case TyaLineExplain::NoName:
                return yLang("rsWhyNoName", "(a line without a name)");
            default:
                return line->Name;
            }
        case ActualColumn:
            // Other kinds leave the cell blank, which differs from a value that is empty and shows
            // "(empty)".
            return line->LineKind == TyaLineExplain::Compare || line->LineKind == TyaLineExplain::Value
                       ? QVariant(shown(line->Actual))
                       : QVariant();
        case ComparisonColumn:
            if (line->LineKind != TyaLineExplain::Compare)
                return QVariant();
            // A joined and negated Contains reads "or not contains".
            return (line->OrJoin ? yLang("rsWhyOrLine", "or") + QLatin1Char(' ') : QString())
                   + ComparisonText(line->Comparison, line->Negate);
        case ExpectedColumn:
            return line->LineKind == TyaLineExplain::Compare ? QVariant(shown(line->Expected)) : QVariant();
        case ResultColumn:
            return mark(line->Result);
        default:
            return QVariant();
        }
    }
    if (role == Qt::ForegroundRole && column == ResultColumn)
        return markColour(line->Result);
    // Greys the "(empty)" text so it does not pass for a real value.
    if (role == Qt::ForegroundRole && ((column == ActualColumn && line->Actual.isEmpty())
                                       || (column == ExpectedColumn && line->Expected.isEmpty())))
        return QColor(Qt::gray);
    if (role == Qt::ToolTipRole)
        return line->Text();
    return QVariant();
}
