#pragma once
// Whether a new run of a download goes on with the part file it finds or
// starts the file again: the one rule, a pure function of what is on disk
// and what the server's answer says, asked by the transfer client when the
// head answer is in.
#include <QString>

struct TyaResumeInputs {
    bool OwnFile = true;            // the name lies inside the output folder
    bool ResumeAsked = false;       // the item's Resume mark
    bool ResetAsked = false;        // the item's Reset mark
    bool PartFilePresent = false;   // a regular file "<name>.tdc"
    qint64 PartFileSize = -1;
    bool IndexPresent = false;      // "<name>.tdi" (none: nothing counts as stored)
    qint64 StoredSize = 0;          // the item's file size from the earlier run (0: none)
    double StoredTime = 0;          // its file time (OLE, 0: none)
    QString StoredTag;              // the ETag kept beside the part file ("": none)
    qint64 ServerSize = -1;         // the answer's size (-1: unknown)
    double ServerTime = 0;          // the answer's Last-Modified (0: none)
    QString ServerTag;              // the answer's ETag ("": none)
    bool ServerAcceptsRanges = false;
};

struct TyaResumeDecision {
    bool Discard = false;  // the part file, its index and its tag go
    bool Resume = false;   // the stored ranges of the part file are kept
};

// Discard: a reset with resume asked, an unknown size, or another version
// (another size, a file time a second or more apart, or an ETag that does
// not match the stored one weakly); only for a file of our own folder.
// Resume: our own file, resume asked, a known size, a part file present of
// exactly that size, and nothing discarded. A part file without index is
// resumed with no range stored (its bytes are fetched again in place);
// whether the server takes ranges only decides how the gaps are fetched.
TyaResumeDecision yDecideResume(const TyaResumeInputs &in);
