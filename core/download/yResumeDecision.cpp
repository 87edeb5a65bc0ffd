/*
 * Compares what an earlier run stored with the server's answer, and from that decides first
 * whether to discard, then whether to resume. A value missing on either side proves no difference.
 */
#include "core/download/yResumeDecision.h"

#include "core/net/yEntityValidator.h"

#include <cmath>

TyaResumeDecision yDecideResume(const TyaResumeInputs &in)
{
    bool sameFile = true;
    if (in.StoredSize > 0 && in.ServerSize > 0 && in.StoredSize != in.ServerSize)
        sameFile = false;
    // OLE times count days, so 86400 turns the gap into seconds: half a second still passes as the
    // same file.
    if (in.StoredTime != 0 && in.ServerTime != 0 && std::fabs(in.StoredTime - in.ServerTime) * 86400.0 >= 1.0)
        sameFile = false;
    // Another ETag is another version, whatever its size and date.
    if (in.OwnFile && !in.ServerTag.isEmpty() && !in.StoredTag.isEmpty()
        && !yEntityTagsMatchWeakly(in.StoredTag, in.ServerTag))
        sameFile = false;
    const bool unknownSize = in.ServerSize < 0;
    TyaResumeDecision decision;
    decision.Discard = in.OwnFile && ((in.ResetAsked && in.ResumeAsked) || !sameFile || unknownSize);
    decision.Resume = in.OwnFile && in.ResumeAsked && !unknownSize && !decision.Discard && in.PartFilePresent
                      && in.PartFileSize == in.ServerSize;
    return decision;
}
