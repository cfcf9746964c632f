// The job facility: named threads, results handed over on a later turn in the order posted,
// cancel, wait-for-all, and an end that leaves no thread behind.
#include "core/Jobs.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using eng::Jobs;

namespace {

// The names of this process's threads, as the system shows them.
std::vector<std::string> threadNames() {
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

size_t countNamed(const std::string& name) {
    auto names = threadNames();
    return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}

// A joined thread can stay listed for a moment while the kernel lets go of it.
template <typename Check> bool soon(Check holds) {
    for (int i = 0; i < 500 && !holds(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return holds();
}

// A job that runs until its flag rises, after saying it has started.
Jobs::Work untilCancelled(std::promise<void>& started) {
    return [&started](const std::atomic<bool>& cancelled) {
        started.set_value();
        while (!cancelled) std::this_thread::yield();
    };
}

} // namespace

TEST(Jobs, ThreadsAreNamedAfterTheirJobAndGoWithTheFacility) {
    struct Case {
        std::string name;
        int threads;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"sv-one", 1, {"sv-one"}},
        {"sv-many", 3, {"sv-many-1", "sv-many-2", "sv-many-3"}},
        // The kernel keeps 15 bytes; a longer name would be refused outright, leaving none.
        {"sv-a-very-long-name", 1, {"sv-a-very-long-"}},
    };
    for (const Case& c : cases) {
        {
            Jobs jobs(c.name, c.threads);
            // Each thread names itself as it starts: one job per thread waits for all to start.
            std::latch all(c.threads + 1);
            for (int i = 0; i < c.threads; ++i)
                jobs.post([&all](const std::atomic<bool>&) { all.arrive_and_wait(); });
            all.arrive_and_wait();
            jobs.waitForAll();
            for (const std::string& name : c.expected)
                EXPECT_EQ(countNamed(name), 1u) << c.name << ": no thread " << name;
        }
        for (const std::string& name : c.expected)
            EXPECT_TRUE(soon([&] { return countNamed(name) == 0; }))
                << c.name << ": " << name << " outlived its facility";
    }
}

TEST(Jobs, OneThreadRunsJobsInTheOrderPosted) {
    Jobs jobs("sv-order");
    std::vector<int> ran; // the worker's alone until waitForAll returns
    for (int i = 0; i < 50; ++i)
        jobs.post([&ran, i](const std::atomic<bool>&) { ran.push_back(i); });
    jobs.waitForAll();
    ASSERT_EQ(ran.size(), 50u);
    EXPECT_TRUE(std::is_sorted(ran.begin(), ran.end()));
}

// A headless frame waits for every job, and the next turn hands all of them over: the same
// results on the same frame every run.
TEST(Jobs, ResultsComeOnTheNextTurnInTheOrderPosted) {
    Jobs jobs("sv-turns", 3);
    std::vector<int> handed;
    // The first job cannot end before the others have run: handed over together, they still
    // come in the order posted.
    std::latch othersDone(2);
    jobs.post([&](const std::atomic<bool>&) { othersDone.wait(); }, [&] { handed.push_back(0); });
    for (int i = 1; i <= 2; ++i)
        jobs.post([&](const std::atomic<bool>&) { othersDone.count_down(); },
                  [&, i] { handed.push_back(i); });
    jobs.waitForAll();
    EXPECT_TRUE(handed.empty()) << "a result ran before its handover";
    jobs.handOver();
    EXPECT_EQ(handed, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(jobs.pending(), 0u);
}

// Without threads the work is done as it is posted, finished before the turn is out: its result
// still waits for the next turn.
TEST(Jobs, WorkDoneAtOnceStillWaitsForTheNextTurn) {
    Jobs jobs("sv-none", 0);
    int ran = 0, handed = 0;
    jobs.post([&](const std::atomic<bool>&) { ++ran; }, [&] { ++handed; });
    EXPECT_EQ(ran, 1);
    jobs.handOver();
    EXPECT_EQ(handed, 0) << "handed over in the turn it was posted in";
    jobs.handOver();
    EXPECT_EQ(handed, 1);
}

TEST(Jobs, CancelDropsQueuedJobsAndRaisesTheRunningOnesFlag) {
    Jobs jobs("sv-cancel");
    std::promise<void> started;
    std::atomic<int> queuedRan{0};
    int doneRan = 0;
    auto kept = std::make_shared<int>(0); // held by every `done` below
    jobs.post(untilCancelled(started), [&doneRan, kept] { ++doneRan; });
    for (int i = 0; i < 3; ++i)
        jobs.post([&](const std::atomic<bool>&) { ++queuedRan; }, [&doneRan, kept] { ++doneRan; });
    started.get_future().wait();
    EXPECT_EQ(jobs.pending(), 4u);

    jobs.cancel();
    EXPECT_EQ(jobs.pending(), 0u);
    jobs.waitForAll(); // returns at once: the cancelled job is not waited for

    // Cancelling is no end: a job posted after it runs (once the cancelled one has stopped on
    // its flag, as there is one thread) and hands over as usual.
    jobs.post([&](const std::atomic<bool>& cancelled) { queuedRan += cancelled ? 100 : 1; },
              [&] { doneRan += 10; });
    jobs.waitForAll();
    jobs.handOver();
    EXPECT_EQ(queuedRan, 1) << "a queued job ran after the cancel";
    EXPECT_EQ(doneRan, 10) << "a cancelled job's result was handed over";
    EXPECT_EQ(kept.use_count(), 1) << "the cancelled jobs' results were kept";
}

TEST(Jobs, WaitForAllGivesUpWhenAskedTo) {
    Jobs jobs("sv-stuck");
    std::promise<void> started;
    jobs.post(untilCancelled(started));
    started.get_future().wait();
    int asked = 0;
    jobs.waitForAll([&asked] { return ++asked == 3; });
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(jobs.pending(), 1u);
} // the end raises the flag of the job still running

TEST(Jobs, EndingWithJobsQueuedRunsNoneOfThemAndKeepsNoResult) {
    const size_t before = threadNames().size();
    std::atomic<int> ran{0};
    auto kept = std::make_shared<int>(0);
    std::thread::id droppedOn;
    struct NotesWhere {
        std::thread::id* where;
        ~NotesWhere() {
            if (where) *where = std::this_thread::get_id();
        }
    };
    {
        Jobs jobs("sv-end", 2);
        std::promise<void> a, b;
        jobs.post(untilCancelled(a), [kept] {});
        jobs.post(untilCancelled(b), [kept] {});
        auto note = std::make_shared<NotesWhere>(NotesWhere{&droppedOn});
        for (int i = 0; i < 5; ++i)
            jobs.post([&ran](const std::atomic<bool>&) { ++ran; }, [kept, note] {});
        note.reset();
        a.get_future().wait(), b.get_future().wait();
    }
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(kept.use_count(), 1);
    EXPECT_EQ(droppedOn, std::this_thread::get_id()) << "a result was let go of on a worker";
    EXPECT_TRUE(soon([&] { return threadNames().size() == before; }))
        << "a thread outlived its facility";
}

TEST(Jobs, ThreadEndHookRunsOnEachThread) {
    std::mutex mu;
    std::vector<std::thread::id> ended;
    {
        Jobs jobs("sv-hook", 2, [&] {
            std::lock_guard<std::mutex> lk(mu);
            ended.push_back(std::this_thread::get_id());
        });
    }
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_NE(ended[0], ended[1]);
    EXPECT_NE(ended[0], std::this_thread::get_id());
}
