#include "rule-debug/yProbeParse.h"

#include "core/base/yDebugLog.h"
#include "core/pagekinds/yParserClass.h"
#include "core/parse/TyaCustomResultParser.h"
#include "shared/TyaIniFile.h"

namespace {

struct NamedKind {
    const char16_t *name;
    int ruleType;
};

// The kinds a rule is tested as by name (the RuleType each stands for).
const NamedKind kNamedKinds[] = {
    {u"HtmlRule", 4},
    {u"SubRule", 2},
    {u"ListRule", 1},
    {u"UrlRule", 3},
};

int ruleTypeOfName(const QString &kind)
{
    const QString name = kind.trimmed();
    for (const NamedKind &entry : kNamedKinds)
        if (name.compare(QStringView(entry.name), Qt::CaseInsensitive) == 0)
            return entry.ruleType;
    // An unknown name is no error here: the -1 goes on to yParserClassOfKind like a real type.
    return -1;
}

// RuleType of a step, or its older name ParseType; -1 when neither is set.
int ruleTypeOfStep(const QString &ruleSetFile, const QString &ruleName)
{
    const auto ini = TyaIniFile::open(ruleSetFile);
    if (ini->valueExists(ruleName, u"RuleType"))
        return ini->readInteger(ruleName, u"RuleType", -1);
    return ini->readInteger(ruleName, u"ParseType", -1);
}

// The RuleType a kind stands for; -1 for the plain result parser.
int ruleTypeOfKind(const QString &kind)
{
    const qsizetype equals = kind.indexOf(QLatin1Char('='));
    if (equals > 0)
        return ruleTypeOfStep(kind.mid(equals + 1).trimmed(), kind.left(equals).trimmed());
    return ruleTypeOfName(kind);
}

} // namespace

std::unique_ptr<TyaCustomResultParser> yMakeProbeParser(const QString &kind, const QString &ruleFile,
                                                        const TyaStringItem *item)
{
    std::unique_ptr<TyaCustomResultParser> parser;
    const qsizetype equals = kind.indexOf(QLatin1Char('='));
    if (equals > 0) {
        const QString ruleName = kind.left(equals).trimmed();
        const QString ruleSetFile = kind.mid(equals + 1).trimmed();
        parser = yParserClassOfKind(ruleTypeOfStep(ruleSetFile, ruleName))(item);
        parser->SetRuleName(ruleName);
        parser->SetTopRule(ruleSetFile);
    } else {
        parser = yParserClassOfKind(ruleTypeOfName(kind))(item);
        parser->SetTopRule(kind);
    }
    parser->SetRuleFile(ruleFile);
    return parser;
}

void yProbeParse(const QString &kind, const QString &ruleFile, const QString &page)
{
    // The library has neither the content parser nor the item-list parser:
    // such a step is refused in so many words, not run by another parser.
    const int ruleType = ruleTypeOfKind(kind);
    if (ruleType == 5 || ruleType == 6) {
        yDebugLog(QStringLiteral("RuleType %1 (%2) cannot be tested here: this library has no parser for it")
                      .arg(ruleType)
                      .arg(ruleType == 5 ? QStringLiteral("content pages") : QStringLiteral("item lists")));
        return;
    }
    std::unique_ptr<TyaCustomResultParser> parser = yMakeProbeParser(kind, ruleFile);
    parser->PrepareHook();
    parser->ParseString(page, QString());
}
