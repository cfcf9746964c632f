// Start-up to the first drawn frame, headless, as whole processes: the game against a bare SDL
// program that initialises and draws one frame. The figure that matters is the ratio.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string g_dataDir;

void runProcess(const std::string& cmd, benchmark::State& state) {
    int st = std::system(cmd.c_str());
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) state.SkipWithError(("failed: " + cmd).c_str());
}

std::string gameCommand() {
    return std::string("SDL_AUDIODRIVER=dummy '") + SKYVOLT_BINARY +
           "' --headless --frames 1 --data-dir '" + g_dataDir + "' >/dev/null 2>&1";
}

std::string bareCommand() {
    return std::string("'") + BARE_SDL_FRAME + "' '" + SKYVOLT_SOURCE_ASSETS +
           "/Retina/help_back.png' >/dev/null 2>&1";
}

void BM_BareSdlFirstFrame(benchmark::State& state) {
    for (auto _ : state) runProcess(bareCommand(), state);
}

void BM_GameFirstFrame(benchmark::State& state) {
    for (auto _ : state) runProcess(gameCommand(), state);
}

// Both in one run, interleaved, so the machine's mood hits both alike.
void BM_StartupRatio(benchmark::State& state) {
    double game = 0, bare = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        runProcess(bareCommand(), state);
        auto t1 = std::chrono::steady_clock::now();
        runProcess(gameCommand(), state);
        auto t2 = std::chrono::steady_clock::now();
        bare += std::chrono::duration<double>(t1 - t0).count();
        game += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["game_over_bare"] = bare > 0 ? game / bare : 0;
    state.counters["game_ms"] = game * 1000 / static_cast<double>(state.iterations());
    state.counters["bare_ms"] = bare * 1000 / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_BareSdlFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_GameFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartupRatio)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/skyvolt-bench-XXXXXX";
    g_dataDir = mkdtemp(tmpl);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_dataDir);
    return 0;
}
