#include "IconAdOne.h"
#include "Constants.h"
#include "NativeBridge.h"
#include "Util.h"
#include "eng/PictureWorker.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>

namespace {
// Icons are 57 design pixels; anything far larger is not an icon and could be a decompression
// bomb (a few KiB of PNG that inflate to gigabytes), so it is refused before decoding.
constexpr unsigned kMaxIconSide = 1024;
constexpr double kDecodeBudgetSeconds = 0.2;

bool isHttps(const std::string& url) {
    static const char kScheme[] = "https://";
    if (url.size() < sizeof kScheme - 1) return false;
    for (size_t i = 0; i + 1 < sizeof kScheme; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    return true;
}

// Where the address's own part starts, after its scheme, host and port: "-hd" in "cdn-hd.example"
// names the server, not the picture. The end of the address when it has no path.
size_t pathStart(const std::string& url) {
    size_t scheme = url.find("://");
    size_t host = scheme == std::string::npos ? 0 : scheme + 3;
    size_t path = url.find_first_of("/?#", host);
    return path == std::string::npos ? url.size() : path;
}
// The icon's square in design pixels: the slot pitch of 77 less the gap of 20 between icons.
constexpr float kSlotSide = 57.0f;
} // namespace

IconAdOne::IconAdOne(std::string image, std::string link, std::string title, std::string flag,
                     int slot)
    : imageUrl(std::move(image)), linkUrl(std::move(link)), iconTitle(std::move(title)),
      newFlag(std::move(flag)), iconNo(slot) {
    // The list names the high-resolution picture; normal screens fetch the one without "-hd".
    if (!Util::isRetina()) {
        auto hd = imageUrl.find("-hd", pathStart(imageUrl));
        if (hd != std::string::npos) imageUrl.erase(hd, 3);
    }
}

IconAdOne* IconAdOne::create(std::vector<std::string> fields, int slot, bool httpsOnly) {
    if (fields.size() < 6) return nullptr;
    auto* tile = new (std::nothrow) IconAdOne(fields[1], fields[2], fields[3], fields[4], slot);
    if (tile && tile->init()) {
        // Sent only once the tile is sure to live: the request holds a reference to it.
        if (!httpsOnly || isHttps(tile->imageUrl))
            tile->startDownload();
        else
            eng::log("IconAd: a picture not over https on an https list is not fetched");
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
    std::vector<char> body = response ? response->takeResponseData() : std::vector<char>{};
    if (body.empty()) return;
    // Decoded off the main loop; a picture that takes too long is dropped like a failed one.
    eng::DecodeLimits limits;
    limits.maxSide = kMaxIconSide;
    limits.budgetSeconds = kDecodeBudgetSeconds;
    // No more pixels than the slot shows: a 1024 px icon would cost the main loop a 4 MiB texture.
    float scale = eng::Director::getInstance()->getContentScaleFactor();
    limits.fitSide = static_cast<unsigned>(std::ceil(kSlotSide * std::max(scale, 1.0f)));
    eng::PictureWorker::getInstance()->decode(
        std::move(body), limits, this,
        [this](eng::Pixels&& pixels) { showPicture(std::move(pixels)); });
}

void IconAdOne::showPicture(eng::Pixels&& pixels) {
    if (pixels.empty()) return;
    eng::Image* image = eng::Image::create();
    // The texture keeps the decoded picture (no larger than its slot: at most about 50 KiB), as a
    // phone can lose every texture while the app is away and this one has no file to come from.
    eng::Texture* texture = image->initWithPixels(std::move(pixels))
                                ? eng::Texture::createKeepingImage(image)
                                : nullptr;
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
    // Whatever its size, the picture takes its slot and no more, so that no downloaded icon can
    // cover (or take the taps of) the screen's buttons.
    eng::Size size = item->getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    item->setScale(std::min(kSlotSide / size.width, kSlotSide / size.height));
    float x = 45.0f + 77.0f * static_cast<float>(iconNo);
    menu->setPosition(x, 43);
    addChild(menu);

    if (eng::Label* caption = Util::createCaption(iconTitle)) {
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
    NativeBridge::openPage(url.c_str());
}
