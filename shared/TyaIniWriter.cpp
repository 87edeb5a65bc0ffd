/*
 * Edits INI files as lists of text lines, so lines an edit does not address are written back with
 * their text unchanged. A public call takes the process-wide lock, loads the file into an
 * EditableFile, changes its lines in memory and saves them; the save is skipped when there is
 * nothing to change. The single-key calls share editKey, while the batch call runs applyEdit once
 * per value between one load and one save. Both find their place through locateSection and
 * locateKey.
 */
#include "shared/TyaIniWriter.h"

#include "shared/TyaIniFile.h"
#include "shared/yTextCodec.h"
#include "shared/yTrimText.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {

QStringView trimmedView(QStringView s)
{
    return yTrimView(s);
}

// The size test turns down names of different length before any case folding is done.
bool sameName(QStringView a, QStringView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// Serialises read-modify-write of INI files within the process.
QMutex &writeLock()
{
    static QMutex m;
    return m;
}


struct EditableFile {
    QStringList lines;
    QString lineEnd = QStringLiteral("\n");
    TyaTextEncoding encoding = TyaTextEncoding::Utf8;
    bool endsWithLineEnd = true;
};

bool loadEditable(const QString &path, EditableFile &f)
{
    // A missing file counts as an empty one and succeeds, so that a first write can create it with
    // the defaults of EditableFile.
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
    // join puts line ends only between lines, so the last line gets its own here; a file left
    // without lines is written empty.
    if (!f.lines.isEmpty())
        text += f.lineEnd;
    const bool ok = yWriteTextFile(path, text, f.encoding);
    TyaIniFile::forget(path);
    return ok;
}

// Line ranges of the first section with this name: header line and one past
// its last line. Answers false when there is none.
bool locateSection(const QStringList &lines, const QString &section, qsizetype &header, qsizetype &end)
{
    const QStringView wanted = trimmedView(section);
    header = -1;
    // For the lines "[A]", "x=1", "[B]", "y=2", section A gives header 0 and end 2, and section B
    // gives header 2 and end 4.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView name;
        if (!TyaIniFile::parseSectionHeader(trimmedView(lines[i]), name))
            continue;
        // Tested before the name is compared, so any further header closes the range, even one
        // that repeats the wanted name.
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

// Searches from "from" up to but not including "to" and answers the first match, or -1. Blank
// lines and ";" comments never match.
qsizetype locateKey(const QStringList &lines, qsizetype from, qsizetype to, const QString &key)
{
    const QStringView wanted = trimmedView(key);
    for (qsizetype i = from; i < to; ++i) {
        const QStringView line = trimmedView(lines[i]);
        if (line.isEmpty() || line[0] == QLatin1Char(';'))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without "=" is a key name as a whole, so an edit finds it and gives it a value
        // instead of adding a second line.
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
    // Each character is replaced on its own, so a CRLF pair becomes two spaces.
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
        // The search starts behind the header line and stops at the next section, so a key of the
        // same name elsewhere is not touched. Of duplicates within the section only the first
        // goes.
        const qsizetype at = locateKey(f.lines, header + 1, end, key);
        if (at >= 0)
            f.lines.removeAt(at);
        return;
    }
    const QString text = oneLine(*value);
    if (!found) {
        // Sets the new section apart with one blank line, unless the file is empty or already ends
        // in a blank one.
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
        // Steps back over blank lines so the key joins the section's last text and the gap before
        // the next header stays. With "[A]", "x=1", "", "[B]" the end is 3 and the key goes in at
        // 2. The bound header + 1 keeps it below its own header.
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
    // The copy shares its data with f.lines until an edit changes them, so it costs little. Equal
    // lists mean success without a write: deleting a key from a missing file creates no file.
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
    // Held from load to save, so no other writer here can slip in between. QMutex is not
    // recursive: calling editKey under this lock would deadlock, which is why applyEdit is used
    // directly.
    QMutexLocker lock(&writeLock());
    EditableFile f;
    if (!loadEditable(path, f))
        return false;
    const QStringList before = f.lines;
    // Later values see the lines left by earlier ones, so a section added by the first is found by
    // the next, and the last of two values for one key wins.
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
    // Takes the header and everything before the next header, comments and blank lines included. A
    // second section of the same name stays.
    f.lines.remove(header, end - header);
    return saveEditable(path, f);
}
