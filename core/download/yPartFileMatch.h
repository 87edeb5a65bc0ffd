#pragma once
// Whether the part file left under the name a download would take (by an
// earlier run, a killed program or another item) holds the very file that
// download fetches, so that it resumes there instead of choosing a new
// name. A pure rule: everything it looks at is passed in; looking at the
// disk is the caller's.

#include "core/download/yPartFileTag.h"

#include <QString>

enum TyaPartFileMatch {
    ypmNone,      // nothing is left under the name
    ypmResume,    // the same file: the download goes on in its part file
    ypmSetAside,  // another version, or leftovers that cannot be resumed:
                  // they go, and the download starts clean under the name
    ypmTaken      // another download's (running, or for another address):
                  // left alone, the name is not free
};

// What lies under the name.
struct TyaLeftPartFile {
    bool PartFile = false;       // "<name>.tdc", a plain file
    qint64 PartSize = -1;
    bool IndexFile = false;      // "<name>.tdi"
    bool ValidatorFile = false;  // "<name>.tdv"
    TyaPartFileValidator Stored; // what "<name>.tdv" says
    bool Held = false;           // a running download holds the part file
};

// The file the download is about to fetch.
struct TyaRemoteFile {
    QString Url;              // as the validator stores it
    qint64 Size = -1;         // from the server; -1: unknown
    QString ETag;
    double LastModified = 0;  // local OLE date-time; 0: none
    bool Reset = false;       // the download is to start from zero
};

TyaPartFileMatch yMatchPartFile(const TyaLeftPartFile &left, const TyaRemoteFile &remote);
