#pragma once
// One named text of the editor: a tree node (name, file path) or a
// parameter snippet (name, snippet text, help text).

#include <QString>

class TyaNTItem
{
public:
    TyaNTItem(const QString &name, const QString &text, const QString &display)
        : FItemName(name), FItemText(text), FItemDisplay(display)
    {
    }

    QString FItemName;    // shown name
    QString FItemText;    // file path of a tree node, text of a snippet
    QString FItemDisplay; // help text of a snippet
};
