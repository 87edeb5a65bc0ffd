#pragma once
// The one seam of the page fetch for recording and replay: while a run
// records, every page request and response goes to its archive writer;
// while it replays, every page is answered from its archive and none goes
// to the network. Set by the run that owns the writer or archive, before
// its parser threads start and cleared after they end (TyaPageTapScope);
// read by the fetches on any thread.

class TyaWarcWriter;
class TyaPageArchive;

namespace TyaPageTap {

TyaWarcWriter *Recorder();
const TyaPageArchive *Replay();
void SetRecorder(TyaWarcWriter *writer);
void SetReplay(const TyaPageArchive *archive);

} // namespace TyaPageTap

// Installs a recorder and/or an archive for its lifetime.
class TyaPageTapScope
{
public:
    TyaPageTapScope(TyaWarcWriter *writer, const TyaPageArchive *archive);
    ~TyaPageTapScope();
    TyaPageTapScope(const TyaPageTapScope &) = delete;
    TyaPageTapScope &operator=(const TyaPageTapScope &) = delete;
};
