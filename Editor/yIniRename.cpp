/*
 * Two renames share one line walker: it loads the whole text, offers line after line with its
 * section to an edit function, and at the first line accepted splices in the new text and saves.
 * Replacing only that span leaves the other lines and their breaks untouched. A file without a
 * match is not written.
 */
#include "Editor/yIniRename.h"

#include "shared/TyaIniFile.h"
#include "shared/yTextCodec.h"

#include <functional>

namespace {

// Section name of a "[name]" line, or nothing.
bool sectionOf(QStringView line, QString &name)
{
    const QStringView t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    // "[ Main ] x" gives "Main": blanks inside the brackets are dropped and text after the first
    // "]" is ignored.
    name = t.mid(1, close - 1).trimmed().toString();
    return true;
}

// Calls edit for every line (without its break) until it answers true;
// writes the file when one did.
bool editLines(const QString &path, const std::function<bool(QString &line, const QString &section)> &edit)
{
    TyaDecodedText file;
    if (!yReadTextFile(path, file))
        return false;
    QString &text = file.text;
    QString section;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        QString line = text.mid(start, end - start);
        QString name;
        const bool header = sectionOf(line, name);
        // A header line is offered with an empty section, so the key rename does not take it for a
        // line of the section above.
        if (edit(line, header ? QString() : section)) {
            text.replace(start, end - start, line);
            TyaIniFile::clearCache();
            return yWriteTextFile(path, text, file.encoding);
        }
        if (header)
            section = name;
        if (end >= text.size())
            break;
        start = end + 1;
        // CR LF counts as one break: after "a=1" the CR is at 3, so the next line starts at 5.
        if (text[end] == QLatin1Char('\r') && start < text.size() && text[start] == QLatin1Char('\n'))
            ++start;
    }
    return false;
}

} // namespace

bool yRenameIniKey(const QString &path, const QString &section, const QString &oldKey, const QString &newKey)
{
    return editLines(path, [&](QString &line, const QString &current) {
        if (current.compare(section, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || line.left(equals).trimmed().compare(oldKey, Qt::CaseInsensitive) != 0)
            return false;
        qsizetype indent = 0;
        while (indent < equals && line[indent].isSpace())
            ++indent;
        // "  Old = 5" has an indent of 2 and its "=" at 6, and becomes "  New= 5"; the value stays
        // as it stood.
        line = line.left(indent) + newKey + line.mid(equals);
        return true;
    });
}

bool yRenameIniSection(const QString &path, const QString &oldName, const QString &newName)
{
    return editLines(path, [&](QString &line, const QString &current) {
        QString name;
        if (!current.isEmpty() || !sectionOf(line, name) || name.compare(oldName, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype open = line.indexOf(QLatin1Char('['));
        const qsizetype close = line.indexOf(QLatin1Char(']'));
        line = line.left(open + 1) + newName + line.mid(close);
        return true;
    });
}
