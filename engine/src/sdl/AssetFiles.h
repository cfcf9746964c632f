// Shipped files are opened through SDL's file layer: on a phone they are inside the APK, where no
// path of the file system (std::fopen, std::ifstream) reaches them.
#pragma once
#include "eng/PixelMemory.h"
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct SDL_RWops;

namespace eng::assets {

/// The file, opened for reading; null when it is missing, unreadable or a folder.
SDL_RWops* open(const std::string& path);
/// Up to `n` bytes of the file's start; how many were read (0 when it cannot be opened).
size_t readHead(const std::string& path, unsigned char* out, size_t n);
/// The whole file, or nothing when it is missing, empty, unreadable or over maxBytes.
std::vector<unsigned char> readAll(const std::string& path, size_t maxBytes);
/// The same in pixel memory: a picture file read on a worker then leaves no pages behind in
/// that worker's heap.
PixelBytes readPictureFile(const std::string& path, size_t maxBytes);

/// Serves the shipped files from somewhere other than the file system, as a package does (tests
/// stand one in this way); an empty function goes back to SDL's own file access.
void setOpener(std::function<SDL_RWops*(const std::string& path)> opener);

} // namespace eng::assets
