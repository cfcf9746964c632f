// Pictures a hostile server might send, made on the spot (no committed blobs), and honest ones
// to compare with.
#pragma once
#include <string>
#include <vector>

namespace testing_support::pictures {

/// A real PNG, w x h, RGBA.
std::string png(int w, int h);
/// A real JPEG, w x h; progressive when asked.
std::string jpeg(int w, int h, bool progressive = false);
/// An arithmetic-coded JPEG of noise, w x h, at quality 100: the costliest single scan.
std::string jpegArithmetic(int w, int h);
/// A well-formed progressive JPEG of noise, w x h, with `scans` scans (at most 64): each one a
/// pass over the blocks of a component.
std::string jpegProgressiveScans(int w, int h, int scans);
/// TurboJPEG's own decoding of a JPEG to RGBA, to compare with; empty when it fails.
std::vector<unsigned char> referenceRgba(const std::string& jpeg);
/// A PNG whose header declares w x h over a tiny body (a decompression bomb's shape).
std::string pngDeclaring(unsigned w, unsigned h);
/// 41 bytes: a PNG whose data chunk declares 2^31-1 bytes that are not there.
std::string pngEndlessChunk();
/// Starts like a JPEG declaring 257 x 257, goes on as an SVG declaring 20000 x 20000 (135 bytes).
std::string jpegThenSvg135();
/// A JPEG start that no JPEG check accepts, then an SVG declaring 30000 x 30000 (87 bytes).
std::string jpegThenSvg87();
/// A progressive JPEG w x h with `scans` extra empty scans: each one a pass over every block.
std::string jpegManyScans(int w, int h, int scans);
std::string svg(int w, int h);
/// A little-endian TIFF header declaring w x h.
std::string tiff(unsigned w, unsigned h);
/// A lossless WebP header declaring w x h.
std::string webp(unsigned w, unsigned h);

} // namespace testing_support::pictures
