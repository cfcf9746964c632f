#include "native/StartupLoads.h"
#include "eng/Audio.h"
#include "eng/Http.h"
#include "eng/Label.h"
#include "eng/Texture.h"

namespace eng::runtime {

// Every worker thread the launch needs is made first, before any library starts loading: a
// thread made while another thread is inside a library load waits for the whole load. Loads
// cannot overlap (the loader's lock), so each starts when the one before it is done, in the
// order the launch needs them: the font libraries (the first labels), libcurl with its TLS
// stack (the first screen asks the network at once; headless frame 0 waits for the answer, and
// the next frame puts up labels with it), then the mixer (the sounds' lines come two frames on).
void startWorkersAndLibraryLoads() {
    HttpClient::getInstance();
    TextureCache::getInstance().startWorkers();
    Audio::getInstance().startLoader();
    Label::startFontThread();
    Label::loadFontLibraries(
        [] { HttpClient::warmUpIfAny([] { Audio::getInstance().loadLibrary(); }); });
}

} // namespace eng::runtime
