// Feeds arbitrary pages, and arbitrary rule files, to the tokenizer and the
// item machine of a result parser and a URL parser: every token evaluates
// the rule, results are post-processed (checks, limits, custom items,
// absolute URLs). The input is "rule text" NUL NUL "page" or a page alone
// with a fixed rule. Rules that would fetch from the network (GetHtml,
// GeSize, size/date checks) are skipped: the target stays on this machine.
#include "core/parse/TyaCustomResultParser.h"
#include "core/parse/TyaRuleMaster.h"
#include "core/items/TyaStringItem.h"
#include "core/items/TyaStringList.h"
#include "core/pagekinds/TyaUrlParser.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

const char *kFixedRule = "[Start]\nElementName=body\n[End]\nElementName=div\nAttriName=id\nText=footer\n"
                         "[ItemStart]\nElementName=a\nAttriName=href\nSub1=Img\n[Img]\nElementName=img\n"
                         "[ItemTextStart]\nAttriName=href\nAttriName=src,0,0,1\n[ItemTextEnd]\nAttriName=href,0,1\n"
                         "[ItemTitleStart]\nElementName=a\nItemListIndex=1\n[ElementEnd-tr]\nName=ItemEnd\nValue=1\n"
                         "[TextSepStr]\nValue=|\n[ResultCheck]\n1=or=1\n2=contains=.htm,0,1\n3=len<3,0,1\n"
                         "[ItemTextValue]\nGetText=replace,&amp;,&,1\n[CustomItems]\nx=%ParentUrl%\n";

bool fetches(const QByteArray &rule)
{
    const QByteArray r = rule.toLower();
    return r.contains("gethtml") || r.contains("gesize") || r.contains("size") || r.contains("date");
}

const QString &ruleFile()
{
    static QTemporaryDir dir;
    static const QString file = dir.filePath(QStringLiteral("Step.ini"));
    return file;
}

template <class T>
void parse(const QString &page)
{
    TyaStringItem source;
    source.Text = QStringLiteral("http://www.h.test/dir/page.html");
    auto parser = TyaCustomHtmlParser::Make<T>(&source);
    parser->SetRuleFile(ruleFile());
    parser->RuleMaster()->Init();
    parser->ParseString(page, source.Text);
    for (int i = 0; i < parser->ResultList()->Count(); ++i)
        (void)parser->ResultList()->Items(i)->Text.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf(QByteArray("\0\0", 2));
    const QByteArray rule = split >= 0 ? input.left(split) : QByteArray(kFixedRule);
    const QByteArray page = split >= 0 ? input.mid(split + 2) : input;
    if (fetches(rule))
        return 0;
    QFile f(ruleFile());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(rule);
    f.close();
    const QString text = QString::fromUtf8(page);
    parse<TyaCustomResultParser>(text);
    parse<TyaUrlParser>(text);
    return 0;
}
