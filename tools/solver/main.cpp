// skyvolt-solver: finds and records a winning input for each stage.
//   skyvolt-solver [--stage N | --all] [--out DIR] [--beam B] [--step K] [--attempts A]
//                  [--assets DIR] [--difficulty] [-v]
// Each failed attempt doubles the beam. --difficulty prints, per stage, how many of twelve weak
// searches fail it instead of solving it.
// Writes DIR/stageNN.txt, a headless input script for `skyvolt --stage N --script F`.
#include "GameSettings.h"
#include "Solver.h"
#include "eng/Engine.h"
#include "eng/Runtime.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    std::vector<int> stages;
    std::string out, assets = SKYVOLT_SOURCE_ASSETS;
    solver::Options base;
    bool difficulty = false;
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
            stages.push_back(std::atoi(next().c_str()));
        else if (a == "--all")
            for (int s = 1; s <= 20; ++s) stages.push_back(s);
        else if (a == "--out")
            out = next();
        else if (a == "--beam")
            base.beam = std::atoi(next().c_str());
        else if (a == "--step")
            base.step = std::atoi(next().c_str());
        else if (a == "--attempts")
            base.attempts = std::atoi(next().c_str());
        else if (a == "--assets")
            assets = next();
        else if (a == "--difficulty")
            difficulty = true;
        else if (a == "-v")
            base.verbose = true;
        else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (stages.empty()) {
        std::fprintf(stderr, "usage: skyvolt-solver [--stage N | --all] [--out DIR] [--beam B] "
                             "[--step K] [--attempts A] [--assets DIR] [--difficulty] [-v]\n");
        return 2;
    }

    eng::setLogToStderr(false);
    declareSettings();
    auto& fu = eng::FileUtils::getInstance();
    fu.setAssetRoot(assets);
    fu.setSearchPaths({"normal"});
    fu.setSearchResolutionsOrder({"normal"});
    eng::HeadlessEngine engine(eng::Size(320, 568), false);
    eng::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(
        320, 568, eng::ResolutionPolicy::ShowAll);

    if (difficulty) {
        for (int stage : stages) {
            auto t0 = std::chrono::steady_clock::now();
            std::vector<solver::Options> lost;
            int d = solver::difficulty(stage, &lost);
            double secs =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            std::string names;
            for (const auto& o : lost) {
                char one[32];
                std::snprintf(one, sizeof one, " %d/%d", o.beam, o.step);
                names += one;
            }
            std::printf("stage %2d: difficulty %2d of %zu (%.1f s)%s%s\n", stage, d,
                        solver::weakSettings(stage).size(), secs,
                        lost.empty() ? "" : ", failed:", names.c_str());
            std::fflush(stdout);
        }
        return 0;
    }

    int failed = 0;
    for (int stage : stages) {
        solver::Options o = base;
        o.stage = stage;
        auto t0 = std::chrono::steady_clock::now();
        solver::Result r = solver::solve(o);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!r.solved) {
            std::printf("stage %2d: not solved (%.1f s, %ld frames simulated)\n", stage, secs,
                        r.simulatedFrames);
            ++failed;
            continue;
        }
        // The recorded run must clear on its own, from a fresh field.
        int check = solver::replay(stage, r.controls);
        std::printf("stage %2d: cleared at frame %d (replay %d), %.1f s, %ld frames simulated\n",
                    stage, r.clearFrame, check, secs, r.simulatedFrames);
        if (check != r.clearFrame) ++failed;
        if (!out.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "/stage%02d.txt", stage);
            std::ofstream(out + name) << solver::toScript(r.controls, stage);
        }
        std::fflush(stdout);
    }
    return failed ? 1 : 0;
}
