// Text from outside (a server, a save) made safe to print: valid UTF-8, no control characters.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {

/// Length of the valid UTF-8 sequence at text[i], its code point in `cp`; 0 when there is none
/// there (a bad byte, an overlong form, a surrogate, past U+10FFFF, cut off).
size_t utf8SequenceAt(const std::string& text, size_t i, uint32_t& cp);

/// The text with every invalid UTF-8 sequence (bad bytes, overlong forms, surrogates, code
/// points past U+10FFFF, cut-off sequences) replaced by U+FFFD.
std::string validUtf8(const std::string& text);

/// validUtf8, then every control character (C0, DEL, C1), every invisible format control
/// (direction marks, overrides and isolates, zero-width spaces, joiners outside an emoji) and
/// the backslash written as an escape (backslash n, r, t, a doubled backslash, xNN, u{NN} for
/// C1, u{NNNN} for the format controls), so that a terminal shows it instead of obeying it.
std::string printable(const std::string& text);

/// The most bytes of one line that reach a terminal.
constexpr size_t kTerminalLineBytes = 2000;

/// printable, cut to kTerminalLineBytes on a character boundary with a note of how much was
/// left out: what a log line or a start-up error shows on stderr.
std::string terminalLine(const std::string& text);

} // namespace eng
