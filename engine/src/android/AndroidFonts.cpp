// The NDK's font matcher is in libandroid.so from API 29 on, and the app runs from API 21: its
// calls are looked up at run time, declared here (the NDK's headers are not at hand everywhere
// this is compiled).
#include "android/AndroidFonts.h"
#include "sdl/AssetFiles.h"
#include "core/SharedLibrary.h"
#include "android/FontsXml.h"
#include "eng/FileUtils.h"
#include <SDL.h>
#include <cstdint>

namespace eng::android_fonts {

namespace {

struct AFontMatcher;
struct AFont;

struct FontMatcherCalls {
    AFontMatcher* (*create)() = nullptr;
    void (*destroy)(AFontMatcher*) = nullptr;
    void (*setStyle)(AFontMatcher*, uint16_t weight, bool italic) = nullptr;
    void (*setLocales)(AFontMatcher*, const char* languageTags) = nullptr;
    AFont* (*match)(const AFontMatcher*, const char* familyName, const uint16_t* text,
                    uint32_t textLength, uint32_t* runLengthOut) = nullptr;
    const char* (*filePath)(const AFont*) = nullptr;
    size_t (*collectionIndex)(const AFont*) = nullptr;
    void (*close)(AFont*) = nullptr;
};

// Null below API 29, where libandroid.so has no matcher. Looked up once; the library stays.
const FontMatcherCalls* matcherCalls() {
    static const FontMatcherCalls* calls = [] {
        static FontMatcherCalls c;
        std::string why;
        void* lib = shared_library::open(nullptr, "libandroid.so", nullptr, why);
        if (!lib) return static_cast<const FontMatcherCalls*>(nullptr);
        using shared_library::bind;
        const bool all = bind(lib, "AFontMatcher_create", c.create) &&
                         bind(lib, "AFontMatcher_destroy", c.destroy) &&
                         bind(lib, "AFontMatcher_setStyle", c.setStyle) &&
                         bind(lib, "AFontMatcher_setLocales", c.setLocales) &&
                         bind(lib, "AFontMatcher_match", c.match) &&
                         bind(lib, "AFont_getFontFilePath", c.filePath) &&
                         bind(lib, "AFont_getCollectionIndex", c.collectionIndex) &&
                         bind(lib, "AFont_close", c.close);
        return all ? static_cast<const FontMatcherCalls*>(&c) : nullptr;
    }();
    return calls;
}

bool opens(const std::string& path) {
    SDL_RWops* rw = path.empty() ? nullptr : assets::open(path);
    if (rw) SDL_RWclose(rw);
    return rw != nullptr;
}

FoundFont fromMatcher(bool japanese) {
    const FontMatcherCalls* m = matcherCalls();
    if (!m) return {};
    AFontMatcher* matcher = m->create();
    if (!matcher) return {};
    m->setStyle(matcher, 700, false);
    m->setLocales(matcher, japanese ? "ja-JP" : "en-US");
    // A character of the script: the matcher picks the face that has it.
    const uint16_t text[] = {japanese ? uint16_t(0x3042) : uint16_t('A')};
    uint32_t run = 0;
    FoundFont out;
    if (AFont* font = m->match(matcher, "sans-serif", text, 1, &run)) {
        const char* path = m->filePath(font);
        if (path) out = {path, static_cast<int>(m->collectionIndex(font)), "the font matcher"};
        m->close(font);
    }
    m->destroy(matcher);
    if (!opens(out.path)) return {};
    return out;
}

FoundFont fromFontsXml(bool japanese) {
    const std::vector<unsigned char> bytes =
        assets::readAll("/system/etc/fonts.xml", kMaxFontsXmlBytes);
    if (bytes.empty()) return {};
    const std::string_view xml(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (const FontChoice& c : chooseFonts(
             parseFontsXml(xml), japanese ? Script::Japanese : Script::Latin, "/system/fonts/"))
        if (opens(c.path)) return {c.path, c.index, "/system/etc/fonts.xml"};
    return {};
}

} // namespace

FoundFont findFont(bool japanese) {
    if (FoundFont f = fromMatcher(japanese); !f.path.empty()) return f;
    if (FoundFont f = fromFontsXml(japanese); !f.path.empty()) return f;
    // Inside the APK: a relative path is an asset there.
    const std::string shipped = FileUtils::getInstance().fullPathForFilename("fonts/ja-bold.otf");
    if (!shipped.empty()) return {shipped, 0, "the app's own font"};
    return {};
}

} // namespace eng::android_fonts
