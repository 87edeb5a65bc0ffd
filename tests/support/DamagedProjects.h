#pragma once
// Damaged copies of a whole binary project (version 2.0 layout): cuts at
// 10 % ... 90 % of its length, bit flips in each of its counts, and each
// count set to 2147483647 and to -1. Every one must be refused by the
// reader and left on disk as it is.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

namespace damaged {

struct DamagedProject {
    QString name;
    QByteArray bytes;
};

// Where the counts of a version-2.0 file lie: the three lists, the
// categories, the downloads, the step blocks and each block's items.
inline QList<qsizetype> countOffsets(const QByteArray &file)
{
    QList<qsizetype> offsets;
    qsizetype at = 28 + 1389;
    const auto count = [&] { return qFromLittleEndian<qint32>(file.constData() + at); };
    for (const int width : {513, 513, 513, 136, 1321}) {
        offsets << at;
        at += 4 + qsizetype(count()) * width;
    }
    offsets << at;
    const qint32 steps = count();
    at += 4;
    for (qint32 i = 0; i < steps && at + 513 + 4 <= file.size(); ++i) {
        at += 513;
        offsets << at;
        at += 4 + qsizetype(count()) * 777;
    }
    return offsets;
}

inline QList<DamagedProject> damagedProjects(const QByteArray &valid)
{
    QList<DamagedProject> cases;
    for (int percent = 10; percent <= 90; percent += 10)
        cases.append({QStringLiteral("cut at %1 %").arg(percent), valid.left(valid.size() * percent / 100)});
    const QList<qsizetype> counts = countOffsets(valid);
    for (int c = 0; c < counts.size(); ++c) {
        const qsizetype at = counts[c];
        for (const int bit : {0, 3, 12, 31}) {
            QByteArray flipped = valid;
            flipped[at + bit / 8] = char(flipped[at + bit / 8] ^ (1 << (bit % 8)));
            cases.append({QStringLiteral("count %1: bit %2 flipped").arg(c).arg(bit), flipped});
        }
        for (const qint32 huge : {2147483647, -1}) {
            QByteArray changed = valid;
            qToLittleEndian(huge, changed.data() + at);
            cases.append({QStringLiteral("count %1 = %2").arg(c).arg(huge), changed});
        }
    }
    return cases;
}

} // namespace damaged
