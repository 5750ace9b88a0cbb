/*
 * One worker thread runs queued closures in posting order, and callers follow it through two
 * counters under one mutex. A ticket is the number of posts so far, so a call has run once done
 * reaches it. The single condition variable carries news both ways, so notifications wake all
 * waiters.
 */
#include "speech/peer_calls.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace speech {

// Held by the thread as well, so a thread left busy outlives its owner safely.
struct PeerCalls::Shared {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> queue;
    uint64_t posted = 0, done = 0;
    bool retiring = false, ended = false;
    std::thread thread;
};

namespace {

void serve(const std::shared_ptr<PeerCalls::Shared>& s) {
    std::unique_lock<std::mutex> guard(s->lock);
    for (;;) {
        s->changed.wait(guard, [&] { return !s->queue.empty() || s->retiring; });
        // An empty queue here means retiring is set, so calls already queued run before the thread
        // ends.
        if (s->queue.empty()) break;
        std::function<void()> call = std::move(s->queue.front());
        s->queue.pop_front();
        // Unlocked during the call, so that others can post, or give up waiting, while it hangs.
        guard.unlock();
        call();
        guard.lock();
        ++s->done;
        s->changed.notify_all();
    }
    s->ended = true;
    s->changed.notify_all();
}

}  // namespace

PeerCalls::PeerCalls() : shared_(std::make_shared<Shared>()) {
    // std::thread keeps its own copy of the pointer, so serve's reference stays valid after this
    // object is gone.
    shared_->thread = std::thread(serve, shared_);
}

PeerCalls::~PeerCalls() {
    retire(nullptr, std::chrono::milliseconds(0));
}

uint64_t PeerCalls::post(std::function<void()> call) {
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->queue.push_back(std::move(call));
    shared_->changed.notify_all();
    return ++shared_->posted;
}

bool PeerCalls::hasRun(uint64_t ticket) const {
    std::lock_guard<std::mutex> guard(shared_->lock);
    return shared_->done >= ticket;
}

bool PeerCalls::waitFor(uint64_t ticket, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(shared_->lock);
    return shared_->changed.wait_for(guard, limit, [&] { return shared_->done >= ticket; });
}

void PeerCalls::retire(std::function<void()> last, std::chrono::milliseconds limit) {
    Shared& s = *shared_;
    bool ended;
    {
        std::unique_lock<std::mutex> guard(s.lock);
        // Already joined or detached, as when the destructor follows an explicit retire.
        if (!s.thread.joinable()) return;
        if (last) s.queue.push_back(std::move(last));
        s.retiring = true;
        s.changed.notify_all();
        ended = s.changed.wait_for(guard, limit, [&] { return s.ended; });
    }
    // Destroying a thread that is still joinable would terminate the program, so it is either
    // joined or detached.
    if (ended)
        s.thread.join();
    else
        s.thread.detach();
}

}  // namespace speech
