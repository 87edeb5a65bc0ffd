#pragma once
// The binary project (".trw"): fixed-size records, 32-bit little-endian
// integers, 8-byte doubles, texts in zero-filled fields of fixed width.
// Version 2.0 is written; version 1.0 files (narrower texts and records)
// are read too.
//
// Texts are written as UTF-8 cut at a character boundary to leave room for
// the ending zero; on reading a field that is not valid UTF-8 is taken in
// the legacy code page (files of the original program).

#include <QByteArray>

class TyaFileController;
struct TyaProjectSnapshot;

namespace TyaProjectStream {

constexpr qint32 kMagic = 0x7981;
constexpr int kHeaderSize = 28;
constexpr int kOptionsSize = 1389;
constexpr int kGroupSize = 136;

// Widths and record sizes of one file version.
struct TyaLayout {
    int ListText;       // a line of the three lists
    int DownloadRecord;
    int StepKey;
    int StepText;       // Text of a step item
    int StepItemRecord;
};
constexpr TyaLayout kLayout2{513, 1321, 513, 513, 777};
constexpr TyaLayout kLayout1{256, 808, 256, 128, 392};

// False, with nothing of the project changed, when the bytes are not a whole
// project: a wrong signature, a count or record that does not fit the bytes
// that remain, or bytes after the last block. An empty file reads as nothing.
bool Read(TyaFileController &project, const QByteArray &bytes);
// The test Read makes first (not empty, the whole layout fits exactly).
bool WellFormed(const QByteArray &bytes);
// Any thread: the snapshot is all it reads.
QByteArray Write(const TyaProjectSnapshot &project);

} // namespace TyaProjectStream
