// Arbitrary ".tdi" index files: every line parsed, the file loaded, saved
// and loaded again with the same ranges; the covered bytes never exceed the
// sum of the ranges.
#include "core/download/TyaDownloadFileIndexList.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // One folder serves the whole process; each input overwrites the same file.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.tdi"));
    {
        // The inner scope closes the file, which flushes it before LoadFromFile reads the path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        TyaDownloadFileIndex range;
        (void)TyaDownloadFileIndexList::ParseLine(line, range);
    }

    TyaDownloadFileIndexList list;
    if (!list.LoadFromFile(path))
        return 0;
    // Floating point, because adding many large 64-bit totals could overflow a signed integer,
    // which is undefined behaviour.
    long double sum = 0;
    for (int i = 0; i < list.Count(); ++i)
        sum += list.Item(i).Total();
    // Overlapping ranges may make the sum larger than the covered bytes, never smaller.
    const qint64 covered = list.CoveredBytes();
    if (covered < 0 || covered > sum)
        abort();

    if (!list.SaveToFile(path))
        return 0;
    TyaDownloadFileIndexList again;
    if (!again.LoadFromFile(path) || again.Count() != list.Count())
        abort();
    // Compared index by index before Sort, so a save that changed the order would fail as well.
    for (int i = 0; i < list.Count(); ++i)
        if (again.Item(i).StartPos != list.Item(i).StartPos || again.Item(i).EndPos != list.Item(i).EndPos)
            abort();
    // Coverage must not depend on the order of the ranges.
    list.Sort();
    if (list.CoveredBytes() != covered)
        abort();
    return 0;
}
