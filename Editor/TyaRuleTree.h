#pragma once
// The rule packages under "Rules" beside the executable, as the editor's
// tree shows them: the root "Rules"; one node per package (its rule set
// file), ordered by RuleIndex; under each, one node per step of [Rules] (its
// step rule file) and "ValueList" when the package has a ValueList.ini.

#include "Editor/TyaNTItems.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TyaRuleNode
{
public:
    enum Kind { Root, Package, Step, ValueList };

    TyaRuleNode(Kind kind, TyaNTItem *item, TyaRuleNode *parent) : FKind(kind), FItem(item), FParent(parent) {}

    Kind NodeKind() const { return FKind; }
    QString Name() const { return FItem->FItemName; }
    QString File() const { return FItem->FItemText; }
    TyaRuleNode *Parent() const { return FParent; }
    int Row() const;
    int ChildCount() const { return int(FChildren.size()); }
    TyaRuleNode *Child(int row) const;
    TyaRuleNode *AddChild(Kind kind, TyaNTItem *item);
    // The package node of this node (itself for a package); null for the root.
    TyaRuleNode *PackageNode();

private:
    Kind FKind;
    TyaNTItem *FItem; // owned by the tree's FRuleItems
    TyaRuleNode *FParent;
    std::vector<std::unique_ptr<TyaRuleNode>> FChildren;
};

class TyaRuleTree
{
public:
    TyaRuleTree();

    // Reads the packages again (a missing "Rules" folder: the root alone).
    void Load();

    TyaRuleNode *Root() const { return FRoot.get(); }
    // Rule set files in tree order.
    const QStringList &RuleList() const { return FRuleList; }

    // The step node whose file is path (compared as canonical paths); null
    // when no step of any package uses it.
    TyaRuleNode *FindStepByFile(const QString &path) const;

    // The rule set files found under "Rules", sorted by RuleIndex.
    static QStringList ListRuleSets();
    // The step rule file of a step as the tree and a run see it:
    // "%CurrentDir%" is the package's folder, a name that is no existing
    // file is taken from the program's folder.
    static QString StepFile(const QString &ruleSetFile, const QString &ruleName);

private:
    QStringList FRuleList;
    TyaNTItems FRuleItems;
    std::unique_ptr<TyaRuleNode> FRoot;
};
