#include "core/download/yPartFileMatch.h"

#include "core/net/yEntityValidator.h"

#include <cmath>

TyaPartFileMatch yMatchPartFile(const TyaLeftPartFile &left, const TyaRemoteFile &remote)
{
    if (!left.PartFile && !left.IndexFile && !left.ValidatorFile)
        return ypmNone;
    // Never another download's bytes: one that runs, or one of another
    // address that chose the same name (same size and dates prove nothing
    // across addresses).
    if (left.Held)
        return ypmTaken;
    if (!left.Stored.Url.isEmpty() && left.Stored.Url != remote.Url)
        return ypmTaken;
    if (remote.Reset)
        return ypmSetAside;
    // Without its index nothing in a part file counts as stored (a file
    // that came whole is written without one); an index or a validator
    // alone describes bytes that are gone.
    if (!left.PartFile || !left.IndexFile)
        return ypmSetAside;
    // The part file is made at the file's full size.
    if (remote.Size <= 0 || left.PartSize != remote.Size)
        return ypmSetAside;
    if (left.Stored.Size >= 0 && left.Stored.Size != remote.Size)
        return ypmSetAside;
    if (!left.Stored.ETag.isEmpty() && !remote.ETag.isEmpty() && !yEntityTagsMatchWeakly(left.Stored.ETag, remote.ETag))
        return ypmSetAside;
    if (left.Stored.LastModified != 0 && remote.LastModified != 0
        && std::fabs(left.Stored.LastModified - remote.LastModified) * 86400.0 >= 1.0)
        return ypmSetAside;
    return ypmResume;
}
