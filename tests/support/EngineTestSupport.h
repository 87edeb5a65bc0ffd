#pragma once
// Helpers of the engine tests: rule files in a temp folder, a parser run
// over a page in hand, and a log capture.

#include "core/parse/TyaCustomResultParser.h"
#include "core/parse/TyaRuleMaster.h"
#include "core/items/TyaStringItem.h"
#include "core/items/TyaStringList.h"
#include "core/base/yDebugLog.h"

#include "TempDir.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <memory>

namespace enginetest {

inline const QString kPageUrl = QStringLiteral("http://www.h.test/dir/page.html");

// Parses html with the rule file as a page found at url (titled title).
template <class T = TyaCustomResultParser>
std::unique_ptr<T> parsePage(const QString &ruleFile, const QString &html, const QString &url = kPageUrl,
                             const QString &title = QStringLiteral("Source"))
{
    TyaStringItem source;
    source.Text = url;
    source.Title = title;
    source.OriIndex = 4;
    auto parser = TyaCustomHtmlParser::Make<T>(&source);
    parser->SetRuleFile(ruleFile);
    parser->RuleMaster()->Init();
    parser->ParseString(html, url);
    return parser;
}

inline QStringList texts(const TyaStringList &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list[i]->Text;
    return out;
}

inline QStringList titles(const TyaStringList &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list[i]->Title;
    return out;
}

// Collects engine log lines while it lives.
class LogLines
{
public:
    LogLines() { ySetDebugLogHook(&LogLines::hook, this); }
    ~LogLines() { ySetDebugLogHook(nullptr, nullptr); }
    QStringList lines() const
    {
        QMutexLocker lock(&m_lock);
        return m_lines;
    }
    bool contains(const QString &part) const
    {
        for (const QString &l : lines())
            if (l.contains(part))
                return true;
        return false;
    }

private:
    static void hook(const QString &line, void *context)
    {
        auto *self = static_cast<LogLines *>(context);
        QMutexLocker lock(&self->m_lock);
        self->m_lines << line;
    }
    mutable QMutex m_lock;
    QStringList m_lines;
};

} // namespace enginetest
