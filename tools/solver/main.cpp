// skyvolt-solver: finds and records a winning input for each stage.
//   skyvolt-solver [--stage N | --all] [--out DIR] [--beam B] [--step K] [--attempts A]
//                  [--jobs J] [--assets DIR] [--difficulty] [-v]
// Each failed attempt doubles the beam. --difficulty prints, per stage, how many of twelve weak
// searches fail it instead of solving it. Stages are solved in parallel, one process each, at
// most J at a time (default: the cores this process may run on).
// Writes DIR/stageNN.txt, a headless input script for `skyvolt --stage N --script F`.
#include "GameSettings.h"
#include "Solver.h"
#include "eng/Engine.h"
#include "eng/Runtime.h"
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Config {
    std::vector<int> stages;
    std::string out, assets = SKYVOLT_SOURCE_ASSETS;
    solver::Options base;
    bool difficulty = false;
    int jobs = 0;
};

int coresAvailable() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
}

double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The engine of one worker process: headless, the game's settings and its normal pictures.
void startEngine(const Config& c, std::unique_ptr<eng::HeadlessEngine>& engine) {
    // Ctrl-C or a kill ends a worker at once: no handler turns the signal into a quit event
    // that nothing here reads.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    eng::setLogToStderr(false);
    declareSettings();
    auto& fu = eng::FileUtils::getInstance();
    fu.setAssetRoot(c.assets);
    fu.setSearchPaths({"normal"});
    fu.setSearchResolutionsOrder({"normal"});
    engine = std::make_unique<eng::HeadlessEngine>(eng::Size(320, 568), false);
    eng::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(
        320, 568, eng::ResolutionPolicy::ShowAll);
}

// Solves (or rates) one stage; the report line, and whether it went well.
std::pair<std::string, bool> work(const Config& c, int stage) {
    std::unique_ptr<eng::HeadlessEngine> engine;
    startEngine(c, engine);
    char line[256];
    const auto t0 = std::chrono::steady_clock::now();
    if (c.difficulty) {
        std::vector<solver::Options> lost;
        const int d = solver::difficulty(stage, &lost);
        std::string names;
        for (const auto& o : lost) {
            char one[32];
            std::snprintf(one, sizeof one, " %d/%d", o.beam, o.step);
            names += one;
        }
        std::snprintf(line, sizeof line, "stage %2d: difficulty %2d of %zu (%.1f s)%s%s", stage, d,
                      solver::weakSettings(stage).size(), since(t0),
                      lost.empty() ? "" : ", failed:", names.c_str());
        return {line, true};
    }
    solver::Options o = c.base;
    o.stage = stage;
    const solver::Result r = solver::solve(o);
    if (!r.solved) {
        std::snprintf(line, sizeof line, "stage %2d: not solved (%.1f s, %ld frames simulated)",
                      stage, since(t0), r.simulatedFrames);
        return {line, false};
    }
    // solve() accepts only a run that clears the same way on a fresh field from frame 0.
    std::string rejected;
    if (r.rejected) rejected = ", " + std::to_string(r.rejected) + " found runs did not replay";
    std::snprintf(line, sizeof line,
                  "stage %2d: cleared at frame %d, %.2f s, %ld frames simulated%s", stage,
                  r.clearFrame, since(t0), r.simulatedFrames, rejected.c_str());
    if (!c.out.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "/stage%02d.txt", stage);
        std::ofstream file(c.out + name);
        file << solver::toScript(r.controls, stage);
        if (!file) return {std::string(line) + " (could not write " + c.out + name + ")", false};
    }
    return {line, true};
}

struct Worker {
    int stage;
    int fd; // the report line comes through this pipe; its status is the exit code
};

// Runs one process per stage, at most c.jobs at a time, and prints the report lines in the
// order the stages were asked for.
int runAll(const Config& c) {
    const auto t0 = std::chrono::steady_clock::now();
    // The later stages are the longer searches: start them first.
    std::vector<int> queue = c.stages;
    std::stable_sort(queue.begin(), queue.end(), std::greater<int>());
    std::map<pid_t, Worker> running;
    std::map<int, std::pair<std::string, bool>> done;
    size_t printed = 0, next = 0;
    int failed = 0;
    std::fflush(stdout);
    while (next < queue.size() || !running.empty()) {
        while (next < queue.size() && static_cast<int>(running.size()) < c.jobs) {
            const int stage = queue[next++];
            int fds[2];
            if (pipe(fds) != 0) {
                std::perror("pipe");
                return 1;
            }
            const pid_t pid = fork();
            if (pid < 0) {
                std::perror("fork");
                return 1;
            }
            if (pid == 0) {
                close(fds[0]);
                auto [line, ok] = work(c, stage);
                line += '\n';
                if (write(fds[1], line.data(), line.size()) < 0) _exit(3);
                _exit(ok ? 0 : 1);
            }
            close(fds[1]);
            running[pid] = {stage, fds[0]};
        }
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR) continue;
            std::perror("waitpid");
            return 1;
        }
        auto it = running.find(pid);
        if (it == running.end()) continue;
        std::string line;
        char buf[512];
        ssize_t n;
        while ((n = read(it->second.fd, buf, sizeof buf)) > 0) line.append(buf, size_t(n));
        close(it->second.fd);
        const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (line.empty())
            line =
                "stage " + std::to_string(it->second.stage) + ": worker ended without a report\n";
        done[it->second.stage] = {line, ok};
        running.erase(it);
        // Print the finished prefix in the asked order.
        while (printed < c.stages.size() && done.count(c.stages[printed])) {
            const auto& [text, good] = done[c.stages[printed++]];
            std::fputs(text.c_str(), stdout);
            if (!good) ++failed;
        }
        std::fflush(stdout);
    }
    std::printf("%zu stage%s in %.2f s, %d job%s\n", c.stages.size(),
                c.stages.size() == 1 ? "" : "s", since(t0), c.jobs, c.jobs == 1 ? "" : "s");
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    Config c;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "missing value after %s\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--stage")
            c.stages.push_back(std::atoi(next().c_str()));
        else if (a == "--all")
            for (int s = 1; s <= 20; ++s) c.stages.push_back(s);
        else if (a == "--out")
            c.out = next();
        else if (a == "--beam")
            c.base.beam = std::atoi(next().c_str());
        else if (a == "--step")
            c.base.step = std::atoi(next().c_str());
        else if (a == "--attempts")
            c.base.attempts = std::atoi(next().c_str());
        else if (a == "--jobs")
            c.jobs = std::atoi(next().c_str());
        else if (a == "--assets")
            c.assets = next();
        else if (a == "--difficulty")
            c.difficulty = true;
        else if (a == "-v")
            c.base.verbose = true;
        else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (c.stages.empty() || c.jobs < 0 || c.base.beam < 1 || c.base.step < 1) {
        std::fprintf(stderr, "usage: skyvolt-solver [--stage N | --all] [--out DIR] [--beam B] "
                             "[--step K] [--attempts A] [--jobs J] [--assets DIR] "
                             "[--difficulty] [-v]\n");
        return 2;
    }
    if (c.jobs == 0) c.jobs = coresAvailable();
    return runAll(c);
}
