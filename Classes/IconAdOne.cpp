#include "IconAdOne.h"
#include "Constants.h"
#include "NativeBridge.h"
#include "Util.h"
#include <algorithm>
#include <new>

namespace {
// Icons are 57 design pixels; anything far larger is not an icon and could be a decompression
// bomb (a few KiB of PNG that inflate to gigabytes), so it is refused before decoding.
constexpr unsigned kMaxIconSide = 1024;
// Captions sit under a 77-pixel slot; a longer text could only make an enormous texture.
constexpr size_t kMaxCaptionBytes = 96;

unsigned be16(const unsigned char* p) {
    return (unsigned(p[0]) << 8) | p[1];
}
unsigned be32(const unsigned char* p) {
    return (unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | p[3];
}

// The picture's declared size from its header, for PNG and JPEG only. False when the bytes are
// neither or the header is cut short.
bool declaredSize(const unsigned char* d, size_t n, unsigned& w, unsigned& h) {
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n >= 24 && std::equal(png, png + 8, d)) {
        w = be32(d + 16), h = be32(d + 20);
        return true;
    }
    if (n < 4 || d[0] != 0xff || d[1] != 0xd8) return false;
    // JPEG: walk the marker segments up to the first frame header.
    size_t i = 2;
    while (i + 4 <= n) {
        if (d[i] != 0xff) return false;
        unsigned char m = d[i + 1];
        if (m == 0xff) {
            ++i;
            continue;
        }
        if (m == 0xd8 || m == 0x01 || (m >= 0xd0 && m <= 0xd7)) {
            i += 2;
            continue;
        }
        size_t len = be16(d + i + 2);
        if (len < 2) return false;
        bool frame = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
        if (frame) {
            if (i + 9 > n) return false;
            h = be16(d + i + 5), w = be16(d + i + 7);
            return true;
        }
        i += 2 + len;
    }
    return false;
}

// Cuts at a character boundary so that the label never sees half a UTF-8 sequence we made.
std::string shortCaption(const std::string& text) {
    if (text.size() <= kMaxCaptionBytes) return text;
    size_t end = kMaxCaptionBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
    return text.substr(0, end);
}
} // namespace

IconAdOne::IconAdOne(std::string image, std::string link, std::string title, std::string flag,
                     int slot)
    : imageUrl(std::move(image)), linkUrl(std::move(link)), iconTitle(std::move(title)),
      newFlag(std::move(flag)), iconNo(slot) {
    // The list names the high-resolution picture; normal screens fetch the one without "-hd".
    if (!Util::isRetina()) {
        auto hd = imageUrl.find("-hd");
        if (hd != std::string::npos) imageUrl.erase(hd, 3);
    }
}

IconAdOne* IconAdOne::create(std::vector<std::string> fields, int slot) {
    if (fields.size() < 6) return nullptr;
    auto* tile = new (std::nothrow) IconAdOne(fields[1], fields[2], fields[3], fields[4], slot);
    if (tile && tile->init()) {
        // Sent only once the tile is sure to live: the request holds a reference to it.
        tile->startDownload();
        tile->autorelease();
        return tile;
    }
    delete tile;
    return nullptr;
}

void IconAdOne::startDownload() {
    eng::HttpRequest* request = eng::HttpRequest::create();
    request->setUrl(imageUrl);
    request->setRequestType(eng::HttpRequest::Type::Get);
    request->setResponseCallback(
        [this](eng::HttpClient* c, eng::HttpResponse* r) { onGetPng(c, r); });
    // A tile whose panel has left the screen must still be alive when its answer comes.
    request->setTarget(this);
    eng::HttpClient::getInstance()->send(request);
    request->release();
}

void IconAdOne::onGetPng(eng::HttpClient*, eng::HttpResponse* response) {
    // The status is not looked at: an error page simply fails to decode.
    const std::vector<char>* body = response ? response->getResponseData() : nullptr;
    if (!body || body->empty()) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(body->data());
    unsigned w = 0, h = 0;
    if (!declaredSize(bytes, body->size(), w, h) || w == 0 || h == 0 || w > kMaxIconSide ||
        h > kMaxIconSide)
        return;

    eng::Image* image = eng::Image::create();
    bool decoded = image->initWithImageData(bytes, body->size());
    eng::Texture* texture =
        decoded && image->getWidth() > 0 ? eng::Texture::createWithImage(image) : nullptr;
    // The pixels now live in the texture; the decoded picture is not needed any more.
    image->release();
    if (!texture) return;

    eng::Sprite* normal = eng::Sprite::createWithTexture(texture);
    eng::Sprite* pressed = eng::Sprite::createWithTexture(texture);
    if (!normal || !pressed) return;
    pressed->setOpacity(150);
    std::string link = linkUrl;
    eng::MenuItem* item =
        eng::MenuItem::create(normal, pressed, [link](eng::Node*) { clickIcon(link); });
    eng::Menu* menu = item ? eng::Menu::create(item) : nullptr;
    if (!menu) return;
    float x = 45.0f + 77.0f * static_cast<float>(iconNo);
    menu->setPosition(x, 43);
    addChild(menu);

    if (eng::Label* caption =
            eng::Label::createWithSystemFont(shortCaption(iconTitle), FONT_BOLD, 10)) {
        caption->setPosition(x, 8);
        addChild(caption);
    }
    if (newFlag == "1") {
        if (eng::Sprite* badge = eng::Sprite::create("icon_new.png")) {
            badge->setPosition(x + 19, 63);
            addChild(badge);
        }
    }
}

void IconAdOne::clickIcon(const std::string& url) {
    Util::sound(SOUND_CLICK);
    NativeBridge::showBrowser(url.c_str());
}
