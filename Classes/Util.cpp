#include "Util.h"
#include "Constants.h"
#include "eng/Audio.h"
#include "eng/Director.h"
#include "eng/Sprite.h"
#include "eng/View.h"

namespace {
// No caption of this many bytes fits a slot even at the smallest size: the rest would only make
// the first drawing of the label (before it is fitted) an enormous texture.
constexpr size_t kMaxCaptionBytes = 96;

// Cuts at a character boundary so that the label never sees half a UTF-8 sequence we made.
std::string shortCaption(const std::string& text) {
    if (text.size() <= kMaxCaptionBytes) return text;
    size_t end = kMaxCaptionBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
    return text.substr(0, end);
}
} // namespace

eng::Label* Util::createCaption(const std::string& text) {
    eng::Label* label =
        eng::Label::createWithSystemFont(shortCaption(text), FONT_BOLD, CAPTION_SIZE);
    if (label) label->fitWidth(CAPTION_WIDTH, CAPTION_MIN_SIZE);
    return label;
}

eng::MenuItem* Util::createMenuItem(const char* image, const eng::MenuItem::Callback& callback) {
    eng::Sprite* normal = eng::Sprite::create(image);
    // A node has one parent, so the pressed look is a second sprite on the same cached texture.
    eng::Sprite* pressed = eng::Sprite::create(image);
    // Darker, not see-through: a faded button shows what is behind it and looks disabled.
    if (pressed) pressed->setColor({190, 190, 190});
    return eng::MenuItem::create(normal, pressed, callback);
}

std::vector<std::string> Util::split(const std::string& text, char sep) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    for (auto p = text.find(sep, start); p != std::string::npos; p = text.find(sep, start)) {
        pieces.push_back(text.substr(start, p - start));
        start = p + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

void Util::sound(const char* file) {
    sound(file, 1.0f);
}

void Util::sound(const char* file, float volume) {
    eng::Audio& audio = eng::Audio::getInstance();
    audio.setEffectsVolume(volume);
    audio.playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

bool Util::isRetina() {
    eng::Director* director = eng::Director::existing();
    eng::View* view = director ? director->getOpenGLView() : nullptr;
    return view && view->getFrameSize().height >= 640;
}
