/*
 * Builds pictures as byte strings in memory, either with real encoders (spng, TurboJPEG, libjpeg)
 * or by writing the header fields by hand. The handmade PNGs get their framing from small
 * byte-order, checksum and chunk helpers, so what is wrong with them is the declared size or
 * length and not a bad checksum. The costly JPEGs start from generated noise that goes through
 * libjpeg with settings TurboJPEG does not offer. An encoder that fails yields an empty string, so
 * a test should check for that before it relies on a picture. Pixels and noise follow fixed
 * formulas and no state is kept between calls.
 */
#include "HostilePictures.h"
#include <spng.h>
#include <turbojpeg.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace testing_support::pictures {

namespace {

// Highest byte first, the order PNG uses: 257 becomes 00 00 01 01.
void be32(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xff);
}
void le16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xff), out += static_cast<char>((v >> 8) & 0xff);
}
// Low half first, for TIFF and RIFF: 0x12345678 becomes 78 56 34 12.
void le32(std::string& out, uint32_t v) {
    le16(out, v & 0xffff), le16(out, v >> 16);
}

// The CRC-32 that PNG asks for, worked out bit by bit without a table. Subtracting the lowest bit
// from zero gives a mask of all ones or all zeros, so the polynomial is applied only when that bit
// was set.
uint32_t crc32(const std::string& bytes) {
    uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

// The length counts the data alone, while the checksum covers type and data but not the length. An
// empty chunk is thus 12 bytes. The type must have at least four characters.
std::string chunk(const char* type, const std::string& data) {
    std::string out;
    be32(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    be32(out, crc32(body));
    return out;
}

// The explicit length 5 is needed because the bytes include zeros, which would end a plain C
// string. With 13 bytes of data the whole chunk comes to 25.
std::string ihdr(uint32_t w, uint32_t h) {
    std::string d;
    be32(d, w), be32(d, h);
    d += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, not interlaced
    return chunk("IHDR", d);
}

const std::string kPngMagic("\x89PNG\r\n\x1a\n", 8);

// Spaces after the closing tag leave the SVG well formed. Without the check, a text that is too
// long would make the subtraction wrap round to a huge count.
std::string padTo(std::string s, size_t size) {
    if (s.size() > size) throw std::logic_error("fixture longer than its size");
    return s + std::string(size - s.size(), ' ');
}

// Noise: nothing for the entropy coder to save, the most work for a decoder per pixel.
std::vector<unsigned char> noiseRgb(int w, int h) {
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    // A xorshift generator: the seed must not be zero, or every value after it would be zero too.
    // A fixed seed gives the same noise on each run.
    uint32_t x = 2463534242u;
    for (auto& b : rgb) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = static_cast<unsigned char>(x);
    }
    return rgb;
}

// mgr has to stay the first member: libjpeg hands back only a pointer to it, and encodeFailed
// casts that to the whole struct to find the landing.
struct EncodeFailure {
    jpeg_error_mgr mgr;
    std::jmp_buf landing;
};

// libjpeg requires that its error handler does not return, so this jumps back to the setjmp in
// encodeWithLibjpeg, which then sees 1 and reports failure.
[[noreturn]] void encodeFailed(j_common_ptr c) {
    std::longjmp(reinterpret_cast<EncodeFailure*>(c->err)->landing, 1);
}

// Kept by the caller and not as locals of the encoding function, because locals changed after
// setjmp have no dependable value once longjmp has come back.
struct Encoding {
    jpeg_compress_struct cinfo;
    EncodeFailure failure;
    jpeg_scan_info scans[64];
    unsigned char* out = nullptr;
    unsigned long len = 0;
};

// libjpeg's own interface, for what TurboJPEG's cannot make (arithmetic coding, scan scripts).
// Nothing with a destructor lives between libjpeg's longjmp and its landing here.
bool encodeWithLibjpeg(Encoding& e, const unsigned char* rgb, int w, int h, bool arithmetic,
                       int scanCount) {
    e.cinfo.err = jpeg_std_error(&e.failure.mgr);
    // Must replace the standard handler before any other libjpeg call, since that one ends the
    // process on an error.
    e.failure.mgr.error_exit = encodeFailed;
    if (setjmp(e.failure.landing)) {
        jpeg_destroy_compress(&e.cinfo);
        return false;
    }
    jpeg_create_compress(&e.cinfo);
    // With out null and len zero, libjpeg allocates the buffer itself and stores the final pointer
    // and size when compression finishes. The buffer then belongs to the caller.
    jpeg_mem_dest(&e.cinfo, &e.out, &e.len);
    e.cinfo.image_width = JDIMENSION(w), e.cinfo.image_height = JDIMENSION(h);
    e.cinfo.input_components = 3, e.cinfo.in_color_space = JCS_RGB;
    // Needs the input colour space set above, from which it picks the colours of the file; quality
    // and arithmetic coding come after it, or it would reset them.
    jpeg_set_defaults(&e.cinfo);
    jpeg_set_quality(&e.cinfo, 100, TRUE);
    e.cinfo.arith_code = arithmetic ? TRUE : FALSE;
    if (scanCount > 1) {
        // One DC scan of all three components, then each component's AC coefficients in
        // bands, one scan a band: every scan is a pass over that component's blocks.
        int n = 0;
        // A component's DC scan has to come before its AC scans in a progressive file.
        e.scans[n++] = {3, {0, 1, 2, 0}, 0, 0, 0, 0};
        // Rounds down, so counts of the form 3k + 1 are met exactly: 64 gives 21 bands and 1 + 3 x
        // 21 = 64 scans. With 7 there are two bands, coefficients 1 to 31 and 32 to 63, with no
        // gap or overlap.
        const int bands = (scanCount - 1) / 3;
        for (int comp = 0; comp < 3; ++comp)
            for (int b = 0; b < bands; ++b)
                e.scans[n++] = {1, {comp, 0, 0, 0}, 1 + 63 * b / bands, 63 * (b + 1) / bands, 0, 0};
        e.cinfo.scan_info = e.scans;
        e.cinfo.num_scans = n;
    }
    jpeg_start_compress(&e.cinfo, TRUE);
    // jpeg_write_scanlines moves next_scanline on, so the loop needs no counter of its own.
    while (e.cinfo.next_scanline < e.cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rgb) + size_t(e.cinfo.next_scanline) * w * 3;
        jpeg_write_scanlines(&e.cinfo, &row, 1);
    }
    jpeg_finish_compress(&e.cinfo);
    jpeg_destroy_compress(&e.cinfo);
    return true;
}

std::string libjpegNoise(int w, int h, bool arithmetic, int scans) {
    // The script array in Encoding has 64 places; a higher count would write past its end.
    if (scans > 64) throw std::logic_error("too many scans for the script");
    const std::vector<unsigned char> rgb = noiseRgb(w, h);
    auto e = std::make_unique<Encoding>();
    std::string out;
    if (encodeWithLibjpeg(*e, rgb.data(), w, h, arithmetic, scans))
        out.assign(reinterpret_cast<char*>(e->out), e->len);
    std::free(e->out);
    return out;
}

} // namespace

std::string jpegArithmetic(int w, int h) {
    return libjpegNoise(w, h, true, 1);
}

std::string jpegProgressiveScans(int w, int h, int scans) {
    return libjpegNoise(w, h, false, scans);
}

std::vector<unsigned char> referenceRgba(const std::string& jpeg) {
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    const auto* d = reinterpret_cast<const unsigned char*>(jpeg.data());
    std::vector<unsigned char> out;
    // The header is read first because the output has to be sized before decoding. A decode that
    // reports failure empties the buffer, so half-filled pixels are never returned.
    if (tjDecompressHeader3(tj, d, jpeg.size(), &w, &h, &subsamp, &colorspace) == 0) {
        out.resize(size_t(w) * h * 4);
        if (tjDecompress2(tj, d, jpeg.size(), out.data(), w, 0, h, TJPF_RGBA, 0) != 0) out.clear();
    }
    tjDestroy(tj);
    return out;
}

std::string png(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    // Every pixel is opaque, so blending or premultiplying by alpha cannot change its colours. The
    // others count up and wrap at 256: the first pixel is 0, 1, 2, 255, the second 4, 5, 6, 255.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : i);
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr hdr{};
    hdr.width = static_cast<uint32_t>(w), hdr.height = static_cast<uint32_t>(h);
    hdr.bit_depth = 8, hdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx, &hdr);
    std::string out;
    if (spng_encode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
        size_t len = 0;
        int err = 0;
        void* buf = spng_get_png_buffer(ctx, &len, &err);
        if (buf) out.assign(static_cast<char*>(buf), len);
        // spng hands the finished buffer over to the caller, who has to free it; freeing the
        // context does not.
        std::free(buf);
    }
    spng_ctx_free(ctx);
    return out;
}

std::string jpeg(int w, int h, bool progressive) {
    std::vector<unsigned char> rgba(size_t(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i * 7);
    tjhandle tj = tjInitCompress();
    unsigned char* buf = nullptr;
    unsigned long len = 0;
    std::string out;
    if (tjCompress2(tj, rgba.data(), w, 0, h, TJPF_RGBA, &buf, &len, TJSAMP_420, 80,
                    progressive ? TJFLAG_PROGRESSIVE : 0) == 0)
        out.assign(reinterpret_cast<char*>(buf), len);
    tjFree(buf);
    tjDestroy(tj);
    return out;
}

std::string pngDeclaring(unsigned w, unsigned h) {
    // A zlib stream of a few zero bytes: far too little for the declared rows.
    const std::string idat("\x78\x9c\x63\x60\x60\x60\x00\x00\x00\x04\x00\x01", 12);
    return kPngMagic + ihdr(w, h) + chunk("IDAT", idat) + chunk("IEND", "");
}

std::string pngEndlessChunk() {
    std::string out = kPngMagic + ihdr(1, 1);
    // Written by hand because chunk() would put in the true length.
    be32(out, 0x7fffffffu);
    out += "IDAT";
    return out; // 8 + 25 + 8 = 41 bytes
}

std::string jpegThenSvg135() {
    // SOI, then a baseline frame header declaring 257 x 257, one component.
    std::string s("\xff\xd8\xff\xc0\x00\x0b\x08\x01\x01\x01\x01\x01\x01\x11\x00", 15);
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" height=\"20000\">"
         "<rect width=\"20000\" height=\"20000\"/></svg>";
    return padTo(s, 135);
}

std::string jpegThenSvg87() {
    // SOI and an APP0 segment whose length runs past the end: no JPEG reader takes it.
    std::string s("\xff\xd8\xff\xe0\xff\xff", 6);
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30000\" height=\"30000\"/>";
    return padTo(s, 87);
}

std::string jpegManyScans(int w, int h, int scans) {
    std::string base = jpeg(w, h, true);
    // After the first scan's header and data, the same header again and again with no data.
    size_t sos = base.find("\xff\xda");
    // With no scan, or below with no second one, there is no place for the copies and the picture
    // is returned as it is.
    if (sos == std::string::npos) return base;
    // Big-endian, and it counts its own two bytes but not the marker before them. A length of 12
    // therefore means 14 bytes to copy, the 2 + len below.
    size_t len = (static_cast<unsigned char>(base[sos + 2]) << 8) |
                 static_cast<unsigned char>(base[sos + 3]);
    std::string header = base.substr(sos, 2 + len);
    // Inside scan data an FF byte is always followed by a zero, so this pair can only be the next
    // scan's marker.
    size_t next = base.find("\xff\xda", sos + 2 + len);
    if (next == std::string::npos) return base;
    std::string extra;
    for (int i = 0; i < scans; ++i) extra += header;
    // The copies go between the first scan's data and the second scan, so the rest of the picture
    // still follows them.
    return base.substr(0, next) + extra + base.substr(next);
}

std::string svg(int w, int h) {
    return "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           std::to_string(w) + "\" height=\"" + std::to_string(h) + "\"><rect width=\"" +
           std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" fill=\"red\"/></svg>";
}

std::string tiff(unsigned w, unsigned h) {
    std::string s("II*\0", 4);
    le32(s, 8); // first directory
    const uint16_t tags[][2] = {{256, 4}, {257, 4}, {258, 3}, {259, 3}, {262, 3},
                                {273, 4}, {277, 3}, {278, 4}, {279, 4}};
    // In the order of the tags above. The 122 is where the pixel data starts: 8 bytes of header, 2
    // for the count, 9 entries of 12 and 4 for the next directory's offset.
    const uint32_t values[] = {w, h, 8, 1, 2, 122, 3, h, w * h * 3};
    le16(s, 9);
    for (size_t i = 0; i < 9; ++i) {
        // Each entry holds one value. The 16-bit ones can be written as 32 bits too, because
        // little-endian order puts their bytes first.
        le16(s, tags[i][0]), le16(s, tags[i][1]), le32(s, 1), le32(s, values[i]);
    }
    le32(s, 0);
    return s + std::string(16, '\0');
}

std::string webp(unsigned w, unsigned h) {
    // VP8L: signature byte, then 14-bit width-1 and height-1.
    std::string vp8l("\x2f", 1);
    // Each side has 14 bits, so 1 to 16384 can be declared; 16385 would wrap round to 1.
    uint32_t bits = ((w - 1) & 0x3fff) | (((h - 1) & 0x3fff) << 14);
    le32(vp8l, bits);
    vp8l += std::string(16, '\0');
    std::string body = "WEBPVP8L";
    le32(body, static_cast<uint32_t>(vp8l.size()));
    body += vp8l;
    std::string s = "RIFF";
    // Counts what follows this field, from the WEBP tag to the end.
    le32(s, static_cast<uint32_t>(body.size()));
    return s + body;
}

} // namespace testing_support::pictures
