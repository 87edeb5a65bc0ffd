#pragma once
// Telling whether a remote file is still the version whose bytes are
// stored: the validator a ranged request sends in If-Range (so a changed
// file answers whole instead of with bytes of another version), and how an
// answer's own validator compares with it.

#include <QString>
#include <QStringList>

enum TyaValidatorMatch {
    yvmSame,     // the answer is the version asked for
    yvmChanged,  // it is another version
    yvmUnknown   // the answer gives nothing to compare with
};

// What If-Range may carry for the file these headers describe: a strong
// ETag, else a Last-Modified date that is strong (at least 60 s before the
// answer's Date); empty when there is none (no If-Range is sent then).
QString yIfRangeValidator(const QStringList &rawHeaders);

// An answer's headers against the validator its request carried.
TyaValidatorMatch yCompareValidator(const QString &validator, const QStringList &answerHeaders);

// Two ETags (either may be weak) name the same version by the weak
// comparison: the same opaque tag. Empty tags never match.
bool yEntityTagsMatchWeakly(const QString &a, const QString &b);
