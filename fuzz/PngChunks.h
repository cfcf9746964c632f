// PNG chunk checksums for the targets that mutate PNG files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

inline uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

// A mutated PNG nearly always fails its first checksum and goes no further; with the checksums
// made right again, the mutations reach the chunk and image data behind them. The chunks are
// walked from byte 8, after where the signature stands, up to the first that overruns the file.
inline void fixChecksums(std::vector<uint8_t>& png) {
    size_t i = 8;
    while (png.size() >= 8 && i + 12 <= png.size()) {
        size_t len = (size_t(png[i]) << 24) | (size_t(png[i + 1]) << 16) |
                     (size_t(png[i + 2]) << 8) | png[i + 3];
        if (len > png.size() - i - 12) break;
        uint32_t crc = crc32(png.data() + i + 4, len + 4);
        uint8_t* at = png.data() + i + 8 + len;
        at[0] = uint8_t(crc >> 24), at[1] = uint8_t(crc >> 16), at[2] = uint8_t(crc >> 8),
        at[3] = uint8_t(crc);
        i += 12 + len;
    }
}
