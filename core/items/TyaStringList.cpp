/*
 * Owns items in order, finds them by address or text, and turns them into text lines and back. New
 * items come from the virtual NewItem, so subclasses choose their class, and copies are filled
 * through Assign. Removing an item or inserting before others raises FReshapes while appending
 * does not, which lets a reader such as TyaStringListKeys take in just the new tail. Strings and
 * files are both loaded through LoadFromText.
 */
#include "core/items/TyaStringList.h"

#include "core/text/yRecords.h"
#include "core/text/yTrimText.h"
#include "shared/TyaIniFile.h"
#include "shared/yTextCodec.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// An integer field of the text form; anything else gives def.
qint64 integerField(const QString &field, qint64 def)
{
    qint64 value = 0;
    // The range test protects the callers' cast to 32 bits: 3000000000 gives def instead of
    // wrapping to a negative number.
    if (!TyaIniFile::parseInteger(field, value) || value < INT32_MIN || value > INT32_MAX)
        return def;
    return value;
}

} // namespace

TyaStringItem *TyaStringList::Add()
{
    FItems.push_back(NewItem());
    return FItems.back().get();
}

TyaStringItem *TyaStringList::Add(const QString &text, const QString &title)
{
    TyaStringItem *item = Add();
    item->Text = text;
    item->Title = title;
    return item;
}

TyaStringItem *TyaStringList::Add(std::unique_ptr<TyaStringItem> item)
{
    if (!item)
        return nullptr;
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

TyaStringItem *TyaStringList::Insert(int index)
{
    // A negative index inserts at the front and one past the end appends; appending moves no item,
    // so it is not counted as a reshape.
    index = qBound(0, index, Count());
    if (index < Count())
        ++FReshapes;
    return FItems.insert(FItems.begin() + index, NewItem())->get();
}

void TyaStringList::Delete(int index)
{
    if (CheckIndex(index)) {
        FItems.erase(FItems.begin() + index);
        ++FReshapes;
    }
}

std::unique_ptr<TyaStringItem> TyaStringList::Extract(int index)
{
    if (!CheckIndex(index))
        return nullptr;
    std::unique_ptr<TyaStringItem> item = std::move(FItems[size_t(index)]);
    // The move left a null pointer in this slot, so it is erased at once; other methods read
    // through every pointer unchecked.
    FItems.erase(FItems.begin() + index);
    ++FReshapes;
    return item;
}

void TyaStringList::Clear()
{
    FItems.clear();
    ++FReshapes;
}

int TyaStringList::IndexOf(const TyaStringItem *item) const
{
    // Only addresses are compared; item itself is never read.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item)
            return int(i);
    return -1;
}

int TyaStringList::IndexOf(const TyaStringItem *item, int near) const
{
    const qsizetype count = qsizetype(FItems.size());
    // near may lie outside the list. With 8 items and near 5 the order of search is 5, 6, 4, 7, 3,
    // 2, 1, 0.
    const qsizetype start = std::clamp<qsizetype>(near, 0, count);
    // Outwards from near: after, before, after, ... until both ends are passed.
    for (qsizetype d = 0; start + d < count || start - d >= 0; ++d) {
        if (start + d < count && FItems[size_t(start + d)].get() == item)
            return int(start + d);
        if (d > 0 && start - d >= 0 && FItems[size_t(start - d)].get() == item)
            return int(start - d);
    }
    return -1;
}

void TyaStringList::AddStrings(const TyaStringList &list, bool ignoreExisting)
{
    if (&list == this) {
        // Copying a list into itself: take a snapshot of the sources first.
        const int n = Count();
        if (ignoreExisting)
            return;  // every item is already here
        // n was taken before the loop, so the copies are not copied again. Growing the vector
        // moves only the pointers, so the source items stay where they are.
        for (int i = 0; i < n; ++i)
            Add()->Assign(*Items(i));
        return;
    }
    QSet<QString> present;
    if (ignoreExisting) {
        present.reserve(Count() + list.Count());
        for (const auto &item : FItems)
            present.insert(yTrimView(item->Text).toString().toCaseFolded());
    }
    for (const auto &source : list.FItems) {
        if (ignoreExisting) {
            // Built the same way as the keys above and TyaStringListKeys::KeyOf. " A.htm" and
            // "a.htm " both give "a.htm", so only the first is appended.
            const QString key = yTrimView(source->Text).toString().toCaseFolded();
            if (present.contains(key))
                continue;
            present.insert(key);
        }
        Add()->Assign(*source);
    }
}

int TyaStringList::IndexOfStr(const QString &text) const
{
    // Only the stored text is trimmed; a text passed with blanks around it finds nothing.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (yTrimView(FItems[i]->Text).compare(text, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString TyaStringList::ItemToLine(const TyaStringItem &item)
{
    // The order must match field numbers 0 to 4 in LoadFromText. Other members, such as TitleEx,
    // LastError and Source, are not written and are lost on a round trip.
    return yQuoteField(item.Text) + QLatin1Char(',') + yQuoteField(item.Title) + QLatin1Char(',')
           + yQuoteField(item.Suppers) + QLatin1Char(',') + QString::number(item.ParentIndex) + QLatin1Char(',')
           + QString::number(int(item.ItemState()));
}

void TyaStringList::SaveToStrings(QStringList &lines) const
{
    lines.clear();
    lines.reserve(Count());
    for (const auto &item : FItems)
        lines.append(ItemToLine(*item));
}

bool TyaStringList::SaveToFile(const QString &fileName) const
{
    QString text;
    for (const auto &item : FItems) {
        text += ItemToLine(*item);
        text += QLatin1String("\r\n");
    }
    return yWriteTextFile(fileName, text);
}

void TyaStringList::LoadFromStrings(const QStringList &lines, bool append)
{
    // Joined into one text so that both ways of loading split records alike.
    LoadFromText(lines.join(QLatin1String("\r\n")), append);
}

void TyaStringList::LoadFromText(const QString &text, bool append)
{
    if (!append)
        Clear();
    QStringList records;
    ySplitRecords(text, &records);
    QStringList fields;
    for (const QString &record : std::as_const(records)) {
        fields.clear();
        yExtractFields(QStringLiteral(","), QStringLiteral(" "), record, true, &fields);
        const QString itemText = yGetField(fields, 0);
        const QString title = yGetField(fields, 1);
        // A record with neither text nor title makes no item, even if its later fields are filled.
        if (itemText.isEmpty() && title.isEmpty())
            continue;
        TyaStringItem *item = Add(itemText, title);
        item->Suppers = yGetField(fields, 2);
        item->ParentIndex = qint32(integerField(yGetField(fields, 3), -1));
        // Restoring a state is not a change, so it is stored without firing the event.
        item->ChangeItemState(yPersistentStateFromInt(integerField(yGetField(fields, 4), ypsNone)));
    }
}

void TyaStringList::LoadFromFile(const QString &fileName, bool append)
{
    TyaDecodedText decoded;
    // Leaves before LoadFromText can clear the list, so a failed read keeps the old items even
    // without append.
    if (!QFileInfo(fileName).isFile() || !yReadTextFile(fileName, decoded))
        return;
    LoadFromText(decoded.text, append);
}
