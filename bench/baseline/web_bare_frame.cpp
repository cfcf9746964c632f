// The bare page the web benchmarks measure the game's page against: SDL in the browser with
// WebGL and its audio started as the game's is, the first screen's one picture decoded by SDL_image
// and drawn over the whole canvas. Arguments: WIDTH HEIGHT [loop]. Without "loop" it draws one
// frame and stops; with it, it draws that frame on every animation frame (the floor for frame
// intervals).
#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <emscripten.h>

static SDL_Renderer* renderer;
static SDL_Texture* picture;
static bool looping, drawn;

static void tick(void) {
    double now = emscripten_get_now();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    if (!drawn) std::printf("bare: first frame drawn at %.0f ms\n", now);
    drawn = true;
    if (!looping) emscripten_cancel_main_loop();
}

int main(int argc, char** argv) {
    int w = argc > 1 ? std::atoi(argv[1]) : 360;
    int h = argc > 2 ? std::atoi(argv[2]) : 640;
    looping = argc > 3 && std::strcmp(argv[3], "loop") == 0;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        std::printf("bare: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, w, h, 0);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    SDL_Surface* s = IMG_Load("/pictures/help_back.png");
    if (!renderer || !s) {
        std::printf("bare: %s\n", SDL_GetError());
        return 1;
    }
    picture = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    emscripten_set_main_loop(tick, 0, 0);
    return 0;
}
