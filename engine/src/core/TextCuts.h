// Where a line of text may be cut short, and the cut text with its ellipsis.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace eng {

/// Byte offsets after which `text` may be cut, in order: before each character that does not
/// belong to the one before it (marks, joiners, variation selectors, skin tones do). A broken
/// byte counts as a character.
std::vector<size_t> textCutPoints(const std::string& text);

/// The first `end` bytes of `text`, without the blanks before the cut, and "…".
std::string withEllipsis(const std::string& text, size_t end);

} // namespace eng
