/*
 * Parses INI text into ordered sections and keys and answers typed lookups on the result. open and
 * openRecent both go through openChecked, which returns a cached parse while the file's stamp is
 * unchanged and otherwise reads and parses the file again. Parsed objects are shared as const, so
 * callers can go on using one after the cache has dropped or replaced it. The cache table is
 * guarded by cacheLock, while the recheck settings are atomics read without it. The typed readers
 * build on findKey, which takes the first match in file order.
 */
#include "shared/TyaIniFile.h"

#include "shared/yTrimText.h"

#include "shared/yTextCodec.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <chrono>

#include <sys/stat.h>

namespace {

QStringView trimmedView(QStringView s)
{
    return yTrimView(s);
}

bool sameName(QStringView a, QStringView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// "[name]" -> name; the name runs to the last "]" of the line.
bool sectionHeader(QStringView line, QStringView &name)
{
    if (line.isEmpty() || line[0] != QLatin1Char('['))
        return false;
    const qsizetype close = line.lastIndexOf(QLatin1Char(']'));
    // "[a]b]" gives "a]b". Without a closing bracket the rest of the line is the name, so "[a"
    // gives "a".
    name = trimmedView(close > 0 ? line.sliced(1, close - 1) : line.sliced(1));
    return true;
}

struct FileStamp {
    qint64 mtimeNs = 0;
    // No real file has size -1, so the default stamp kept for a missing file differs from any
    // stamp stampOf fills in, and the file is parsed once it appears.
    qint64 size = -1;
    quint64 inode = 0;
    bool operator==(const FileStamp &) const = default;
};

bool stampOf(const QString &path, FileStamp &stamp)
{
    struct stat st {};
    // A directory or device at this path is treated like a missing file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    stamp.size = st.st_size;
    // Tells apart a file replaced by another of equal size and time.
    stamp.inode = st.st_ino;
    return true;
}

struct CacheEntry {
    FileStamp stamp;
    std::shared_ptr<const TyaIniFile> file;
    qint64 checkedMs = 0; // when the stamp was last compared with the disk
};

std::atomic<int> gRecheckMs{0};
// Checks made before the interval was set do not count: a run that starts
// sees the files as they are.
std::atomic<qint64> gRecheckSince{0};

qint64 nowMs()
{
    // The steady clock does not jump when the system time is set, so ages stay meaningful.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QMutex cacheLock;
QHash<QString, CacheEntry> &cache()
{
    // Callers hold cacheLock for as long as they use the table or an iterator into it.
    static QHash<QString, CacheEntry> c;
    return c;
}

const std::shared_ptr<const TyaIniFile> &emptyFile()
{
    static const std::shared_ptr<const TyaIniFile> empty = std::make_shared<const TyaIniFile>();
    return empty;
}

} // namespace

QString TyaIniFile::unquoteValue(const QString &v)
{
    // A lone quote character is not a pair and stays. One pair is removed, so ""a"" becomes "a"
    // with its inner quotes.
    if (v.size() >= 2) {
        const QChar f = v.front();
        if ((f == QLatin1Char('"') || f == QLatin1Char('\'')) && v.back() == f)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

bool TyaIniFile::parseInteger(QStringView text, qint64 &out)
{
    QStringView t = trimmedView(text);
    if (t.isEmpty())
        return false;
    bool negative = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        t = t.sliced(1);
    }
    int base = 10;
    // The sign comes before the prefix: "-0x10" is -16. A bare "0x" is taken as decimal and fails
    // at the "x".
    if (t.size() > 2 && t[0] == QLatin1Char('0') && (t[1] == QLatin1Char('x') || t[1] == QLatin1Char('X'))) {
        base = 16;
        t = t.sliced(2);
    } else if (t.size() > 1 && t[0] == QLatin1Char('$')) {
        base = 16;
        t = t.sliced(1);
    }
    if (t.isEmpty())
        return false;
    quint64 value = 0;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        int d;
        if (u >= u'0' && u <= u'9') d = u - u'0';
        else if (base == 16 && u >= u'a' && u <= u'f') d = u - u'a' + 10;
        else if (base == 16 && u >= u'A' && u <= u'F') d = u - u'A' + 10;
        else return false;
        value = value * quint64(base) + quint64(d);
        // Checked after each digit so that the next multiplication cannot overflow 64 bits; values
        // of 2^60 and above are refused.
        if (value > quint64(0xFFFFFFFFFFFFFFFFULL) / 16)
            return false;
    }
    // Hexadecimal texts are bit patterns (0xFFFFFFFF is -1 as a 32-bit value
    // in the programs that wrote them); decimal ones must fit.
    if (base == 16 && value <= 0xFFFFFFFFULL && value > 0x7FFFFFFFULL)
        out = qint64(qint32(quint32(value)));
    else
        out = qint64(value);
    // Applied after the 32-bit reinterpretation, so "-0xFFFFFFFF" gives 1.
    if (negative)
        out = -out;
    return true;
}

TyaIniFile TyaIniFile::fromText(const QString &text)
{
    TyaIniFile file;
    // Set for any text, so an empty file still exists.
    file.m_exists = true;
    QHash<QString, qsizetype> &index = file.m_index; // folded name -> position
    Section *current = nullptr;
    for (const QString &raw : ySplitLines(text)) {
        QStringView line = trimmedView(raw);
        if (line.isEmpty() || line[0] == QLatin1Char(';'))
            continue;
        QStringView name;
        if (sectionHeader(line, name)) {
            const QString key = name.toString().toCaseFolded();
            auto it = index.constFind(key);
            if (it != index.constEnd()) {
                // A repeated section continues the first one: after [A] with x=1, a later [a] with
                // x=2 and y=3 adds both keys, and lookups give x as 1 and y as 3.
                current = &file.m_sections[*it];
            } else {
                index.insert(key, file.m_sections.size());
                file.m_sections.append(Section{name.toString(), {}});
                // Appending a section may move the list's storage, so current is taken anew after
                // each append.
                current = &file.m_sections.last();
            }
            continue;
        }
        if (!current)
            continue; // lines before the first section belong to none
        Key k;
        // The first "=" splits the line: "a=b=c" is key "a" with value "b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            k.name = line.toString();
            k.hasEquals = false;
        } else {
            k.name = trimmedView(line.first(eq)).toString();
            k.value = trimmedView(line.sliced(eq + 1)).toString();
        }
        current->keys.append(std::move(k));
    }
    return file;
}

std::shared_ptr<const TyaIniFile> TyaIniFile::open(const QString &path)
{
    return openChecked(path, gRecheckMs.load(std::memory_order_relaxed));
}

std::shared_ptr<const TyaIniFile> TyaIniFile::openRecent(const QString &path, int maxAgeMs)
{
    // The larger age applies, so a longer interval set for a run is not shortened here.
    return openChecked(path, qMax(maxAgeMs, gRecheckMs.load(std::memory_order_relaxed)));
}

std::shared_ptr<const TyaIniFile> TyaIniFile::openChecked(const QString &path, int recheck)
{
    if (path.isEmpty())
        return emptyFile();
    const qint64 now = recheck > 0 ? nowMs() : 0;
    if (recheck > 0) {
        QMutexLocker lock(&cacheLock);
        // With a recheck of 1000, an entry checked at 5000 is returned without touching the disk
        // at 5600, but compared again at 6000.
        auto it = cache().constFind(path);
        if (it != cache().constEnd() && it->checkedMs >= gRecheckSince.load(std::memory_order_relaxed) &&
            now - it->checkedMs < recheck)
            return it->file;
    }
    // Taken before the file is read: if the file changes in between, the older stamp is stored
    // with the parse and the next comparison reads it again.
    FileStamp stamp;
    if (!stampOf(path, stamp)) {
        // A missing file (settings.ini beside a runner) is asked for at
        // every client: during a run its absence is kept like a parse.
        if (recheck > 0) {
            QMutexLocker lock(&cacheLock);
            if (cache().size() > 512)
                cache().clear();
            cache().insert(path, CacheEntry{FileStamp{}, emptyFile(), now});
        }
        return emptyFile();
    }
    {
        QMutexLocker lock(&cacheLock);
        auto it = cache().find(path);
        if (it != cache().end() && it->stamp == stamp) {
            it->checkedMs = now;
            return it->file;
        }
    }
    // Reading and parsing run without the lock, so two threads may parse the same file at once;
    // the later insert stays in the cache.
    TyaDecodedText decoded;
    // A failed read is not cached, so the next call tries again.
    if (!yReadTextFile(path, decoded))
        return emptyFile();
    auto parsed = std::make_shared<const TyaIniFile>(fromText(decoded.text));
    QMutexLocker lock(&cacheLock);
    // A full table is emptied at once; parses already handed out live on through their shared
    // pointers.
    if (cache().size() > 512)
        cache().clear();
    cache().insert(path, CacheEntry{stamp, parsed, now});
    return parsed;
}

void TyaIniFile::setRecheckInterval(int ms)
{
    // The extra millisecond also rules out checks made within the current one: at 5000 the limit
    // is 5001.
    gRecheckSince.store(nowMs() + 1);
    gRecheckMs.store(qMax(0, ms));
}

void TyaIniFile::forget(const QString &path)
{
    QMutexLocker lock(&cacheLock);
    // The key is the path text as it was passed to open; another spelling of the same file has its
    // own entry.
    cache().remove(path);
}

bool TyaIniFile::parseSectionHeader(QStringView line, QStringView &name)
{
    return sectionHeader(line, name);
}

void TyaIniFile::clearCache()
{
    QMutexLocker lock(&cacheLock);
    cache().clear();
}

const TyaIniFile::Section *TyaIniFile::findSection(QStringView section) const
{
    // The result points into this object, so the caller must keep the object alive while using it.
    const QStringView wanted = trimmedView(section);
    // Rule files with thousands of sections are read key by key: a few
    // sections are scanned, many are looked up.
    if (m_sections.size() > 64) {
        // The name has to be folded exactly as in fromText, or sections would be missed once there
        // are more than 64.
        const auto it = m_index.constFind(wanted.toString().toCaseFolded());
        return it == m_index.constEnd() ? nullptr : &m_sections[*it];
    }
    for (const Section &s : m_sections)
        if (sameName(s.name, wanted))
            return &s;
    return nullptr;
}

const TyaIniFile::Key *TyaIniFile::findKey(QStringView section, QStringView key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    const QStringView wanted = trimmedView(key);
    for (const Key &k : s->keys)
        if (sameName(k.name, wanted))
            return &k;
    return nullptr;
}

QString TyaIniFile::readString(QStringView section, QStringView key, const QString &def) const
{
    const Key *k = findKey(section, key);
    // The default is for a missing key; a key with an empty value gives an empty string.
    if (!k)
        return def;
    QString v = unquoteValue(k->value);
    // Cut after unquoting, so the enclosing quotes do not count towards the limit.
    if (v.size() > kMaxValueLength)
        v.truncate(kMaxValueLength);
    return v;
}

qint64 TyaIniFile::readInt64(QStringView section, QStringView key, qint64 def) const
{
    const Key *k = findKey(section, key);
    if (!k)
        return def;
    qint64 v;
    // Unquoting comes first, so a quoted "5" reads as 5. On failure v is unset and must not be
    // used.
    return parseInteger(unquoteValue(k->value), v) ? v : def;
}

int TyaIniFile::readInteger(QStringView section, QStringView key, int def) const
{
    const qint64 v = readInt64(section, key, def);
    // Out of range gives the default instead of a truncated number: 3000000000 is refused, while
    // 0xFFFFFFFF arrives as -1.
    if (v < qint64(INT32_MIN) || v > qint64(INT32_MAX))
        return def;
    return int(v);
}

bool TyaIniFile::readBool(QStringView section, QStringView key, bool def) const
{
    // Words such as "true" or "yes" are no integers and give the default.
    return readInt64(section, key, def ? 1 : 0) != 0;
}

bool TyaIniFile::sectionExists(QStringView section) const
{
    return findSection(section) != nullptr;
}

bool TyaIniFile::valueExists(QStringView section, QStringView key) const
{
    return findKey(section, key) != nullptr;
}

QStringList TyaIniFile::sectionNames() const
{
    QStringList names;
    names.reserve(m_sections.size());
    for (const Section &s : m_sections)
        names.append(s.name);
    return names;
}

QStringList TyaIniFile::keyNames(QStringView section) const
{
    QStringList names;
    if (const Section *s = findSection(section))
        for (const Key &k : s->keys)
            names.append(k.name);
    return names;
}

QStringList TyaIniFile::sectionValues(QStringView section) const
{
    // For x=1 followed by x=2 this gives "x=1" twice, where sectionLines gives both values. A line
    // without "=" gains one here.
    QStringList lines;
    if (const Section *s = findSection(section))
        for (const Key &k : s->keys)
            lines.append(k.name + QLatin1Char('=') + readString(section, k.name));
    return lines;
}

QStringList TyaIniFile::sectionLines(QStringView section) const
{
    QStringList lines;
    if (const Section *s = findSection(section))
        for (const Key &k : s->keys)
            lines.append(k.hasEquals ? k.name + QLatin1Char('=') + k.value : k.name);
    return lines;
}
