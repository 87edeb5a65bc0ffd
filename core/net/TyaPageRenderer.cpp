#include "core/net/TyaPageRenderer.h"

#include "core/base/TyaSyncHandOver.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Shared by the waiting worker and the renderer's callback: whichever goes
// last frees it.
struct Outcome {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    TyaRenderResult result;
};

} // namespace

TyaRenderResult yRenderPage(TyaPageRenderer &renderer, TyaSyncHandOver &handOver, const TyaRenderRequest &request)
{
    auto outcome = std::make_shared<Outcome>();
    TyaRenderRequest wanted = request;
    wanted.GivenUp = std::make_shared<std::atomic<bool>>(false);
    const bool started = handOver.Run([&renderer, &wanted, outcome] {
        renderer.Start(wanted, [outcome](const TyaRenderResult &result) {
            std::lock_guard<std::mutex> lock(outcome->lock);
            outcome->result = result;
            outcome->done = true;
            outcome->changed.notify_all();
        });
    });
    TyaRenderResult stopped;
    stopped.Error = QStringLiteral("The run was stopped");
    if (!started)
        return stopped;
    std::unique_lock<std::mutex> lock(outcome->lock);
    // The hand-over has no signal of its own for being abandoned: look at it
    // a few times a second so a stop ends the wait promptly.
    while (!outcome->done) {
        if (handOver.Abandoned()) {
            *wanted.GivenUp = true;
            return stopped;
        }
        outcome->changed.wait_for(lock, std::chrono::milliseconds(100));
    }
    return outcome->result;
}
