/*
 * Holds a decoded picture as one SDL surface in the drawing targets' pixel format, along with
 * whether it is fully opaque. Pixels come from a file or from raw RGBA bytes, and each way in
 * first drops the old picture. The surface may own its pixels, borrow them from a second surface
 * kept in its userdata, or borrow them from buffer_, which decides how they are freed. A separate
 * header reader finds a PNG's or JPEG's size without decoding it.
 */
#include "eng/Image.h"
#include "eng/ThreadWork.h"
#include "sdl/AssetFiles.h"
#include "sdl/ImageLib.h"
#include "sdl/SdlHandles.h"
#ifdef SKYVOLT_ASSET_PNG
#include "sdl/AssetPng.h"
#include <vector>
#endif

#include <algorithm>
#include <climits>
#include <utility>

namespace eng {

namespace {
// PNG and JPEG store numbers high byte first, so the bytes 0x01 0x2c give 300 on a machine of
// either byte order.
unsigned be16(const unsigned char* p) {
    return (unsigned(p[0]) << 8) | p[1];
}
unsigned be32(const unsigned char* p) {
    return (unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | p[3];
}

// PNG decodes to RGBA bytes; the targets want ARGB words. Swapping red and blue where the pixels
// lie saves a second picture-sized allocation and a slow generic conversion. The returned
// surface shares the pixels and owns the decoded one (kept in its userdata).
// Whether every pixel is opaque comes with the same pass, on the thread that decoded it.
SDL_Surface* swapToPictureFormat(SDL_Surface* s, bool& opaque) {
    // ANDing every pixel into this mask leaves the top byte at 0xff only if each alpha was 0xff; a
    // single 0xfe clears a bit for good.
    Uint32 alpha = 0xff000000u;
    for (int y = 0; y < s->h; ++y) {
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<unsigned char*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint32 v = row[x];
            alpha &= v;
            // Alpha and green stay in place while the outer colour bytes trade places: 0xff332211
            // becomes 0xff112233.
            row[x] = (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
        }
    }
    opaque = alpha == 0xff000000u;
    SDL_Surface* shared = SDL_CreateRGBSurfaceWithFormatFrom(s->pixels, s->w, s->h, 32, s->pitch,
                                                             backend::kPictureFormat);
    if (!shared) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    shared->userdata = s;
    return shared;
}

// Reads the owner out of userdata before freeing the surface that holds it. The sharing surface
// goes first, then the one whose pixels it showed; with no owner, the single free is enough.
void freePixels(PixelsHandle* h) {
    SDL_Surface* s = backend::sdl(h);
    if (!s) return;
    auto* owner = static_cast<SDL_Surface*>(s->userdata);
    SDL_FreeSurface(s);
    if (owner) SDL_FreeSurface(owner);
}

} // namespace

// Reads only headers, never past n, and leaves w and h untouched when it returns false. A PNG
// needs 24 bytes: the 8-byte signature, the first chunk's length and type, then width at 16 and
// height at 20.
bool Image::peekSize(const unsigned char* d, size_t n, unsigned& w, unsigned& h) {
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n >= 24 && std::equal(png, png + 8, d)) {
        w = be32(d + 16), h = be32(d + 20);
        return true;
    }
    if (n < 4 || d[0] != 0xff || d[1] != 0xd8) return false;
    // JPEG: walk the marker segments up to the first frame header.
    size_t i = 2;
    while (i + 4 <= n) {
        if (d[i] != 0xff) return false;
        unsigned char m = d[i + 1];
        // Extra 0xff bytes may pad the space before a marker, so move on by one and look again.
        if (m == 0xff) {
            ++i;
            continue;
        }
        // These markers stand alone with no length field; reading one would take the next marker's
        // bytes for a length.
        if (m == 0xd8 || m == 0x01 || (m >= 0xd0 && m <= 0xd7)) {
            i += 2;
            continue;
        }
        size_t len = be16(d + i + 2);
        if (len < 2) return false;
        // The frame headers lie in 0xc0 to 0xcf, but 0xc4, 0xc8 and 0xcc in that range are not
        // frames and carry no size.
        bool frame = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
        if (frame) {
            // Marker (2), length (2), precision (1), height (2) and width (2) make 9 bytes, with
            // height stored before width.
            if (i + 9 > n) return false;
            h = be16(d + i + 5), w = be16(d + i + 7);
            return true;
        }
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // is followed by the next at 20.
        i += 2 + len;
    }
    return false;
}

Image::~Image() {
    drop();
}

void Image::drop() {
    // The surface goes before buffer_, since its pixels may lie in that buffer.
    freePixels(pixels_);
    pixels_ = nullptr, opaque_ = false;
    buffer_ = PixelBuffer();
}

// Keeps decoded pixels in the drawing targets' own format, converted once here.
bool Image::adopt(PixelsHandle* decoded) {
    SDL_Surface* s = backend::sdl(decoded);
    if (!s) return false;
    if (s->w <= 0 || s->h <= 0) {
        SDL_FreeSurface(s);
        return false;
    }
    // From here s is either kept, owned by the surface that replaces it, or freed; the caller
    // never frees what it handed in. A failed conversion leaves kept null, which isOpaque accepts.
    SDL_Surface* kept = s;
    if (s->format->format == SDL_PIXELFORMAT_ABGR8888) {
        kept = swapToPictureFormat(s, opaque_);
    } else {
        if (s->format->format != backend::kPictureFormat) {
            kept = SDL_ConvertSurfaceFormat(s, backend::kPictureFormat, 0);
            SDL_FreeSurface(s);
        }
        opaque_ = backend::isOpaque(kept);
    }
    pixels_ = backend::handle(kept);
    return kept != nullptr;
}

bool Image::initWithPixels(Pixels&& pixels) {
    drop();
    const size_t pitch = size_t(pixels.width) * 4;
    // The byte count must match exactly, as the copy below trusts it: 100 by 50 needs a pitch of
    // 400 and 20000 bytes. The pitch must also fit the int SDL takes. The old picture is already
    // gone when this fails.
    if (pixels.empty() || pixels.rgba.size() != pitch * size_t(pixels.height) ||
        pitch > size_t(INT_MAX))
        return false;
    PixelBuffer buffer(pixels.rgba.size());
    SDL_Surface* s =
        buffer.data()
            ? SDL_CreateRGBSurfaceWithFormatFrom(buffer.data(), pixels.width, pixels.height, 32,
                                                 int(pitch), backend::kPictureFormat)
            : nullptr;
    if (!s) return false;
    // The surface borrows these bytes, so the image has to hold the buffer as long as the surface.
    buffer_ = std::move(buffer);
    threadWork().pixelBytesCopied += pixels.rgba.size();
    // RGBA bytes to the targets' ARGB words, in the one copy that is needed anyway.
    const uint8_t* src = pixels.rgba.data();
    uint8_t alpha = 0xff;
    for (int y = 0; y < pixels.height; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(s->pixels) +
                                              size_t(y) * size_t(s->pitch));
        for (int x = 0; x < pixels.width; ++x, src += 4) {
            alpha &= src[3];
            row[x] = (Uint32(src[3]) << 24) | (Uint32(src[0]) << 16) | (Uint32(src[1]) << 8) |
                     Uint32(src[2]);
        }
    }
    opaque_ = alpha == 0xff;
    pixels_ = backend::handle(s);
    return true;
}

bool Image::initWithImageFile(const std::string& fullPath) {
    drop();
#ifdef SKYVOLT_ASSET_PNG
    std::vector<unsigned char> bytes = assets::readAll(fullPath, kMaxFileBytes);
    // On this path the surface may show pixels held in buffer_, and opaque_ is filled by the
    // decoder, so adopt() is not needed.
    if (SDL_Surface* s =
            backend::decodeAssetPng(bytes.data(), bytes.size(), kMaxSide, buffer_, opaque_)) {
        pixels_ = backend::handle(s);
        return true;
    }
    const ImageLib* img = imageLib();
    if (!img) return false;
    // SDL reads straight from bytes, which must outlive the load; the final 1 makes the loader
    // close the stream. With nothing read, control falls through to opening the file as a stream.
    if (!bytes.empty())
        return adopt(backend::handle(
            img->loadRw(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1)));
#else
    const ImageLib* img = imageLib();
    if (!img) return false;
#endif
    SDL_RWops* rw = assets::open(fullPath);
    return rw && adopt(backend::handle(img->loadRw(rw, 1)));
}

int Image::getWidth() const {
    return pixels_ ? backend::sdl(pixels_)->w : 0;
}
int Image::getHeight() const {
    return pixels_ ? backend::sdl(pixels_)->h : 0;
}

Color4B Image::getPixel(int x, int y) const {
    SDL_Surface* s = backend::sdl(pixels_);
    // No picture or a position outside it gives transparent black instead of a read out of bounds.
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return Color4B{0, 0, 0, 0};
    const auto* row =
        static_cast<const unsigned char*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    Uint32 px = reinterpret_cast<const Uint32*>(row)[x];
    Color4B c;
    SDL_GetRGBA(px, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

namespace backend {

bool isOpaque(SDL_Surface* s) {
    if (!s) return false;
    // Other formats (colour keys, palettes) are rare here: blending them is always right.
    if (s->format->format != kPictureFormat) return false;
    // Stops at the first pixel that is not opaque, so only a fully opaque picture costs a whole
    // pass.
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const unsigned char*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 0xff) return false;
    }
    return true;
}

} // namespace backend

} // namespace eng
