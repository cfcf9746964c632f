#include "eng/SafeText.h"
#include <cstdint>
#include <cstdio>

namespace eng {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// Invisible characters that steer how the text around them is shown: the direction marks,
// embeddings, overrides and isolates (U+202E makes "d\u202Egnp.exe" read "dexe.png"), the
// zero-width spaces and joiners, the soft hyphen, the byte order mark.
bool isFormatControl(uint32_t cp) {
    return cp == 0x00ad || cp == 0x061c || cp == 0x180e || (cp >= 0x200b && cp <= 0x200f) ||
           (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2060 && cp <= 0x2064) ||
           (cp >= 0x2066 && cp <= 0x206f) || cp == 0xfeff || (cp >= 0xfff9 && cp <= 0xfffb);
}

// Pictographs that a zero-width joiner may join into one emoji (roughly Extended_Pictographic).
bool isPictograph(uint32_t cp) {
    return (cp >= 0x1f000 && cp <= 0x1faff) || (cp >= 0x2600 && cp <= 0x27bf) ||
           (cp >= 0x2300 && cp <= 0x23ff) || (cp >= 0x2b00 && cp <= 0x2bff) || cp == 0x00a9 ||
           cp == 0x00ae || cp == 0x203c || cp == 0x2049 || cp == 0x2122;
}

// What may stand between a pictograph and the joiner after it: the emoji presentation selector
// and the skin tones.
bool isEmojiModifier(uint32_t cp) {
    return cp == 0xfe0f || (cp >= 0x1f3fb && cp <= 0x1f3ff);
}

} // namespace

size_t utf8SequenceAt(const std::string& text, size_t i, uint32_t& cp) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    uint8_t b = byte(i);
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    size_t n;
    uint32_t min;
    if (b >= 0xc2 && b <= 0xdf)
        n = 2, min = 0x80, cp = b & 0x1f;
    else if (b >= 0xe0 && b <= 0xef)
        n = 3, min = 0x800, cp = b & 0x0f;
    else if (b >= 0xf0 && b <= 0xf4)
        n = 4, min = 0x10000, cp = b & 0x07;
    else
        return 0;
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3f);
    }
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return n;
}

std::string validUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        size_t n = utf8SequenceAt(text, i, cp);
        if (n == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

std::string printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool afterPictograph = false; // the last character (modifiers aside) was a pictograph
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        size_t n = utf8SequenceAt(text, i, cp);
        if (n == 0) {
            out += kReplacement;
            afterPictograph = false;
            ++i;
            continue;
        }
        bool escape = isFormatControl(cp);
        if (cp == 0x200d && afterPictograph) {
            // A joiner inside an emoji (a family, a profession) is part of it.
            uint32_t next = 0;
            escape = !(i + n < text.size() && utf8SequenceAt(text, i + n, next) > 0 &&
                       isPictograph(next));
        }
        if (!isEmojiModifier(cp)) afterPictograph = isPictograph(cp);
        char buf[16];
        if (cp == '\n')
            out += "\\n";
        else if (cp == '\r')
            out += "\\r";
        else if (cp == '\t')
            out += "\\t";
        else if (cp == '\\')
            out += "\\\\";
        else if (cp < 0x20 || cp == 0x7f) {
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(cp));
            out += buf;
        } else if (cp >= 0x80 && cp <= 0x9f) {
            std::snprintf(buf, sizeof buf, "\\u{%02x}", static_cast<unsigned>(cp));
            out += buf;
        } else if (escape) {
            std::snprintf(buf, sizeof buf, "\\u{%04x}", static_cast<unsigned>(cp));
            out += buf;
        } else {
            out.append(text, i, n);
        }
        i += n;
    }
    return out;
}

std::string terminalLine(const std::string& text) {
    std::string out = printable(text);
    if (out.size() <= kTerminalLineBytes) return out;
    // The escapes are ASCII, so only a multi-byte character can straddle the cut.
    size_t cut = kTerminalLineBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    const size_t left = out.size() - cut;
    out.resize(cut);
    return out + "... (" + std::to_string(left) + " more bytes)";
}

} // namespace eng
