/*
 * Builds the editor's tree from the rule sets on disk and finds nodes in it. Load opens each rule
 * set and adds a package node with its steps; nodes own their children, while names and paths live
 * in FRuleItems. Both are rebuilt together, so node pointers taken before a Load must not be used
 * after it.
 */
#include "Editor/TyaRuleTree.h"

#include "Editor/yEditorLang.h"
#include "core/rules/yRuleFile.h"
#include "shared/TyaIniFile.h"

#include <QFileInfo>

// Searches the parent's children for this node; the root, having no parent, answers 0 just like a
// first child.
int TyaRuleNode::Row() const
{
    if (!FParent)
        return 0;
    for (int i = 0; i < FParent->ChildCount(); ++i)
        if (FParent->Child(i) == this)
            return i;
    return 0;
}

TyaRuleNode *TyaRuleNode::Child(int row) const
{
    return row >= 0 && row < ChildCount() ? FChildren[size_t(row)].get() : nullptr;
}

TyaRuleNode *TyaRuleNode::AddChild(Kind kind, TyaNTItem *item)
{
    // Each child is held by its own pointer, so the returned node stays valid when the vector
    // grows.
    FChildren.push_back(std::make_unique<TyaRuleNode>(kind, item, this));
    return FChildren.back().get();
}

TyaRuleNode *TyaRuleNode::PackageNode()
{
    // Climbs from the node itself; starting at the root it runs out of parents and gives null.
    TyaRuleNode *node = this;
    while (node && node->FKind != Package)
        node = node->FParent;
    return node;
}

TyaRuleTree::TyaRuleTree()
{
    Load();
}

QStringList TyaRuleTree::ListRuleSets()
{
    QStringList list;
    yListRuleFiles(list);
    ySortRulesByIndex(list);
    return list;
}

QString TyaRuleTree::StepFile(const QString &ruleSetFile, const QString &ruleName)
{
    return yGetRuleFile(ruleSetFile, ruleName);
}

void TyaRuleTree::Load()
{
    // The nodes go before the items they point to.
    FRoot.reset();
    FRuleItems.Clear();
    FRuleList = ListRuleSets();
    // A caption can carry "&" as a shortcut mark, which a tree would show: "&Rules" becomes
    // "Rules".
    FRoot = std::make_unique<TyaRuleNode>(TyaRuleNode::Root,
                                          FRuleItems.AddItem(yLang("rsRules", "Rules").remove(QLatin1Char('&')), QString(), QString()),
                                          nullptr);
    for (const QString &ruleSet : FRuleList) {
        const QString folder = QFileInfo(ruleSet).absolutePath();
        TyaRuleNode *package = FRoot->AddChild(
            TyaRuleNode::Package, FRuleItems.AddItem(yGetFolderName(ruleSet), ruleSet, QString()));
        const auto ini = TyaIniFile::open(ruleSet);
        for (const QString &ruleName : ini->keyNames(u"Rules")) {
            if (ruleName.isEmpty())
                continue;
            package->AddChild(TyaRuleNode::Step,
                              FRuleItems.AddItem(ruleName, StepFile(ruleSet, ruleName), QString()));
        }
        const QString valueList = yResolvePathIgnoringCase(folder + QStringLiteral("/ValueList.ini"));
        // Added after the steps, so it is the package's last child.
        if (QFileInfo(valueList).isFile())
            package->AddChild(TyaRuleNode::ValueList,
                              FRuleItems.AddItem(QStringLiteral("ValueList"), valueList, QString()));
    }
}

TyaRuleNode *TyaRuleTree::FindStepByFile(const QString &path) const
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    // A missing file has an empty canonical path; without this return it would match the first
    // step whose own file is missing.
    if (wanted.isEmpty())
        return nullptr;
    for (int p = 0; p < FRoot->ChildCount(); ++p) {
        TyaRuleNode *package = FRoot->Child(p);
        for (int s = 0; s < package->ChildCount(); ++s) {
            TyaRuleNode *step = package->Child(s);
            if (step->NodeKind() == TyaRuleNode::Step && QFileInfo(step->File()).canonicalFilePath() == wanted)
                return step;
        }
    }
    return nullptr;
}
