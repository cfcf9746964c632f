// Work off the main loop: a few named threads take jobs from one queue in the order posted, and
// what they made is handed back on the main loop.
//
// A job's `done` runs on a later turn of the main loop (handOver calls) than the one it was
// posted in, however fast the job finishes, so that a headless run, which waits for every job
// between frames (waitForAll), sees each result on a fixed frame. Jobs handed over together
// are handed over in the order they were posted.
//
// Threads are started by the constructor (one made while another thread loads a library waits
// for the whole load, so they are made up front and wait for work) and joined by the
// destructor, which drops the jobs still queued and raises the cancel flag of those running.
// Where no thread can be started, work runs at once on the posting thread.
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace eng {

class Jobs {
  public:
    /// Off the main loop. `cancelled` rises when the job is cancelled or the facility ends: a
    /// long job looks at it between steps and gives up. Its captures are destroyed there too.
    using Work = std::function<void(const std::atomic<bool>& cancelled)>;
    /// On the main loop, from handOver, unless the job was cancelled. Its captures are destroyed
    /// on the thread that hands over, cancels or destroys the facility, never on a worker.
    using Done = std::function<void()>;

    /// `threads` threads named `name` ("sv-http"), or `name-1` to `name-N` when there are
    /// several; a name is cut to the 15 bytes a thread name holds. `atThreadEnd` runs on each
    /// thread as it ends (a library's per-thread state).
    explicit Jobs(const std::string& name, int threads = 1, std::function<void()> atThreadEnd = {});
    /// Drops the queued jobs (their `done` never runs), raises the running ones' flags and
    /// joins every thread.
    ~Jobs();
    Jobs(const Jobs&) = delete;
    Jobs& operator=(const Jobs&) = delete;

    void post(Work work, Done done = {});
    /// Main loop: runs `done` of the finished jobs posted before this turn, then starts the next.
    void handOver();
    /// Blocks until every job posted so far and not cancelled has finished, or until `stop`
    /// says so (asked every few milliseconds); the next handOver hands all of them over.
    void waitForAll(const std::function<bool()>& stop = {});
    /// Drops the queued jobs and the finished ones not yet handed over; running ones see their
    /// flag raised. No `done` of any of them runs. Jobs posted afterwards run as usual.
    void cancel();
    /// Jobs posted and not yet handed over or cancelled.
    size_t pending() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Names the calling thread (cut to 15 bytes), as `top -H`, debuggers and /proc show it.
void nameThisThread(const std::string& name);

} // namespace eng
