/*
 * Splits a procedure reference into its parts and runs it as a plug-in export or a built-in
 * procedure. Both run methods take the same branch on withPlugin that parse decided from a leading
 * "@".
 */
#include "core/rules/TyaProcText.h"

#include "core/text/yPluginProc.h"
#include "core/text/yRecords.h"
#include "core/text/yRuleText.h"
#include "core/text/yTextProc.h"

#include <QStringList>

TyaProcText TyaProcText::parse(const QString &text)
{
    TyaProcText p;
    p.text = text;
    QStringList fields;
    yExtractFields(QStringLiteral(","), QString(), text, false, &fields);
    const auto field = [&](int i) { return i < fields.size() ? fields[i] : QString(); };
    const QString first = yTrimBlanks(field(0)).toString();
    p.withPlugin = first.startsWith(u'@');
    // "@lib,proc,x" puts the procedure in field 1 and the parameter in field 2; without the
    // plug-in each moves one field forward.
    if (p.withPlugin) {
        p.plugin = first.mid(1);
        p.proc = yTrimBlanks(field(1)).toString();
        p.param = field(2);
    } else {
        p.proc = first;
        p.param = field(1);
    }
    return p;
}

bool TyaProcText::runValue(const QString &input, QString &result) const
{
    if (isEmpty())
        return false;
    if (withPlugin)
        return yCallPluginTextProc(plugin, proc, input, result);
    return RunTextProc(proc, input, param, result);
}

bool TyaProcText::runCheck(const QString &value, bool &handled) const
{
    handled = false;
    if (isEmpty())
        return true;
    if (withPlugin) {
        bool answer = true;
        handled = yCallPluginCheckProc(plugin, proc, value, answer);
        // A check that did not run counts as passed; callers tell the cases apart by handled.
        return handled ? answer : true;
    }
    QString out;
    handled = RunTextProc(proc, value, param, out);
    // A built-in check passes only when its output is exactly "1".
    return handled ? out.compare(QLatin1String("1"), Qt::CaseInsensitive) == 0 : true;
}
