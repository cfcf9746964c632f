/*
 * Walks UTF-8 text one sequence at a time and notes where each new character starts, so that a cut
 * taken there splits no sequence and parts no mark from its base.
 */
#include "core/TextCuts.h"
#include "eng/SafeText.h"
#include <cstdint>

namespace eng {

namespace {

// Marks, joiners, variation selectors and skin tones belong to the character before them.
bool joinsPrevious(uint32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
           (cp >= 0x20D0 && cp <= 0x20FF) || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           (cp >= 0xFE20 && cp <= 0xFE2F) || (cp >= 0x1F3FB && cp <= 0x1F3FF) ||
           (cp >= 0xE0020 && cp <= 0xE007F) || (cp >= 0xE0100 && cp <= 0xE01EF) || cp == 0x3099 ||
           cp == 0x309A;
}

} // namespace

std::vector<size_t> textCutPoints(const std::string& text) {
    std::vector<size_t> cuts;
    bool afterJoiner = false;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        size_t n = utf8SequenceAt(text, i, cp);
        // A step of one byte gets the loop past a broken sequence, and U+FFFD joins nothing, so
        // that byte can be cut before.
        if (n == 0) n = 1, cp = 0xFFFD;
        // Neither offset 0 nor the end is listed: "abc" gives 1 and 2.
        if (i > 0 && !joinsPrevious(cp) && !afterJoiner) cuts.push_back(i);
        afterJoiner = cp == 0x200D;
        i += n;
    }
    return cuts;
}

std::string withEllipsis(const std::string& text, size_t end) {
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    return text.substr(0, end) + "\u2026";
}

} // namespace eng
