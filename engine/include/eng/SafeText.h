// Text from outside (a server, a save) made safe to print: valid UTF-8, no control characters.
#pragma once
#include <string>

namespace eng {

/// The text with every invalid UTF-8 sequence (bad bytes, overlong forms, surrogates, code
/// points past U+10FFFF, cut-off sequences) replaced by U+FFFD.
std::string validUtf8(const std::string& text);

/// validUtf8, then every control character (C0, DEL, C1) and the backslash written as an escape
/// (backslash n, r, t, a doubled backslash, xNN, or u{NN} for C1), so that a terminal shows it
/// instead of obeying it.
std::string printable(const std::string& text);

} // namespace eng
