// Saves through power cuts: at a random write the disk stops, keeping only what was synced (and
// sometimes a torn piece of the write in progress). After each cut the save must be whole and
// hold a value that was saved, never less than the last save that returned.
#include "DBWrapper.h"
#include "FaultVfs.h"
#include "GameTest.h"
#include "UserTable.h"
#include "VisitUtil.h"
#include "eng/Engine.h"
#include <filesystem>
#include <random>
#include <sqlite3.h>

using testing_support::FaultVfs;

namespace {

// What the save holds: nothing yet, or the row's two values.
struct State {
    bool exists = false;
    long long no = 1, visits = 0;
    bool operator==(const State&) const = default;
};

class SavePowerTest : public testing_support::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // tmpfs where there is one: thousands of synced commits on a disk take minutes.
        std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : data->path();
        char tmpl[4096];
        std::snprintf(tmpl, sizeof tmpl, "%s/skyvolt-power-XXXXXX", base.c_str());
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        DBWrapper::setSyncMode("EXTRA");
        GameTest::TearDown();
    }

    std::string dir;
    std::string dbPath() const { return dir + "/tavuro.db"; }

    /// The save as the next launch finds it, read behind the game's back with the plain file
    /// layer; false when the file is broken.
    bool inspect(State& out) const {
        out = State{};
        if (!std::filesystem::exists(dbPath())) return true;
        sqlite3* db = nullptr;
        bool whole = false;
        if (sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READWRITE, "unix") == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "pragma integrity_check", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                whole =
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
            sqlite3_finalize(st);
            st = nullptr;
            int rc = sqlite3_prepare_v2(db, "select no, visit_cnt from user_table where id = 1", -1,
                                        &st, nullptr);
            if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
                out = {true, sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)};
                whole = whole && sqlite3_column_type(st, 0) == SQLITE_INTEGER &&
                        sqlite3_column_type(st, 1) == SQLITE_INTEGER;
            } else if (rc == SQLITE_OK) {
                whole = false; // a table without its row is half a first launch
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return whole;
    }

    // Each step is one transaction of the game's; returns what it leaves behind when it completes.
    static State prepare(State s) {
        DBWrapper::getInstance()->createTable();
        return s.exists ? s : State{true, 1, 0};
    }
    static State countLaunch(State s) {
        VisitUtil::countUp(1);
        if (s.exists) ++s.visits;
        return s;
    }
    static State clearFrontier(State s) {
        UserTable* u = UserTable::create();
        if (u->getNo() <= 20) {
            u->setNo(u->getNo() + 1);
            u->save();
            if (s.exists && s.no <= 20) ++s.no;
        }
        eng::AutoreleasePool::current().clear();
        return s;
    }
    using Step = State (*)(State);
    /// A launch, sometimes followed by a cleared frontier stage.
    static std::vector<Step> play(std::mt19937& rng) {
        std::vector<Step> steps{prepare, countLaunch};
        if (rng() % 2) steps.push_back(clearFrontier);
        return steps;
    }

    struct Tally {
        int cuts = 0, torn = 0, damaged = 0, lost = 0;
    };

    /// Random play with a power cut at a random write, `rounds` times; counts what broke.
    Tally cutRandomly(int rounds, uint32_t seed, bool report) {
        std::mt19937 rng(seed);
        Tally t;
        for (int round = 0; round < rounds; ++round) {
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir);
            eng::FileUtils::getInstance().setWritablePath(dir);
            FaultVfs vfs;
            State saved;
            // Half the rounds start from progress made long before the cut.
            for (int i = std::uniform_int_distribution<int>(0, 3)(rng) * (rng() % 2); i > 0; --i)
                for (Step step : play(rng)) saved = step(saved);
            vfs.settle();

            bool tear = rng() % 2;
            vfs.cutAtWrite(std::uniform_int_distribution<long>(1, 60)(rng), tear, rng());
            State attempted = saved;
            for (int launches = 0; launches < 6 && !vfs.isCut(); ++launches)
                for (Step step : play(rng)) {
                    attempted = step(saved);
                    if (vfs.isCut()) break;
                    saved = attempted;
                }
            if (!vfs.isCut()) continue; // the play ended before the chosen write
            ++t.cuts;
            t.torn += tear;
            vfs.reboot();
            State found;
            if (!inspect(found)) {
                ++t.damaged;
            } else if (!(found == saved || found == attempted)) {
                if (++t.lost <= 3 && report)
                    ADD_FAILURE() << "round " << round << ": found " << found.exists << " "
                                  << found.no << "/" << found.visits << ", saved " << saved.exists
                                  << " " << saved.no << "/" << saved.visits;
            }
        }
        return t;
    }
};

TEST_F(SavePowerTest, CommittedSavesSurviveThousandsOfCuts) {
    Tally t = cutRandomly(3000, 20261223, true);
    std::printf("power cuts: %d cuts (%d with a torn write), %d broken, %d lost or wrong\n", t.cuts,
                t.torn, t.damaged, t.lost);
    EXPECT_GT(t.cuts, 2000);
    EXPECT_EQ(t.damaged, 0);
    EXPECT_EQ(t.lost, 0);
}

// Proves the harness can see damage: with syncing off, saves that returned are lost. FULL and
// NORMAL lose them too, because the deleted journal can come back after a cut and undo a commit
// (the reason the save uses EXTRA, which syncs the folder after the delete).
TEST_F(SavePowerTest, ControlRunsWithWeakerSyncingLoseSaves) {
    for (const char* mode : {"OFF", "NORMAL", "FULL"}) {
        SCOPED_TRACE(mode);
        DBWrapper::setSyncMode(mode);
        Tally t = cutRandomly(300, 7, false);
        std::printf("control, synchronous=%s: %d cuts, %d broken, %d lost or wrong\n", mode, t.cuts,
                    t.damaged, t.lost);
        EXPECT_GT(t.damaged + t.lost, 0);
    }
}

} // namespace
