// Pictures decoded ahead on worker threads, for the screen that comes next.
#pragma once
#include "core/Jobs.h"
#include "eng/Image.h"
#include "eng/Ref.h"
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace eng {

/// Whether this platform decodes pictures ahead on threads; a page has none and decodes them
/// on its frames instead. Each platform's own file answers.
bool platformDecodesAhead();

/// Decodes files on a few worker threads ("sv-decode-N"); the main thread alone makes textures
/// of them.
/// Pictures waiting to become textures, and those being decoded, are bounded by a byte budget
/// (a single picture larger than the budget still goes, alone), so a batch never holds much
/// more than its largest picture twice over. Pictures are handed over in the order they were
/// asked for, so a run that waits for each one sees the same textures on the same frames. A
/// picture counts against the budget until its texture exists, so a picture, its texture and
/// the next big picture are not all held at once; and nothing new starts while held (a screen
/// fading out still has its own). Every call is the main thread's.
class DecodingPool {
  public:
    static constexpr size_t kBudgetBytes = 6u << 20;
    /// Starts the workers; they wait idle for work.
    DecodingPool();
    /// Waits only for the pictures being decoded now; those queued are dropped.
    ~DecodingPool();
    DecodingPool(const DecodingPool&) = delete;
    DecodingPool& operator=(const DecodingPool&) = delete;

    /// Queues a file (`path` its full path) to be decoded when its turn in the budget comes.
    void add(const std::string& file, const std::string& path);
    /// True while the file is queued, being decoded or decoded and not yet taken.
    bool has(const std::string& file) const { return asked_.count(file) != 0; }
    bool empty() const { return asked_.empty(); }
    /// The file's picture once decoded, waiting for it (it then goes first, over the budget);
    /// null when it did not decode. Call made() once it is a texture.
    RefPtr<Image> take(const std::string& file);
    /// The oldest asked picture: waited for when `wait`, else only if it is already decoded.
    /// An empty name when there is none to take.
    std::pair<std::string, RefPtr<Image>> takeOldest(bool wait);
    /// The picture last taken is a texture now (or never will be): it leaves the budget.
    void made();
    /// While held, nothing new starts but a picture the main thread waits for.
    void hold(bool on);
    /// Bytes the budget counts now: pictures given their place and not yet textures.
    size_t budgetedBytes();

  private:
    struct Job {
        std::string file, path;
        size_t bytes = 0;       // decoded size from the file's header; 0 if unknown
        bool reserved = false;  // counted in the budget and posted to the workers
        bool finished = false;  // decoded, or failed to
        Image* image = nullptr; // once finished; null when it did not decode
    };
    static int workerCount();
    static size_t headerBytes(const std::string& path);
    Job* nextToReserve();
    void feed();
    void decode(const std::string& file, const std::string& path);
    RefPtr<Image> pop(std::unique_lock<std::mutex>& lock, std::deque<Job>::iterator it);

    std::mutex mutex_;
    std::condition_variable changed_; // a picture is decoded
    // In the order asked; finished ones until taken. Only the main thread adds or removes jobs,
    // so its own pointers into it stay valid while it alone runs.
    std::deque<Job> jobs_;
    size_t heldBytes_ = 0;   // reserved and not yet a texture
    size_t handedBytes_ = 0; // the one taken, until it is a texture
    bool held_ = false;
    std::string urgent_;          // the main thread waits for this one
    std::set<std::string> asked_; // main thread only
    // Ends before the jobs it writes into go.
    std::unique_ptr<Jobs> workers_;
};

} // namespace eng
