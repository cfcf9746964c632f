/*
 * Turns the text of Android's font configuration into an ordered list of font files to try.
 * parseFontsXml pulls tags and text from Reader, a small forward-only XML scanner, and builds
 * families with their fonts. chooseFonts then picks the families that suit a script and sorts the
 * fonts of each by closeness to upright bold. Malformed input or a breached limit ends the parse,
 * and the families gathered up to that point are still returned. No font file is opened here, so a
 * chosen path may not exist.
 */
#include "android/FontsXml.h"
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace eng::android_fonts {

namespace {

constexpr size_t kMaxFamilies = 512;
constexpr size_t kMaxFontsPerFamily = 64;
constexpr size_t kMaxValue = 256; // an attribute's value, a file name
constexpr size_t kMaxAttributes = 16;

struct Tag {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    bool closing = false;     // </name>
    bool selfClosing = false; // <name ... />
    // A repeated attribute yields its first value. The pointer dies when the tag is next read
    // into, since readTag resets it.
    const std::string* get(const char* key) const {
        for (auto& [k, v] : attributes)
            if (k == key) return &v;
        return nullptr;
    }
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == ':' || c == '.';
}

// Only the five predefined entities; anything else is malformed here.
bool unescape(std::string_view raw, std::string& out) {
    out.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        const size_t end = raw.find(';', i);
        // The distance counts the ampersand and the name: 5 for "&quot;", the longest entity
        // accepted. The bound rejects a stray ampersand whose next semicolon is far away.
        if (end == std::string_view::npos || end - i > 6) return false;
        const std::string_view e = raw.substr(i + 1, end - i - 1);
        if (e == "amp")
            out += '&';
        else if (e == "lt")
            out += '<';
        else if (e == "gt")
            out += '>';
        else if (e == "quot")
            out += '"';
        else if (e == "apos")
            out += '\'';
        else
            return false;
        i = end;
    }
    return out.size() <= kMaxValue;
}

class Reader {
  public:
    // The text is not copied: it must outlive the reader and the views that next() hands out.
    explicit Reader(std::string_view text) : s_(text) {}

    enum class Got { Tag, Text, End, Bad };

    // The next tag or run of text; comments, declarations and processing instructions skipped.
    Got next(Tag& tag, std::string_view& text) {
        for (;;) {
            if (at_ >= s_.size()) return Got::End;
            if (s_[at_] != '<') {
                const size_t end = std::min(s_.find('<', at_), s_.size());
                text = s_.substr(at_, end - at_);
                at_ = end;
                return Got::Text;
            }
            Skip skipped = Skip::No;
            // "<!--" has to be tried before "<!": a comment may contain '>', and the shorter
            // pattern would end "<!-- a > b -->" at the first one.
            for (auto [open, close] : {std::pair{"<!--", "-->"}, {"<?", "?>"}, {"<!", ">"}})
                if ((skipped = skip(open, close)) != Skip::No) break;
            if (skipped == Skip::Yes) continue;
            if (skipped == Skip::Unclosed) return Got::Bad;
            return readTag(tag) ? Got::Tag : Got::Bad;
        }
    }

  private:
    enum class Skip { No, Yes, Unclosed };

    Skip skip(std::string_view open, std::string_view close) {
        if (s_.substr(at_, open.size()) != open) return Skip::No;
        const size_t end = s_.find(close, at_ + open.size());
        if (end == std::string_view::npos) return Skip::Unclosed;
        at_ = end + close.size();
        return Skip::Yes;
    }

    void spaces() {
        while (at_ < s_.size() && isSpace(s_[at_])) ++at_;
    }

    // Reading stops after kMaxValue characters; the last test then fails a longer name instead of
    // splitting it in two.
    bool name(std::string& out) {
        const size_t start = at_;
        while (at_ < s_.size() && isNameChar(s_[at_]) && at_ - start < kMaxValue) ++at_;
        out.assign(s_.substr(start, at_ - start));
        return !out.empty() && (at_ >= s_.size() || !isNameChar(s_[at_]));
    }

    bool readTag(Tag& tag) {
        tag = Tag{};
        ++at_; // '<'
        if (at_ < s_.size() && s_[at_] == '/') tag.closing = true, ++at_;
        if (!name(tag.name)) return false;
        for (;;) {
            spaces();
            if (at_ >= s_.size()) return false;
            if (s_[at_] == '>') {
                ++at_;
                return true;
            }
            if (s_[at_] == '/' && !tag.closing) {
                if (at_ + 1 >= s_.size() || s_[at_ + 1] != '>') return false;
                at_ += 2;
                tag.selfClosing = true;
                return true;
            }
            // After a closing tag's name only spaces and '>' are allowed, so anything else that
            // gets here is malformed.
            if (tag.closing || tag.attributes.size() >= kMaxAttributes) return false;
            std::string key, value;
            if (!name(key)) return false;
            spaces();
            if (at_ >= s_.size() || s_[at_] != '=') return false;
            ++at_;
            spaces();
            if (at_ >= s_.size() || (s_[at_] != '"' && s_[at_] != '\'')) return false;
            const char quote = s_[at_++];
            const size_t end = s_.find(quote, at_);
            // Bounds the raw text, which can be six times as long as its decoded value: 256 quotes
            // written as "&quot;" take 1536 characters. unescape then checks the decoded length.
            if (end == std::string_view::npos || end - at_ > kMaxValue * 6) return false;
            const std::string_view raw = s_.substr(at_, end - at_);
            if (raw.find('<') != std::string_view::npos || !unescape(raw, value)) return false;
            at_ = end + 1;
            tag.attributes.emplace_back(std::move(key), std::move(value));
        }
    }

    std::string_view s_;
    size_t at_ = 0;
};

// On failure out is left untouched, so a caller's default stands. The whole string must be a
// number; "700px" fails because strtol stops at the 'p'. Six characters at most keep the value
// well within a long.
bool toInt(const std::string& s, int lo, int hi, int& out) {
    if (s.empty() || s.size() > 6) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// The folder's own files only: no way out of it, and nothing that is not a name.
bool bareFileName(const std::string& f) {
    if (f.empty() || f.size() > kMaxValue || f == "." || f == "..") return false;
    // Without the cast, bytes of non-ASCII UTF-8 would be negative where char is signed and be
    // refused as control characters.
    return std::all_of(f.begin(), f.end(), [](char c) {
        return c != '/' && c != '\\' && static_cast<unsigned char>(c) >= 0x20;
    });
}

std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && isSpace(s[a])) ++a;
    while (b > a && isSpace(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// Splits at spaces and commas, and runs of them give no empty entries: " ja, ko" becomes "ja" and
// "ko".
std::vector<std::string> splitLangs(const std::string& list) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && (isSpace(list[i]) || list[i] == ',')) ++i;
        size_t j = i;
        while (j < list.size() && !isSpace(list[j]) && list[j] != ',') ++j;
        if (j > i) out.emplace_back(list.substr(i, j - i));
        i = j;
    }
    return out;
}

bool isJapanese(const std::string& tag) {
    // "ja", "ja-JP", or any tag written in a Japanese script ("und-Jpan").
    if (tag == "ja" || tag.rfind("ja-", 0) == 0) return true;
    for (const char* script : {"-Jpan", "-Hira", "-Kana", "-Hrkt"}) {
        const size_t at = tag.find(script);
        if (at != std::string::npos) {
            // The script must be a whole subtag: in "und-Jpan" the match starts at 3 and ends at
            // 8, the tag's length, so it counts, while "und-Jpanx" does not.
            const size_t after = at + std::char_traits<char>::length(script);
            if (after == tag.size() || tag[after] == '-') return true;
        }
    }
    return false;
}

} // namespace

std::vector<SystemFamily> parseFontsXml(std::string_view xml) {
    std::vector<SystemFamily> families;
    if (xml.size() > kMaxFontsXmlBytes) return families;
    Reader reader(xml);
    Tag tag;
    std::string_view text;
    bool inFamily = false, inFont = false;
    int depthInFont = 0; // elements (axes) open inside a font
    SystemFont font;
    std::string fontText;
    for (;;) {
        const Reader::Got got = reader.next(tag, text);
        // A clean end and malformed input are treated alike: the families read so far are kept.
        if (got == Reader::Got::End || got == Reader::Got::Bad) break;
        if (got == Reader::Got::Text) {
            // Only the text before a font's first axis (or between them) is its file name.
            if (inFont && depthInFont == 0) {
                // The file name can arrive in several runs, split by comments or axes, so the
                // limit is on their sum.
                if (fontText.size() + text.size() > kMaxValue * 2) break;
                fontText.append(text);
            }
            continue;
        }
        // Inside a font the other elements are only counted, to tell its own text from theirs.
        if (inFont) {
            if (tag.name == "font" && tag.closing) {
                inFont = false;
                std::string file;
                // Configuration files often put line breaks around the name, hence the trimming.
                if (!unescape(trimmed(fontText), file)) break;
                // families is not empty here, since a font is entered only within a family. An
                // unusable name or a surplus font is dropped and the parse goes on.
                if (bareFileName(file) && families.back().fonts.size() < kMaxFontsPerFamily) {
                    font.file = file;
                    families.back().fonts.push_back(font);
                }
            } else if (tag.closing) {
                if (--depthInFont < 0) break;
            } else if (!tag.selfClosing) {
                if (++depthInFont > 4) break;
            }
            continue;
        }
        if (tag.name == "family") {
            if (tag.closing) {
                if (!inFamily) break;
                inFamily = false;
                continue;
            }
            // Families do not nest, so a second opening tag before the first is closed ends the
            // parse.
            if (inFamily || families.size() >= kMaxFamilies) break;
            SystemFamily f;
            if (const std::string* n = tag.get("name")) f.name = *n;
            if (const std::string* l = tag.get("lang")) f.langs = splitLangs(*l);
            families.push_back(std::move(f));
            // A self-closing family has no closing tag to wait for; it stays in the list without
            // fonts.
            inFamily = !tag.selfClosing;
        } else if (tag.name == "font" && inFamily && !tag.closing) {
            font = SystemFont{};
            // The results of toInt can be ignored: a missing or out-of-range value leaves the
            // default of the fresh SystemFont.
            if (const std::string* w = tag.get("weight")) toInt(*w, 1, 1000, font.weight);
            if (const std::string* st = tag.get("style")) font.italic = *st == "italic";
            if (const std::string* i = tag.get("index")) toInt(*i, 0, 255, font.index);
            fontText.clear();
            depthInFont = 0;
            // A self-closing font holds no file name and is never added.
            inFont = !tag.selfClosing;
        }
    }
    return families;
}

std::vector<FontChoice> chooseFonts(const std::vector<SystemFamily>& families, Script script,
                                    const std::string& fontDir) {
    std::vector<FontChoice> out;
    for (const SystemFamily& family : families) {
        // Latin goes by the family's name, Japanese by its language tags, whatever the family is
        // called.
        const bool wanted = script == Script::Latin
                                ? family.name == "sans-serif"
                                : std::any_of(family.langs.begin(), family.langs.end(), isJapanese);
        if (!wanted) continue;
        std::vector<const SystemFont*> fonts;
        for (const SystemFont& f : family.fonts) fonts.push_back(&f);
        // Upright fonts come first, then those nearest to weight 700; ties keep the document's
        // order. Upright 400, 900 and 600 with an italic 700 come out as 600, 900, 400, then the
        // italic.
        std::stable_sort(fonts.begin(), fonts.end(), [](const SystemFont* a, const SystemFont* b) {
            if (a->italic != b->italic) return !a->italic;
            return std::abs(a->weight - 700) < std::abs(b->weight - 700);
        });
        for (const SystemFont* f : fonts) {
            FontChoice c{fontDir + f->file, f->index};
            // The index is compared too, because one collection file can hold several faces.
            const bool seen = std::any_of(out.begin(), out.end(), [&](const FontChoice& o) {
                return o.path == c.path && o.index == c.index;
            });
            if (!seen) out.push_back(std::move(c));
        }
    }
    return out;
}

} // namespace eng::android_fonts
