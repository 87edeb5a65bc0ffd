#include "core/download/TyaSiteManager.h"

#include "core/text/yRecords.h"
#include "core/text/yTextProc.h"
#include "core/text/yUrl.h"
#include "shared/yAppPaths.h"
#include "shared/yAtomicFile.h"
#include "shared/yTextCodec.h"

#include <QFile>

namespace {

bool readBool(const QString &text, bool def)
{
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? v != 0 : def;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

} // namespace

TyaSiteManager::TyaSiteManager() = default;
TyaSiteManager::~TyaSiteManager() = default;

TyaSiteItem *TyaSiteManager::AddItem()
{
    FSiteItems.push_back(std::make_unique<TyaSiteItem>());
    return FSiteItems.back().get();
}

void TyaSiteManager::DeleteItem(int index)
{
    if (index >= 0 && index < Count())
        FSiteItems.erase(FSiteItems.begin() + index);
}

int TyaSiteManager::IndexOfURL(const QString &url) const
{
    const QString domain = yGetUrlDomain(url, false, false);
    for (int i = 0; i < Count(); ++i) {
        const TyaSiteItem &item = *FSiteItems[size_t(i)];
        if (!item.Disabled && yGetUrlSiteKey(item.URL).compare(domain, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TyaSiteItem *TyaSiteManager::FindItem(const QString &url) const
{
    const int i = IndexOfURL(url);
    return i < 0 ? nullptr : Item(i);
}

void TyaSiteManager::LoadFromStrings(const QStringList &lines, bool appendMode)
{
    if (!appendMode)
        Clear();
    QStringList records;
    ySplitRecords(lines.join(QStringLiteral("\r\n")), &records);
    for (const QString &raw : records) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        QStringList fields;
        for (const QString &piece : SplitList(line, u','))
            fields << Dequote(piece, u'"');
        auto field = [&](int i) {
            return i < fields.size() ? yDequote(fields[i].trimmed()) : QString();
        };
        TyaSiteItem *item = AddItem();
        item->URL = field(0);
        item->UseAuthentication = readBool(field(1), true);
        item->UserName = field(2);
        item->Password = field(3);
        item->Disabled = readBool(field(4), false);
    }
}

void TyaSiteManager::SaveToStrings(QStringList &lines) const
{
    for (const auto &item : FSiteItems) {
        lines << QStringList{yQuoteField(item->URL), yQuoteField(boolText(item->UseAuthentication)),
                             yQuoteField(item->UserName), yQuoteField(item->Password),
                             yQuoteField(boolText(item->Disabled))}
                     .join(u',');
    }
}

void TyaSiteManager::LoadFromFile(const QString &fileName, bool)
{
    if (!QFile::exists(fileName))
        return;
    TyaDecodedText text;
    if (!yReadTextFile(fileName, text))
        return;
    LoadFromStrings(ySplitLines(text.text), false);
}

bool TyaSiteManager::SaveToFile(const QString &fileName) const
{
    QStringList lines;
    SaveToStrings(lines);
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    // Owner-only before a single password byte is written.
    return yWriteFileAtomic(fileName, text.toUtf8(), nullptr, TyaFileAccess::OwnerOnly);
}

QString TyaSiteManager::DefaultFileName()
{
    return yConfigDir() + QStringLiteral("SiteList.csv");
}
