// UTF-8 to UTF-16, for hosts that take UTF-16 strings (Java).
#pragma once
#include <string>
#include <string_view>

namespace eng {

/// Decodes UTF-8 strictly: each ill-formed sequence (stray or missing continuation bytes,
/// overlong forms, surrogates, code points past U+10FFFF) becomes one U+FFFD, as a maximal
/// valid prefix. Characters past the Basic Multilingual Plane become surrogate pairs.
std::u16string utf8ToUtf16(std::string_view utf8);

} // namespace eng
