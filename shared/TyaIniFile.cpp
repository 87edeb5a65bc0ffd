#include "shared/TyaIniFile.h"

#include "shared/yTextCodec.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <sys/stat.h>

namespace {

bool isBlank(QChar c) { return c.unicode() <= 32; }

QStringView trimmedView(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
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
    name = trimmedView(close > 0 ? line.sliced(1, close - 1) : line.sliced(1));
    return true;
}

struct FileStamp {
    qint64 mtimeNs = 0;
    qint64 size = -1;
    quint64 inode = 0;
    bool operator==(const FileStamp &) const = default;
};

bool stampOf(const QString &path, FileStamp &stamp)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    stamp.size = st.st_size;
    stamp.inode = st.st_ino;
    return true;
}

struct CacheEntry {
    FileStamp stamp;
    std::shared_ptr<const TyaIniFile> file;
};

QMutex cacheLock;
QHash<QString, CacheEntry> &cache()
{
    static QHash<QString, CacheEntry> c;
    return c;
}

// Serialises read-modify-write of INI files within the process.
QMutex &writeLock()
{
    static QMutex m;
    return m;
}

const std::shared_ptr<const TyaIniFile> &emptyFile()
{
    static const std::shared_ptr<const TyaIniFile> empty = std::make_shared<const TyaIniFile>();
    return empty;
}

} // namespace

QString TyaIniFile::unquoteValue(const QString &v)
{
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
        if (value > quint64(0xFFFFFFFFFFFFFFFFULL) / 16)
            return false;
    }
    // Hexadecimal texts are bit patterns (0xFFFFFFFF is -1 as a 32-bit value
    // in the programs that wrote them); decimal ones must fit.
    if (base == 16 && value <= 0xFFFFFFFFULL && value > 0x7FFFFFFFULL)
        out = qint64(qint32(quint32(value)));
    else
        out = qint64(value);
    if (negative)
        out = -out;
    return true;
}

TyaIniFile TyaIniFile::fromText(const QString &text)
{
    TyaIniFile file;
    file.m_exists = true;
    QHash<QString, qsizetype> index; // lower-case name -> position
    Section *current = nullptr;
    for (const QString &raw : ySplitLines(text)) {
        QStringView line = trimmedView(raw);
        if (line.isEmpty() || line[0] == QLatin1Char(';'))
            continue;
        QStringView name;
        if (sectionHeader(line, name)) {
            const QString key = name.toString().toLower();
            auto it = index.constFind(key);
            if (it != index.constEnd()) {
                current = &file.m_sections[*it];
            } else {
                index.insert(key, file.m_sections.size());
                file.m_sections.append(Section{name.toString(), {}});
                current = &file.m_sections.last();
            }
            continue;
        }
        if (!current)
            continue; // lines before the first section belong to none
        Key k;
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
    FileStamp stamp;
    if (path.isEmpty() || !stampOf(path, stamp))
        return emptyFile();
    {
        QMutexLocker lock(&cacheLock);
        auto it = cache().constFind(path);
        if (it != cache().constEnd() && it->stamp == stamp)
            return it->file;
    }
    TyaDecodedText decoded;
    if (!yReadTextFile(path, decoded))
        return emptyFile();
    auto parsed = std::make_shared<const TyaIniFile>(fromText(decoded.text));
    QMutexLocker lock(&cacheLock);
    if (cache().size() > 512)
        cache().clear();
    cache().insert(path, CacheEntry{stamp, parsed});
    return parsed;
}

void TyaIniFile::clearCache()
{
    QMutexLocker lock(&cacheLock);
    cache().clear();
}

const TyaIniFile::Section *TyaIniFile::findSection(QStringView section) const
{
    const QStringView wanted = trimmedView(section);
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
    if (!k)
        return def;
    QString v = unquoteValue(k->value);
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
    return parseInteger(unquoteValue(k->value), v) ? v : def;
}

int TyaIniFile::readInteger(QStringView section, QStringView key, int def) const
{
    const qint64 v = readInt64(section, key, def);
    if (v < qint64(INT32_MIN) || v > qint64(INT32_MAX))
        return def;
    return int(v);
}

bool TyaIniFile::readBool(QStringView section, QStringView key, bool def) const
{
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

// ---------------------------------------------------------------- writing

namespace {

struct EditableFile {
    QStringList lines;
    QString lineEnd = QStringLiteral("\n");
    TyaTextEncoding encoding = TyaTextEncoding::Utf8;
    bool endsWithLineEnd = true;
};

bool loadEditable(const QString &path, EditableFile &f)
{
    if (!QFile::exists(path))
        return true;
    TyaDecodedText decoded;
    if (!yReadTextFile(path, decoded))
        return false;
    f.encoding = decoded.encoding;
    const QString &t = decoded.text;
    if (t.contains(QLatin1String("\r\n")))
        f.lineEnd = QStringLiteral("\r\n");
    f.endsWithLineEnd = t.isEmpty() || t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r'));
    f.lines = ySplitLines(t);
    return true;
}

bool saveEditable(const QString &path, const EditableFile &f)
{
    QString text = f.lines.join(f.lineEnd);
    if (!f.lines.isEmpty())
        text += f.lineEnd;
    const bool ok = yWriteTextFile(path, text, f.encoding);
    QMutexLocker lock(&cacheLock);
    cache().remove(path);
    return ok;
}

// Line ranges of the first section with this name: header line and one past
// its last line. Answers false when there is none.
bool locateSection(const QStringList &lines, const QString &section, qsizetype &header, qsizetype &end)
{
    const QStringView wanted = trimmedView(section);
    header = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView name;
        if (!sectionHeader(trimmedView(lines[i]), name))
            continue;
        if (header >= 0) {
            end = i;
            return true;
        }
        if (sameName(name, wanted))
            header = i;
    }
    end = lines.size();
    return header >= 0;
}

qsizetype locateKey(const QStringList &lines, qsizetype from, qsizetype to, const QString &key)
{
    const QStringView wanted = trimmedView(key);
    for (qsizetype i = from; i < to; ++i) {
        const QStringView line = trimmedView(lines[i]);
        if (line.isEmpty() || line[0] == QLatin1Char(';'))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QStringView name = eq < 0 ? line : trimmedView(line.first(eq));
        if (sameName(name, wanted))
            return i;
    }
    return -1;
}

// A line break would end the value and start lines of its own (a file
// name holding "\n[Default]\nKey=1" would set other keys).
QString oneLine(const QString &value)
{
    if (!value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
        return value;
    QString line = value;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

// Applies one key edit to the lines in memory; value == nullptr deletes the key.
void applyEdit(EditableFile &f, const QString &section, const QString &key, const QString *value)
{
    qsizetype header, end;
    const bool found = locateSection(f.lines, section, header, end);
    if (!value) {
        if (!found)
            return;
        const qsizetype at = locateKey(f.lines, header + 1, end, key);
        if (at >= 0)
            f.lines.removeAt(at);
        return;
    }
    const QString text = oneLine(*value);
    if (!found) {
        if (!f.lines.isEmpty() && !trimmedView(f.lines.last()).isEmpty())
            f.lines.append(QString());
        f.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        f.lines.append(key + QLatin1Char('=') + text);
        return;
    }
    const qsizetype at = locateKey(f.lines, header + 1, end, key);
    if (at >= 0) {
        // Keep the key's own spelling.
        const QString line = trimmedView(f.lines[at]).toString();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? line : trimmedView(QStringView(line).first(eq)).toString();
        f.lines[at] = name + QLatin1Char('=') + text;
    } else {
        qsizetype insertAt = end;
        while (insertAt > header + 1 && trimmedView(f.lines[insertAt - 1]).isEmpty())
            --insertAt;
        f.lines.insert(insertAt, key + QLatin1Char('=') + text);
    }
}

bool editKey(const QString &path, const QString &section, const QString &key, const QString *value)
{
    QMutexLocker lock(&writeLock());
    EditableFile f;
    if (!loadEditable(path, f))
        return false;
    const QStringList before = f.lines;
    applyEdit(f, section, key, value);
    return f.lines == before || saveEditable(path, f);
}

} // namespace

bool yWriteIniString(const QString &path, const QString &section, const QString &key, const QString &value)
{
    return editKey(path, section, key, &value);
}

bool yWriteIniValues(const QString &path, const QList<TyaIniValue> &values)
{
    QMutexLocker lock(&writeLock());
    EditableFile f;
    if (!loadEditable(path, f))
        return false;
    const QStringList before = f.lines;
    for (const TyaIniValue &v : values)
        applyEdit(f, v.section, v.key, &v.value);
    return f.lines == before || saveEditable(path, f);
}

bool yWriteIniInteger(const QString &path, const QString &section, const QString &key, qint64 value)
{
    const QString text = QString::number(value);
    return editKey(path, section, key, &text);
}

bool yWriteIniBool(const QString &path, const QString &section, const QString &key, bool value)
{
    const QString text = value ? QStringLiteral("1") : QStringLiteral("0");
    return editKey(path, section, key, &text);
}

bool yDeleteIniKey(const QString &path, const QString &section, const QString &key)
{
    return editKey(path, section, key, nullptr);
}

bool yEraseIniSection(const QString &path, const QString &section)
{
    QMutexLocker lock(&writeLock());
    EditableFile f;
    if (!loadEditable(path, f))
        return false;
    qsizetype header, end;
    if (!locateSection(f.lines, section, header, end))
        return true;
    f.lines.remove(header, end - header);
    return saveEditable(path, f);
}
