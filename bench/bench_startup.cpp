// Start-up of the headless game's title as a whole process against two bare SDL programs that
// open the same audio device and target and present one frame: one drawing an already-decoded
// picture, one decoding the title's pictures first with the game's decoder. Time to the first
// presented frame, time to exit, and peak memory. Each side tells of its first frame on stdout
// (the game by a dump after frame 0); the sides run in turn, each taking each place alike, and
// the figures are medians of the per-turn ratios. Beside the wall clock, each process's CPU
// time (every thread, to its exit), which holds stiller on a loaded machine.
// --desktop (without --trips): the desktop game in its 640x1136 window on a virtual X display
//   (Xvfb, started here), on the renderer SDL picks as on a player's desktop, against the bare
//   programs in the same window (--window).
// --trips N [--runs R]: peak memory over N title-to-stage-and-back trips (drawn), with the
//   title's icon strip served over HTTPS by a local server; R game runs (default 5) against as
//   many bare ones, the median of each reported.
//   With --desktop, both sides run as desktop programs in a window with SDL's OpenGL renderer on
//   a virtual X display (Xvfb, started here; Mesa's software OpenGL stands in for a GPU), the
//   game at its real 60 frames a second.
// --compare OLD: a copy of an earlier game binary runs in the same turns, for a new/old ratio;
//   with --trips, as many runs of it beside the others, all at once, its median peak beside.
#include "Interleave.h"
#include "LocalHttpsServer.h"
#include "TestSupport.h"
#include "VirtualDisplay.h"
#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <chrono>
#include <csignal>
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
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double firstOutput = 0, exit = 0; // seconds from the start
    double peakMiB = 0;
    double cpu = 0; // user + system seconds, every thread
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
    r.cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
            double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

const std::string kNoServer = "icon_list_url=http://127.0.0.1:9/list.txt";
const std::string kRetina = std::string(SKYVOLT_SOURCE_ASSETS) + "/Retina";
// What the title's first frame shows: the pictures the game decodes ahead for it.
const std::vector<std::string> kTitlePictures = {
    "title_back.png",       "title_btn_start.png", "title_btn_help.png", "title_btn_other.png",
    "title_btn_tweete.png", "icon_back.png",       "hoshi_catch.png",    "kumo_jump.png",
    "sakana_swim.png",      "yuki_run.png",        "icon_new.png"};

std::vector<std::string> gameArgs(const std::string& dataDir, const std::string& script,
                                  const std::string& binary = SKYVOLT_BINARY,
                                  const std::vector<std::string>& sets = {kNoServer}) {
    std::vector<std::string> a = {binary, "--headless", "--data-dir", dataDir, "--script", script};
    for (const std::string& s : sets) a.push_back("--set"), a.push_back(s);
    return a;
}

// The title's background decoded once here, as the already-decoded picture of the bare side.
bool writeRaw(const std::string& path) {
    SDL_Surface* pic = IMG_Load((kRetina + "/title_back.png").c_str());
    SDL_Surface* argb = pic ? SDL_ConvertSurfaceFormat(pic, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(pic);
    if (!argb || argb->pitch != argb->w * 4) return SDL_FreeSurface(argb), false;
    std::ofstream(path, std::ios::binary)
        .write(static_cast<const char*>(argb->pixels), std::streamsize(argb->pitch) * argb->h);
    SDL_FreeSurface(argb);
    return true;
}

std::vector<std::string> bareRawArgs(const std::string& raw) {
    return {BARE_SDL_FRAME, "--raw", raw, "640", "1136"};
}

std::vector<std::string> bareDecodeArgs() {
    std::vector<std::string> a = {BARE_SDL_FRAME, "--decode", kRetina};
    a.insert(a.end(), kTitlePictures.begin(), kTitlePictures.end());
    return a;
}

// The strip's list with the four promoted games' pictures, as the real list has.
void serveStrip(testing_support::LocalHttpsServer& https) {
    std::string list;
    for (const char* name : {"hoshi_catch", "kumo_jump", "sakana_swim", "yuki_run"}) {
        std::string pic = std::string("/img/") + name + "-hd.png";
        https.put(pic, testing_support::readText(kRetina + "/" + name + ".png"));
        list += std::string(name) + " " + https.url(pic) + " https://store.example/" + name + " " +
                name + " 1 1\n";
    }
    https.put("/icon/txt/list_android.txt", list);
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

// Runs each of the commands at once (the peaks of memory do not depend on the order) and gives
// back their runs in the same order.
std::vector<Run> runTogether(const std::vector<std::vector<std::string>>& commands) {
    std::vector<Run> runs(commands.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < commands.size(); ++i)
        threads.emplace_back([&, i] { runs[i] = runProcess(commands[i]); });
    for (auto& t : threads) t.join();
    return runs;
}

int tripsPeak(const std::string& dir, int trips, int runs, bool desktop, const std::string& old) {
    bench::VirtualDisplay display;
    if (desktop && !display.start()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    if (desktop) setenv("SDL_RENDER_DRIVER", "opengl", 1);
    // The desktop game: no --headless, the phone-sized window.
    auto game = [desktop](std::vector<std::string> a) {
        if (desktop) {
            a.erase(std::find(a.begin(), a.end(), "--headless"));
            a.insert(a.end(), {"--frame-size", "640x1136"});
        }
        return a;
    };
    testing_support::LocalHttpsServer https;
    if (!https.ok()) {
        std::fprintf(stderr, "openssl s_server did not start\n");
        return 1;
    }
    serveStrip(https);
    std::vector<std::string> sets = {"icon_list_url=" + https.url("/icon/txt/list_android.txt"),
                                     "tls_ca_file=" + https.caFile()};
    std::string raw = dir + "/title.raw";
    if (!writeRaw(raw)) return std::fprintf(stderr, "title_back.png did not decode\n"), 1;
    {
        // The strip must really come: a short title with a trace shows its pictures fetched.
        std::string sub = dir + "/check", script = sub + "/title.txt";
        std::filesystem::create_directories(sub);
        std::ofstream(script) << "0 quit\n";
        runProcess(game(gameArgs(sub, script, SKYVOLT_BINARY, sets)));
        std::ofstream(script) << "60 quit\n";
        std::vector<std::string> args = game(gameArgs(sub, script, SKYVOLT_BINARY, sets));
        args.insert(args.end(), {"--trace", sub + "/trace.jsonl"});
        runProcess(args);
        std::string trace = testing_support::readText(sub + "/trace.jsonl");
        if (trace.find("/img/") == std::string::npos ||
            trace.find("通信エラー") != std::string::npos) {
            std::fprintf(stderr, "the title did not fetch the strip's pictures over HTTPS\n");
            return 1;
        }
    }
    std::vector<std::vector<std::string>> commands;
    std::vector<std::string> dumps;
    for (int i = 0; i < runs; ++i) {
        // Each game its own save, made by a first launch (the help screen).
        std::string sub = dir + "/run" + std::to_string(i), script = sub + "/trips.txt";
        std::filesystem::create_directories(sub);
        std::ofstream(sub + "/first.txt") << "0 quit\n";
        runProcess(game(gameArgs(sub, sub + "/first.txt", SKYVOLT_BINARY, sets)));
        dumps.push_back(sub + "/end.json");
        std::ofstream(script) << tripScript(trips, dumps.back());
        commands.push_back(game(gameArgs(sub, script, SKYVOLT_BINARY, sets)));
        std::vector<std::string> bare = bareRawArgs(raw);
        if (desktop) bare.insert(bare.begin() + 1, "--window");
        commands.push_back(bare);
        if (old.empty()) continue;
        // The old binary beside them, with a save of its own.
        std::string oldSub = sub + "-old", oldScript = oldSub + "/trips.txt";
        std::filesystem::create_directories(oldSub);
        std::ofstream(oldSub + "/first.txt") << "0 quit\n";
        runProcess(game(gameArgs(oldSub, oldSub + "/first.txt", old, sets)));
        std::ofstream(oldScript) << tripScript(trips, oldSub + "/end.json");
        commands.push_back(game(gameArgs(oldSub, oldScript, old, sets)));
    }
    std::vector<Run> done = runTogether(commands);
    std::vector<double> peaks, bare, oldPeaks;
    const size_t each = old.empty() ? 2 : 3;
    for (int i = 0; i < runs; ++i) {
        const Run &g = done[each * i], &b = done[each * i + 1];
        if (!check(b, "bare") || g.status != 0 || !std::filesystem::exists(dumps[i])) {
            std::fprintf(stderr, "the trips did not run to their end\n");
            return 1;
        }
        peaks.push_back(g.peakMiB), bare.push_back(b.peakMiB);
        if (old.empty()) continue;
        const Run& o = done[each * i + 2];
        if (o.status != 0) return std::fprintf(stderr, "the old binary's trips failed\n"), 1;
        oldPeaks.push_back(o.peakMiB);
    }
    std::sort(peaks.begin(), peaks.end());
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("%s, %d title-stage trips, HTTPS strip, %d runs: peak %.1f MiB (%.1f..%.1f), bare "
                "%.1f MiB: bare + %.1f MiB (target bare + 26); load average %.1f\n",
                desktop ? "desktop, OpenGL on Xvfb" : "headless", trips, runs, bench::median(peaks),
                peaks.front(), peaks.back(), bench::median(bare),
                bench::median(peaks) - bench::median(bare), load[0]);
    if (!old.empty()) {
        std::sort(oldPeaks.begin(), oldPeaks.end());
        std::printf("old binary: peak %.1f MiB (%.1f..%.1f): bare + %.1f MiB\n",
                    bench::median(oldPeaks), oldPeaks.front(), oldPeaks.back(),
                    bench::median(oldPeaks) - bench::median(bare));
    }
    return 0;
}

// The first frame and the exit of a one-frame title, the game against both bare programs.
int firstFrame(const std::string& dir, int reps, bool desktop, const std::string& old) {
    bench::VirtualDisplay display;
    if (desktop && !display.start()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    // The desktop game: no --headless, the phone-sized window, the renderer SDL picks.
    auto game = [&](const std::string& binary) {
        std::vector<std::string> a = gameArgs(dir, dir + "/first.txt", binary);
        if (desktop) {
            a.erase(std::find(a.begin(), a.end(), "--headless"));
            a.insert(a.end(), {"--frame-size", "640x1136"});
        }
        return a;
    };
    auto bare = [desktop](std::vector<std::string> a) {
        if (desktop) a.insert(a.begin() + 1, "--window");
        return a;
    };
    const std::string raw = dir + "/title.raw";
    std::ofstream(dir + "/first.txt") << "0 dump /dev/stdout\n1 quit\n";
    if (!writeRaw(raw)) return std::fprintf(stderr, "title_back.png did not decode\n"), 1;
    // The first launch shows the help and makes the save file; the measured ones open the title.
    runProcess(game(SKYVOLT_BINARY));

    std::vector<double> gFirst, gExit, rFirst, rExit, dFirst, dExit, gMem, rMem, dMem;
    std::vector<double> bFirst, bExit, cFirst, cExit, gCpu, bCpu, cCpu, rCpu, dCpu;
    std::vector<double> oFirst, oExit, nFirst, nExit, nCpu; // against the old binary
    for (int i = 0; i < 2 + reps; ++i) {
        Run g, b, d, o;
        // Each side takes each place in the turn alike.
        std::vector<std::pair<Run*, std::vector<std::string>>> turn = {
            {&g, game(SKYVOLT_BINARY)}, {&b, bare(bareRawArgs(raw))}, {&d, bare(bareDecodeArgs())}};
        if (!old.empty()) turn.push_back({&o, game(old)});
        std::rotate(turn.begin(), turn.begin() + i % turn.size(), turn.end());
        for (auto& [run, args] : turn) *run = runProcess(args);
        if (!old.empty() && !check(o, "old game")) return 1;
        if (!check(g, "game") || !check(b, "bare") || !check(d, "bare decoding")) return 1;
        if (i < 2) continue; // warm-up
        if (!old.empty()) {
            oFirst.push_back(o.firstOutput / b.firstOutput), oExit.push_back(o.exit / b.exit);
            nFirst.push_back(g.firstOutput / o.firstOutput), nExit.push_back(g.exit / o.exit);
            nCpu.push_back(g.cpu / o.cpu);
        }
        gFirst.push_back(g.firstOutput), gExit.push_back(g.exit), gMem.push_back(g.peakMiB);
        bFirst.push_back(b.firstOutput), bExit.push_back(b.exit), rMem.push_back(b.peakMiB);
        cFirst.push_back(d.firstOutput), cExit.push_back(d.exit), dMem.push_back(d.peakMiB);
        gCpu.push_back(g.cpu), bCpu.push_back(b.cpu), cCpu.push_back(d.cpu);
        rFirst.push_back(g.firstOutput / b.firstOutput), rExit.push_back(g.exit / b.exit);
        dFirst.push_back(g.firstOutput / d.firstOutput), dExit.push_back(g.exit / d.exit);
        rCpu.push_back(g.cpu / b.cpu), dCpu.push_back(g.cpu / d.cpu);
    }
    using bench::median;
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("%d turns, %s 640x1136, title screen; load average %.1f\n", reps,
                desktop ? "desktop window on Xvfb," : "headless", load[0]);
    std::printf("first frame:  game %.1f ms; bare %.1f ms, ratio %.2f (target <= 1.3); bare "
                "decoding %.1f ms, ratio %.2f\n",
                median(gFirst) * 1e3, median(bFirst) * 1e3, median(rFirst), median(cFirst) * 1e3,
                median(dFirst));
    std::printf("exit:         game %.1f ms; bare %.1f ms, ratio %.2f (target <= 1.3); bare "
                "decoding %.1f ms, ratio %.2f\n",
                median(gExit) * 1e3, median(bExit) * 1e3, median(rExit), median(cExit) * 1e3,
                median(dExit));
    std::printf("CPU to exit:  game %.1f ms; bare %.1f ms, ratio %.2f; bare decoding %.1f ms, "
                "ratio %.2f\n",
                median(gCpu) * 1e3, median(bCpu) * 1e3, median(rCpu), median(cCpu) * 1e3,
                median(dCpu));
    std::printf("peak memory:  game %.1f MiB; bare %.1f MiB, bare + %.1f MiB (target bare + 24); "
                "bare decoding %.1f MiB\n",
                median(gMem), median(rMem), median(gMem) - median(rMem), median(dMem));
    if (!old.empty())
        std::printf("old binary:   first frame ratio %.2f, exit ratio %.2f; new/old: first frame "
                    "%.2f, exit %.2f, CPU %.2f\n",
                    median(oFirst), median(oExit), median(nFirst), median(nExit), median(nCpu));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int reps = 21, trips = 0, runs = 5;
    bool desktop = false;
    std::string old;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--trips") && i + 1 < argc)
            trips = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--desktop"))
            desktop = true;
        else if (!std::strcmp(argv[i], "--compare") && i + 1 < argc)
            old = argv[++i];
        else
            reps = std::atoi(argv[i]);
    }
    char tmpl[] = "/tmp/skyvolt-bench-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    const int rc =
        trips > 0 ? tripsPeak(dir, trips, runs, desktop, old) : firstFrame(dir, reps, desktop, old);
    std::filesystem::remove_all(dir);
    return rc;
}
