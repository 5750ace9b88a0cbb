// Calls into a peer that may stop answering (a daemon stopped, or one that
// accepts and never replies) run on a thread of their own, one after another,
// and the program's thread waits for each only a bounded time. A call that
// overstays is left to finish on that thread; whoever made it treats the peer
// as gone and retires the thread, which then ends by itself once the call
// returns.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace speech {

class PeerCalls {
  public:
    PeerCalls();
    ~PeerCalls();  // retires the thread with nothing more to run
    PeerCalls(const PeerCalls&) = delete;
    PeerCalls& operator=(const PeerCalls&) = delete;

    // Queues `call`; its ticket tells when it has run.
    uint64_t post(std::function<void()> call);
    bool hasRun(uint64_t ticket) const;
    // Waits up to `limit` for the call of `ticket`; true when it has run.
    bool waitFor(uint64_t ticket, std::chrono::milliseconds limit);
    bool run(std::function<void()> call, std::chrono::milliseconds limit) {
        return waitFor(post(std::move(call)), limit);
    }
    // `last` runs after every queued call, then the thread ends. Waits up to
    // `limit` for that; a thread still busy then is left to end by itself.
    void retire(std::function<void()> last, std::chrono::milliseconds limit);

    struct Shared;  // the queue, shared with the thread

  private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace speech
