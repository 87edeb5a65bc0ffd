// Arbitrary INI text: parsing, every read, and a single-key write that must
// keep every other section's first values and make the new value readable.
#include "FuzzInput.h"
#include "shared/TyaIniFile.h"
#include "shared/yTrimText.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QStringList parts = fuzzTexts(data, size, 2);
    const TyaIniFile ini = TyaIniFile::fromText(parts[0]);
    for (const QString &section : ini.sectionNames()) {
        (void)ini.sectionValues(section);
        (void)ini.sectionLines(section);
        for (const QString &key : ini.keyNames(section)) {
            (void)ini.readString(section, key);
            (void)ini.readInteger(section, key, 7);
            (void)ini.readInt64(section, key, 7);
            (void)ini.readBool(section, key, false);
        }
    }

    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(parts[0].toUtf8());
    file.close();
    TyaIniFile::clearCache();
    const auto before = TyaIniFile::open(path);

    // A value has no quotes of its own (one enclosing pair is dropped on
    // reading), and is cut after whole characters: half of a surrogate pair
    // is no text a file can hold.
    QString value = parts[1].simplified();
    qsizetype keep = qMin<qsizetype>(value.size(), 100);
    if (keep > 0 && keep < value.size() && value.at(keep - 1).isHighSurrogate())
        --keep;
    value = value.left(keep).remove(QLatin1Char('"')).remove(QLatin1Char('\''));
    if (!yWriteIniString(path, QStringLiteral("FuzzSection"), QStringLiteral("FuzzKey"), value))
        return 0;
    TyaIniFile::clearCache();
    const auto after = TyaIniFile::open(path);
    if (!before->sectionExists(u"FuzzSection")
        && after->readString(u"FuzzSection", u"FuzzKey") != yTrimText(value))
        abort();
    for (const QString &section : before->sectionNames()) {
        if (section.compare(QLatin1String("FuzzSection"), Qt::CaseInsensitive) == 0)
            continue;
        for (const QString &key : before->keyNames(section))
            if (before->readString(section, key) != after->readString(section, key))
                abort();
    }
    return 0;
}
