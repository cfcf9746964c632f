// Start-up of the headless game as a whole process against a bare SDL program that opens, loads
// one picture, presents one frame and exits: time to the first presented frame, time to exit,
// and peak memory. Each side tells of its first frame on stdout (the game by a dump after frame
// 0); the two run in turn, A B A B, and the figures are medians of the per-pair ratios.
// --trips N: peak memory over N title-to-stage-and-back trips (drawn), to show it stays flat.
// --compare OLD: a copy of an earlier game binary runs in the same turns, for a new/old ratio.
#include "Interleave.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double firstOutput = 0, exit = 0; // seconds from the start
    double peakMiB = 0;
    int status = -1;
};

Run runProcess(const std::vector<std::string>& args) {
    Run r;
    int out[2];
    if (pipe(out) != 0) return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    auto t0 = Clock::now();
    pid_t pid = 0;
    int err = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    if (err != 0) {
        close(out[0]);
        return r;
    }
    char buf[4096];
    bool first = true;
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) != 0;) {
        if (n < 0) break;
        if (first) r.firstOutput = std::chrono::duration<double>(Clock::now() - t0).count();
        first = false;
    }
    close(out[0]);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    r.exit = std::chrono::duration<double>(Clock::now() - t0).count();
    r.peakMiB = static_cast<double>(ru.ru_maxrss) / 1024;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

const std::string kNoServer = "icon_list_url=http://127.0.0.1:9/list.txt";

std::vector<std::string> gameArgs(const std::string& dataDir, const std::string& script,
                                  const std::string& binary = SKYVOLT_BINARY) {
    return {binary, "--headless", "--data-dir", dataDir, "--script", script, "--set", kNoServer};
}

std::vector<std::string> bareArgs() {
    return {BARE_SDL_FRAME, std::string(SKYVOLT_SOURCE_ASSETS) + "/Retina/help_back.png"};
}

bool check(const Run& r, const char* who) {
    if (r.status == 0 && r.firstOutput > 0) return true;
    std::fprintf(stderr, "%s failed (status %d)\n", who, r.status);
    return false;
}

// Title -> select -> stage 1 -> pause -> give up -> result -> title, 200 frames a trip.
std::string tripScript(int trips, const std::string& dumpPath) {
    std::string s;
    for (int i = 0; i < trips; ++i) {
        long f = 200L * i;
        s += std::to_string(f + 10) + " tap 160 232\n" + std::to_string(f + 50) + " tap 51 408\n" +
             std::to_string(f + 100) + " key 6\n" + std::to_string(f + 110) + " tap 215 257\n" +
             std::to_string(f + 160) + " tap 93 240\n";
    }
    s += std::to_string(200L * trips) + " dump " + dumpPath + "\n" +
         std::to_string(200L * trips + 1) + " quit\n";
    return s;
}

} // namespace

int main(int argc, char** argv) {
    int reps = 21, trips = 0;
    std::string old;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--trips") && i + 1 < argc)
            trips = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--compare") && i + 1 < argc)
            old = argv[++i];
        else
            reps = std::atoi(argv[i]);
    }
    char tmpl[] = "/tmp/skyvolt-bench-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string firstFrame = dir + "/first.txt";
    std::ofstream(firstFrame) << "0 dump /dev/stdout\n1 quit\n";
    // The first launch shows the help and makes the save file; the measured ones open the title.
    runProcess(gameArgs(dir, firstFrame));

    if (trips > 0) {
        std::string script = dir + "/trips.txt", dump = dir + "/end.json";
        std::ofstream(script) << tripScript(trips, dump);
        Run bare = runProcess(bareArgs());
        Run game = runProcess(gameArgs(dir, script));
        bool reachedEnd = std::filesystem::exists(dump);
        std::filesystem::remove_all(dir);
        if (!check(bare, "bare") || game.status != 0 || !reachedEnd) {
            std::fprintf(stderr, "the trips did not run to their end\n");
            return 1;
        }
        std::printf("%d title-stage trips: peak %.1f MiB, bare %.1f MiB: bare + %.1f MiB "
                    "(target bare + 24)\n",
                    trips, game.peakMiB, bare.peakMiB, game.peakMiB - bare.peakMiB);
        return 0;
    }

    std::vector<double> gFirst, bFirst, gExit, bExit, rFirst, rExit, gMem, bMem;
    std::vector<double> oFirst, oExit, nFirst, nExit; // against the old binary
    for (int i = 0; i < 2 + reps; ++i) {
        Run g, b, o;
        // Each side takes each place in the turn alike.
        std::vector<std::pair<Run*, std::vector<std::string>>> turn = {
            {&g, gameArgs(dir, firstFrame)}, {&b, bareArgs()}};
        if (!old.empty()) turn.push_back({&o, gameArgs(dir, firstFrame, old)});
        std::rotate(turn.begin(), turn.begin() + i % turn.size(), turn.end());
        for (auto& [run, args] : turn) *run = runProcess(args);
        if (!old.empty() && !check(o, "old game")) return 1;
        if (!check(g, "game") || !check(b, "bare")) return 1;
        if (i < 2) continue; // warm-up
        if (!old.empty()) {
            oFirst.push_back(o.firstOutput / b.firstOutput), oExit.push_back(o.exit / b.exit);
            nFirst.push_back(g.firstOutput / o.firstOutput), nExit.push_back(g.exit / o.exit);
        }
        gFirst.push_back(g.firstOutput), bFirst.push_back(b.firstOutput);
        gExit.push_back(g.exit), bExit.push_back(b.exit);
        rFirst.push_back(g.firstOutput / b.firstOutput), rExit.push_back(g.exit / b.exit);
        gMem.push_back(g.peakMiB), bMem.push_back(b.peakMiB);
    }
    std::filesystem::remove_all(dir);
    using bench::median;
    std::printf("%d pairs, headless 640x1136, title screen\n", reps);
    std::printf("start-up to first frame: game %.1f ms, bare %.1f ms, ratio %.2f (target <= 1.3)\n",
                median(gFirst) * 1e3, median(bFirst) * 1e3, median(rFirst));
    std::printf("start-up to exit:        game %.1f ms, bare %.1f ms, ratio %.2f (target <= 1.5)\n",
                median(gExit) * 1e3, median(bExit) * 1e3, median(rExit));
    std::printf("peak memory:             game %.1f MiB, bare %.1f MiB, bare + %.1f MiB (target "
                "bare + 24)\n",
                median(gMem), median(bMem), median(gMem) - median(bMem));
    if (!old.empty())
        std::printf("old binary:              first frame ratio %.2f, exit ratio %.2f; new/old: "
                    "first frame %.2f, exit %.2f\n",
                    median(oFirst), median(oExit), median(nFirst), median(nExit));
    return 0;
}
