// The bare program the start-up and memory figures are measured against: SDL initialised, one
// picture loaded, one frame drawn offscreen and presented (a line on stdout says so), then exit.
#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>

int main(int argc, char** argv) {
    SDL_SetMainReady();
    if (SDL_Init(0) != 0) return 1;
    IMG_Init(IMG_INIT_PNG);
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, 640, 1136, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    if (!r) return 1;
    SDL_Texture* tex = nullptr;
    if (argc > 1) {
        SDL_Surface* pic = IMG_Load(argv[1]);
        if (pic) tex = SDL_CreateTextureFromSurface(r, pic), SDL_FreeSurface(pic);
    }
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    if (tex) SDL_RenderCopy(r, tex, nullptr, nullptr);
    SDL_RenderPresent(r);
    std::puts("drawn");
    std::fflush(stdout);
    if (tex) SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    IMG_Quit();
    SDL_Quit();
    return 0;
}
