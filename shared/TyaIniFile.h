#pragma once
// INI files with the conventions of the Windows profile functions, which the
// settings, rule packages and language files of the system were written for:
//  - section and key names compare without regard to case;
//  - values are trimmed, and a value wholly enclosed in one pair of double or
//    single quotes loses them;
//  - the first of duplicate keys (and of duplicate sections) wins;
//  - values are read up to 2047 characters;
//  - integers are decimal or hexadecimal with the prefix "0x" ("$" too);
//    a missing key or a value that is no integer gives the default;
//  - Booleans are integers, non-zero is true;
//  - lines starting with ";" are comments.
// Writing is TyaIniWriter's (it keeps every other line of the file).
//
// Reading goes through a process-wide cache of parsed files keyed by path,
// modification time, size and inode, so reading keys per page is cheap and a
// changed file is seen at once.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

class TyaIniFile
{
public:
    static constexpr int kMaxValueLength = 2047;

    struct Key {
        QString name;   // trimmed text before the first "="
        QString value;  // trimmed text after it, quotes kept
        bool hasEquals = true;
    };
    struct Section {
        QString name;
        QList<Key> keys; // file order; comments and blank lines left out
    };

    // The parsed content of a file; a missing or unreadable file gives an
    // empty object whose exists() is false. Never null.
    static std::shared_ptr<const TyaIniFile> open(const QString &path);
    // Like open, but a file compared with the disk less than maxAgeMs ago
    // is taken as it was (for files read at every request). Writes through
    // TyaIniWriter, forget and clearCache are still seen at once.
    static std::shared_ptr<const TyaIniFile> openRecent(const QString &path, int maxAgeMs);
    static TyaIniFile fromText(const QString &text);

    // Drops every cached parse (tests, or after writing behind our back).
    static void clearCache();
    // While a run reads its rule files page after page: a file's stamp is
    // compared with the disk at most once per interval (0, the default:
    // every time), so a change is seen within the interval. Files written
    // through TyaIniWriter are seen at once.
    static void setRecheckInterval(int ms);

    bool exists() const { return m_exists; }

    QString readString(QStringView section, QStringView key, const QString &def = QString()) const;
    int readInteger(QStringView section, QStringView key, int def) const;
    qint64 readInt64(QStringView section, QStringView key, qint64 def) const;
    bool readBool(QStringView section, QStringView key, bool def) const;

    bool sectionExists(QStringView section) const;
    bool valueExists(QStringView section, QStringView key) const;

    // Section names in file order (each once).
    QStringList sectionNames() const;
    // Key names of a section in file order (duplicates included).
    QStringList keyNames(QStringView section) const;
    // The section as "key=value" lines the way a Delphi program reads it with
    // ReadSectionValues: every key in file order with the value readString
    // answers for it (trimmed, unquoted, first duplicate's value).
    QStringList sectionValues(QStringView section) const;
    // The section's lines as they stand: "key=value" with key and value
    // trimmed, quotes kept, duplicates with their own values; a line without
    // "=" is given as it stands.
    QStringList sectionLines(QStringView section) const;

    const Section *findSection(QStringView section) const;
    const QList<Section> &sections() const { return m_sections; }

    // Drops the cached parse of one file (the writer, after it wrote it).
    static void forget(const QString &path);

    // Text helpers shared with other readers of the same conventions.
    static QString unquoteValue(const QString &trimmedValue);
    // "[name]" (trimmed line) -> name; the name runs to the last "]".
    static bool parseSectionHeader(QStringView line, QStringView &name);
    static bool parseInteger(QStringView text, qint64 &out);

private:
    static std::shared_ptr<const TyaIniFile> openChecked(const QString &path, int recheckMs);
    const Key *findKey(QStringView section, QStringView key) const;

    QList<Section> m_sections;
    QHash<QString, qsizetype> m_index; // case-folded section name -> position
    bool m_exists = false;
};

// The writer (line-keeping single-key writes) is TyaIniWriter; included
// here for the many files that read and write the same INI file.
#include "shared/TyaIniWriter.h"
