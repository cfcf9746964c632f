#include "native/StartupLoads.h"
#include "eng/Audio.h"
#include "eng/Http.h"
#include "eng/Label.h"
#include "eng/Texture.h"
#include <functional>
#include <iterator>

namespace eng::runtime {

namespace {

// One library load, started on the thread that owns the library; `then` runs on that thread
// once it is loaded (or could not be).
using LibraryLoad = void (*)(std::function<void()> then);

// Loads cannot overlap (the loader's lock), so each starts when the one before it is done, in
// the order the launch needs them: the font libraries (the first labels), libcurl with its TLS
// stack (the first screen asks the network at once; headless frame 0 waits for the answer, and
// the next frame puts up labels with it), then the mixer (the sounds' lines come two frames on).
constexpr LibraryLoad kLoads[] = {
    [](std::function<void()> then) { Label::loadFontLibraries(std::move(then)); },
    // Nothing more when the client is already gone (an exit during the launch).
    [](std::function<void()> then) { HttpClient::warmUpIfAny(std::move(then)); },
    [](std::function<void()> then) {
        Audio::getInstance().loadLibrary();
        then();
    },
};

void startLoad(size_t i) {
    if (i < std::size(kLoads)) kLoads[i]([i] { startLoad(i + 1); });
}

} // namespace

// Every worker thread the launch needs is made first, before any library starts loading: a
// thread made while another thread is inside a library load waits for the whole load.
void startWorkersAndLibraryLoads() {
    HttpClient::getInstance();
    TextureCache::getInstance().startWorkers();
    Audio::getInstance().startLoader();
    Label::startFontThread();
    startLoad(0);
}

} // namespace eng::runtime
