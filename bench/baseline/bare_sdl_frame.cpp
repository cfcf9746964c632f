// The bare program the start-up and memory figures are measured against. It does what the
// headless game's first frame cannot do without: SDL started, the audio device opened as the
// game opens it (SDL's pick, the dummy one under the benchmarks; the headless buffer, or with
// --window the desktop's), a 640x1136 software target (with --window first: a 640x1136 window
// made as the game makes its own and the renderer SDL picks for it, as the desktop game has),
// one frame drawn and presented (a line on stdout says so), then exit. What it draws is one of:
//   --raw FILE W H        an already-decoded W x H ARGB8888 picture, read in one go
//   --decode DIR NAME...  the named PNGs of DIR, decoded by the game's own decoder on as many
//                         threads as the game's picture workers, then drawn one over another
#include "sdl/AssetPng.h"
#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kW = 640, kH = 1136;
constexpr unsigned kMaxSide = 4096;

void silence(void*, Uint8* stream, int len) {
    std::memset(stream, 0, static_cast<size_t>(len));
}

// The game's decoding workers: one core left to the main thread, at most three.
int decoderCount() {
    unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 3u));
}

// Headless the game forces the dummy driver; the desktop takes SDL's pick (the benchmark's
// environment names the dummy one for both).
bool openAudio(bool window) {
    if (!window) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = window ? 1024 : 128; // the game's desktop and headless buffers
    want.callback = silence;
    return SDL_OpenAudio(&want, nullptr) == 0;
}

// One read of the whole file: a byte-by-byte stream read costs more than SDL's whole start.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? std::streamoff(in.tellg()) : 0;
    std::vector<unsigned char> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        bytes.clear();
    return bytes;
}

SDL_Texture* rawTexture(SDL_Renderer* r, const char* file, int w, int h) {
    std::vector<unsigned char> px = readFile(file);
    if (w <= 0 || h <= 0 || px.size() != static_cast<size_t>(w) * h * 4) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (t) SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
    return t;
}

struct Decoded {
    eng::PixelBuffer pixels;
    SDL_Surface* view = nullptr;
};

std::vector<Decoded> decodeAll(const std::string& dir, const std::vector<std::string>& names) {
    std::vector<Decoded> out(names.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < names.size();) {
            std::vector<unsigned char> bytes = readFile(dir + "/" + names[i]);
            bool opaque = false;
            out[i].view = eng::backend::decodeAssetPng(bytes.data(), bytes.size(), kMaxSide,
                                                       out[i].pixels, opaque);
        }
    };
    std::vector<std::thread> threads;
    for (int i = decoderCount(); i > 0; --i) threads.emplace_back(work);
    for (auto& t : threads) t.join();
    return out;
}

} // namespace

int main(int argc, char** argv) {
    SDL_SetMainReady();
    bool window = argc > 1 && !std::strcmp(argv[1], "--window");
    if (window) --argc, ++argv;
    if (SDL_Init(0) != 0 || !openAudio(window)) return 1;
    SDL_Surface* target = nullptr;
    SDL_Window* win = nullptr;
    SDL_Renderer* r = nullptr;
    if (window) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
        win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kW, kH,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    } else {
        target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        r = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    }
    if (!r) return 1;
    std::vector<SDL_Texture*> textures;
    if (argc == 5 && !std::strcmp(argv[1], "--raw")) {
        textures.push_back(rawTexture(r, argv[2], std::atoi(argv[3]), std::atoi(argv[4])));
    } else if (argc > 3 && !std::strcmp(argv[1], "--decode")) {
        for (Decoded& d : decodeAll(argv[2], std::vector<std::string>(argv + 3, argv + argc))) {
            textures.push_back(d.view ? SDL_CreateTextureFromSurface(r, d.view) : nullptr);
            SDL_FreeSurface(d.view); // before its pixels go
        }
    } else {
        std::fprintf(stderr,
                     "usage: bare_sdl_frame [--window] --raw FILE W H | --decode DIR NAME...\n");
        return 2;
    }
    for (SDL_Texture* t : textures)
        if (!t) return 1;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (SDL_Texture* t : textures) {
        SDL_Rect dst{0, 0, 0, 0};
        SDL_QueryTexture(t, nullptr, nullptr, &dst.w, &dst.h);
        SDL_RenderCopy(r, t, nullptr, &dst);
    }
    SDL_RenderPresent(r);
    std::puts("drawn");
    std::fflush(stdout);
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    if (win) SDL_DestroyWindow(win);
    SDL_FreeSurface(target);
    SDL_CloseAudio();
    SDL_Quit();
    return 0;
}
