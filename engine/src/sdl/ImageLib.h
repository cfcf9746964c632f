#pragma once
#include "eng/PixelMemory.h"
#include <SDL.h>
#include <SDL_image.h>
#include <string>

namespace eng {

// The SDL2_image calls the engine makes: the window's icon, the strip's pictures, screenshots
// and the pictures the game's own decoder leaves to it. On the desktop the library, with the
// TIFF, WebP and other libraries it brings, is opened on first use rather than linked: the
// game's pictures decode without it, and linking it cost every start 3 M instructions before
// the first frame.
struct ImageLib {
    SDL_Surface* (*load)(const char*);
    SDL_Surface* (*loadRw)(SDL_RWops*, int);
    int (*savePng)(SDL_Surface*, const char*);
};

// The loaded library, or null with the reason as SDL's error text (and in `why`) when it cannot
// be had. Loads at most once, from any thread; logs nothing. SKYVOLT_LIBIMAGE names another
// file to load (tests).
const ImageLib* imageLib(std::string* why = nullptr);

namespace backend {

// A picture file as a surface: through the game's own decoder where it takes the file (no
// library to open), else SDL2_image. `pixels` holds what the surface shows: free the surface
// first. Null with SDL's error text set when neither can.
SDL_Surface* loadPictureFile(const std::string& path, PixelBuffer& pixels);

} // namespace backend

} // namespace eng
