/*
 * Keeps the language texts in an immutable table behind a shared pointer. ySetLanguageLines fills
 * a fresh table without holding the lock and then swaps it in. Readers hold the lock only to copy
 * the pointer, then search their own snapshot.
 */
#include "shared/yLanguageText.h"

#include <QHash>

#include <memory>
#include <mutex>

namespace {

struct LanguageTable {
    QStringList lines;
    QHash<QString, QString> texts; // case-folded key -> text of its first line
};

struct TableSlot {
    std::mutex lock;
    std::shared_ptr<const LanguageTable> table = std::make_shared<const LanguageTable>();
};

TableSlot &slot()
{
    static TableSlot s;
    return s;
}

std::shared_ptr<const LanguageTable> currentTable()
{
    TableSlot &s = slot();
    std::lock_guard lock(s.lock);
    return s.table;
}

} // namespace

QString yGetLanguageText(const QString &key, const QString &defaultText)
{
    const std::shared_ptr<const LanguageTable> table = currentTable();
    const auto it = table->texts.constFind(key.toCaseFolded());
    return it == table->texts.constEnd() ? defaultText : *it;
}

void ySetLanguageLines(const QStringList &lines)
{
    auto table = std::make_shared<LanguageTable>();
    table->lines = lines;
    table->texts.reserve(lines.size());
    for (const QString &line : lines) {
        // Splits at the first equals sign: a=b=c gives key a and text b=c. A line that starts with
        // the sign defines the empty key.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).toCaseFolded();
        if (!table->texts.contains(key))
            table->texts.insert(key, line.mid(eq + 1));
    }
    std::shared_ptr<const LanguageTable> done = std::move(table);
    TableSlot &s = slot();
    {
        std::lock_guard lock(s.lock);
        // After the swap, done holds the previous table, which is why it is declared outside this
        // block.
        s.table.swap(done);
    }
    // The old table goes here, outside the lock, or with its last reader.
}

QStringList yGetLanguageLines()
{
    return currentTable()->lines;
}
