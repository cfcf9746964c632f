#include "eng/PictureDecoder.h"
#include "eng/ThreadWork.h"
#include <spng.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio> // jpeglib.h uses FILE and size_t without including them
#include <cstring>
#include <memory>

#include <jpeglib.h>

namespace eng {

namespace {

using Clock = std::chrono::steady_clock;

const uint8_t kPngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Ancillary chunks are kept in memory by the decoder: icons need none of any size.
constexpr size_t kPngChunkLimit = 256u << 10;
constexpr size_t kPngChunkCache = 1u << 20;

unsigned be16(const uint8_t* p) {
    return (unsigned(p[0]) << 8) | p[1];
}

struct Budget {
    Clock::time_point start = Clock::now();
    double seconds;
    const std::atomic<bool>* cancel;
    bool over() const {
        if (cancel && cancel->load(std::memory_order_relaxed)) return true;
        if (seconds <= 0) return false;
        return std::chrono::duration<double>(Clock::now() - start).count() > seconds;
    }
};

// One slice of work done (a row of a PNG, a row of blocks of a JPEG): true when the decoding is
// to stop, cancelled or over its budget.
bool sliceDone(const Budget& budget, DecodeWork* work) {
    if (work) {
        ++work->slices;
        if (work->afterSlice) work->afterSlice(*work);
    }
    return budget.over();
}

bool sizeFits(unsigned w, unsigned h, const DecodeLimits& limits) {
    return w > 0 && h > 0 && w <= limits.maxSide && h <= limits.maxSide;
}

bool decodePng(const uint8_t* data, size_t len, const DecodeLimits& limits, const Budget& budget,
               DecodeWork* work, Pixels& out) {
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx) return false;
    spng_ctx* c = ctx.get();
    if (spng_set_image_limits(c, limits.maxSide, limits.maxSide) ||
        spng_set_chunk_limits(c, kPngChunkLimit, kPngChunkCache) ||
        spng_set_png_buffer(c, data, len))
        return false;
    spng_ihdr ihdr{};
    if (spng_get_ihdr(c, &ihdr) || !sizeFits(ihdr.width, ihdr.height, limits)) return false;
    size_t size = 0;
    if (spng_decoded_image_size(c, SPNG_FMT_RGBA8, &size)) return false;
    if (size != size_t(ihdr.width) * ihdr.height * 4) return false;
    PixelBytes rgba(size);
    if (spng_decode_image(c, nullptr, 0, SPNG_FMT_RGBA8,
                          SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
        return false;
    // Row by row, so that a picture over its budget is given up on the way.
    const size_t stride = size_t(ihdr.width) * 4;
    if (budget.over()) return false;
    for (;;) {
        spng_row_info row{};
        int rc = spng_get_row_info(c, &row);
        if (rc == SPNG_EOI) break;
        if (rc || row.row_num >= ihdr.height) return false;
        rc = spng_decode_row(c, rgba.data() + size_t(row.row_num) * stride, stride);
        if (rc == SPNG_EOI) break;
        if (rc || sliceDone(budget, work)) return false;
    }
    // The rest of the file up to its end: checksums of the last data chunk included.
    if (spng_decode_chunks(c)) return false;
    out.width = static_cast<int>(ihdr.width);
    out.height = static_cast<int>(ihdr.height);
    out.rgba = std::move(rgba);
    return true;
}

// Walks the marker segments: the frame's declared size and the number of scans, without
// decoding. Scans are counted before decoding because one decoding pass per scan is what a
// hostile file multiplies.
bool jpegLayout(const uint8_t* d, size_t n, unsigned& w, unsigned& h, unsigned& scans) {
    w = h = scans = 0;
    bool frame = false;
    size_t i = 2;
    while (i + 1 < n) {
        if (d[i] != 0xff) return false;
        uint8_t m = d[i + 1];
        if (m == 0xff) {
            ++i;
            continue;
        }
        if (m == 0xd9) break; // end of image
        if (m == 0x01 || (m >= 0xd0 && m <= 0xd7)) {
            i += 2;
            continue;
        }
        if (i + 4 > n) return false;
        size_t seg = be16(d + i + 2);
        if (seg < 2 || i + 2 + seg > n) return false;
        bool sof = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
        if (sof) {
            if (frame || seg < 8) return false;
            h = be16(d + i + 5), w = be16(d + i + 7);
            frame = true;
        }
        i += 2 + seg;
        if (m != 0xda) continue;
        if (!frame) return false;
        ++scans;
        // Entropy-coded data: a marker is 0xff followed by neither a stuffed zero nor a restart.
        while (i + 1 < n) {
            if (d[i] == 0xff && d[i + 1] != 0x00 && !(d[i + 1] >= 0xd0 && d[i + 1] <= 0xd7) &&
                d[i + 1] != 0xff)
                break;
            ++i;
        }
    }
    return frame && scans > 0;
}

// libjpeg leaves a failing decoding by longjmp: everything between the jump and its landing is
// libjpeg's C or trivially destructible, and the state it lands on lives in the caller's frame.
struct JpegFailure {
    jpeg_error_mgr mgr; // first: libjpeg hands back a pointer to it
    std::jmp_buf landing;
};

struct JpegSession {
    jpeg_decompress_struct cinfo;
    JpegFailure failure;
};

[[noreturn]] void jpegFail(j_common_ptr c) {
    std::longjmp(reinterpret_cast<JpegFailure*>(c->err)->landing, 1);
}

// Warnings (data cut short, bogus progression) count as failures: an icon is whole or blank.
void jpegMessage(j_common_ptr c, int level) {
    if (level < 0) jpegFail(c);
}

// The work itself, slice by slice; false to give up. Nothing here has a destructor.
bool readJpeg(jpeg_decompress_struct& c, unsigned w, unsigned h, unsigned maxScans,
              const Budget& budget, DecodeWork* work, uint8_t* rgba) {
    if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK) return false;
    // The library's own reading of the header must agree with ours.
    if (c.image_width != w || c.image_height != h) return false;
    c.out_color_space = JCS_EXT_RGBA;
    // A file of several scans is read whole first, a row of blocks of one scan a slice; one of
    // a single scan is decoded as its rows are read.
    const bool scans = jpeg_has_multiple_scans(&c);
    c.buffered_image = scans ? TRUE : FALSE;
    if (!jpeg_start_decompress(&c)) return false;
    if (c.output_width != w || c.output_height != h || c.output_components != 4) return false;
    if (scans) {
        for (;;) {
            const int rc = jpeg_consume_input(&c);
            if (rc == JPEG_REACHED_EOI) break;
            if (rc == JPEG_SUSPENDED || unsigned(c.input_scan_number) > maxScans) return false;
            if (sliceDone(budget, work)) return false;
        }
        if (!jpeg_start_output(&c, c.input_scan_number)) return false;
    }
    const size_t stride = size_t(w) * 4;
    constexpr unsigned kRowsPerSlice = 16; // a row of blocks at the most subsampling
    JSAMPROW rows[kRowsPerSlice];
    while (c.output_scanline < h) {
        const unsigned first = c.output_scanline, n = std::min(kRowsPerSlice, h - first);
        for (unsigned i = 0; i < n; ++i) rows[i] = rgba + size_t(first + i) * stride;
        if (jpeg_read_scanlines(&c, rows, n) == 0) return false;
        if (sliceDone(budget, work)) return false;
    }
    if (scans && !jpeg_finish_output(&c)) return false;
    return jpeg_finish_decompress(&c) == TRUE;
}

bool decodeJpegInto(JpegSession& s, const uint8_t* data, size_t len, unsigned w, unsigned h,
                    unsigned maxScans, const Budget& budget, DecodeWork* work, uint8_t* rgba) {
    s.cinfo.err = jpeg_std_error(&s.failure.mgr);
    s.failure.mgr.error_exit = jpegFail;
    s.failure.mgr.emit_message = jpegMessage;
    if (setjmp(s.failure.landing)) {
        jpeg_destroy_decompress(&s.cinfo);
        return false;
    }
    jpeg_create_decompress(&s.cinfo);
    jpeg_mem_src(&s.cinfo, data, static_cast<unsigned long>(len));
    const bool ok = readJpeg(s.cinfo, w, h, maxScans, budget, work, rgba);
    jpeg_destroy_decompress(&s.cinfo);
    return ok;
}

bool decodeJpeg(const uint8_t* data, size_t len, const DecodeLimits& limits, const Budget& budget,
                DecodeWork* work, Pixels& out) {
    unsigned w = 0, h = 0, scans = 0;
    if (!jpegLayout(data, len, w, h, scans) || !sizeFits(w, h, limits) ||
        scans > limits.maxJpegScans)
        return false;
    PixelBytes rgba(size_t(w) * h * 4);
    auto session = std::make_unique<JpegSession>();
    if (!decodeJpegInto(*session, data, len, w, h, limits.maxJpegScans, budget, work, rgba.data()))
        return false;
    out.width = int(w);
    out.height = int(h);
    out.rgba = std::move(rgba);
    return true;
}

} // namespace

PictureFormat sniffPicture(const uint8_t* data, size_t len) {
    if (!data) return PictureFormat::Unknown;
    if (len >= 8 && std::memcmp(data, kPngMagic, 8) == 0) return PictureFormat::Png;
    if (len >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff)
        return PictureFormat::Jpeg;
    return PictureFormat::Unknown;
}

bool decodePicture(const uint8_t* data, size_t len, const DecodeLimits& limits, Pixels& out,
                   const std::atomic<bool>* cancel, DecodeWork* work) {
    out = Pixels{};
    ++threadWork().picturesDecoded;
    if (!data || len == 0 || len > limits.maxInputBytes) return false;
    Budget budget{Clock::now(), limits.budgetSeconds, cancel};
    Pixels decoded;
    bool ok = false;
    switch (sniffPicture(data, len)) {
    case PictureFormat::Png:
        ok = decodePng(data, len, limits, budget, work, decoded);
        break;
    case PictureFormat::Jpeg:
        ok = decodeJpeg(data, len, limits, budget, work, decoded);
        break;
    case PictureFormat::Unknown:
        return false;
    }
    // The decoded size is judged again: the pixels must be what the header promised.
    if (!ok || !sizeFits(unsigned(decoded.width), unsigned(decoded.height), limits) ||
        decoded.rgba.size() != size_t(decoded.width) * size_t(decoded.height) * 4)
        return false;
    if (limits.fitSide > 0) shrinkToFit(decoded, limits.fitSide);
    out = std::move(decoded);
    return true;
}

void shrinkToFit(Pixels& p, unsigned side) {
    if (p.empty() || side == 0) return;
    const size_t w = size_t(p.width), h = size_t(p.height);
    if (w <= side && h <= side) return;
    const double scale = std::min(double(side) / double(w), double(side) / double(h));
    const size_t dw = std::max<size_t>(1, size_t(double(w) * scale));
    const size_t dh = std::max<size_t>(1, size_t(double(h) * scale));
    PixelBytes out(dw * dh * 4);
    // Each target pixel averages the source rows and columns that fall into it; colour is
    // weighted by alpha, so transparent pixels do not darken the edges.
    for (size_t y = 0; y < dh; ++y) {
        const size_t y0 = y * h / dh, y1 = std::max(y0 + 1, (y + 1) * h / dh);
        for (size_t x = 0; x < dw; ++x) {
            const size_t x0 = x * w / dw, x1 = std::max(x0 + 1, (x + 1) * w / dw);
            uint64_t r = 0, g = 0, b = 0, a = 0;
            for (size_t sy = y0; sy < y1; ++sy) {
                const uint8_t* px = p.rgba.data() + (sy * w + x0) * 4;
                for (size_t sx = x0; sx < x1; ++sx, px += 4) {
                    r += uint64_t(px[0]) * px[3], g += uint64_t(px[1]) * px[3];
                    b += uint64_t(px[2]) * px[3], a += px[3];
                }
            }
            const uint64_t n = uint64_t(y1 - y0) * (x1 - x0);
            uint8_t* d = out.data() + (y * dw + x) * 4;
            d[0] = a ? uint8_t(r / a) : 0, d[1] = a ? uint8_t(g / a) : 0;
            d[2] = a ? uint8_t(b / a) : 0, d[3] = uint8_t(a / n);
        }
    }
    p.width = int(dw), p.height = int(dh), p.rgba = std::move(out);
}

} // namespace eng
