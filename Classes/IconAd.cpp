#include "IconAd.h"
#include "Constants.h"
#include "IconAdOne.h"
#include "NativeBridge.h"
#include "Util.h"
#include <algorithm>
#include <any>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <new>
#include <string_view>

namespace {

IconAd::RandomSource g_random;

// A weight of "999999999" must not build a pool of a billion copies; the draw only needs the
// ratios of ordinary weights, which stay exact below this.
constexpr size_t kMaxPoolCopies = 10000;
// A line this long is no entry of ours; like a short line, it ends the list.
constexpr size_t kMaxLineBytes = 4096;
// A random source that keeps hitting shown names (a fixed one in a test, or names of tiny
// weight) must not hold the title screen: after this many duplicate draws the slot stays empty.
constexpr int kMaxDuplicateDraws = 200;

constexpr int kSlots = 4;

// What the draw's comparison lines may cost: names of thousands of bytes and a heavy weight made
// one draw log megabytes in one frame. Each name is logged by its head, and one slot's draw
// logs this many lines at most.
constexpr size_t kLoggedNameBytes = 24;
constexpr int kMaxLoggedLinesPerDraw = 40;

std::string loggedName(const std::string& name) {
    if (name.size() <= kLoggedNameBytes) return name;
    size_t end = kLoggedNameBytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xc0) == 0x80) --end;
    return name.substr(0, end) + "\u2026";
}

struct LocalEntry {
    const char* shortName;
    const char* caption;
};

const LocalEntry kLocalEntries[kSlots] = {
    {"hoshi_catch", "ほしキャッチ"},
    {"kumo_jump", "くもジャンプ"},
    {"sakana_swim", "さかなスイム"},
    {"yuki_run", "ゆきランナー"},
};

// As atoi reads it (leading blanks, a sign, the leading digits; nothing readable is 0), but
// saturating instead of overflowing.
long weightOf(const std::string& field) {
    size_t i = 0;
    while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i]))) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    long value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = std::min<long>(value * 10 + (field[i] - '0'), static_cast<long>(kMaxPoolCopies));
    return negative ? -value : value;
}

float slotX(int slot) {
    return 45.0f + 77.0f * static_cast<float>(slot);
}

} // namespace

IconAd* IconAd::create() {
    auto* ad = new (std::nothrow) IconAd();
    if (ad && ad->initWithFile("icon_back.png")) {
        ad->autorelease();
        ad->setAnchorPoint(eng::Vec2(0.5f, 0));
        eng::Size vs = eng::Director::getInstance()->getVisibleSize();
        ad->setPosition(vs.width / 2, 0);
        return ad;
    }
    delete ad;
    return nullptr;
}

void IconAd::setRandomSource(RandomSource source) {
    g_random = std::move(source);
}

long IconAd::draw() {
    return g_random ? g_random() : lrand48();
}

std::vector<eng::FontUse> IconAd::captionFonts() {
    return {{FONT_BOLD, CAPTION_SIZE}};
}

void IconAd::showIcon() {
    eng::HttpRequest* request = eng::HttpRequest::create();
    request->setUrl(eng::Settings::getInstance().get("icon_list_url"));
    request->setRequestType(eng::HttpRequest::Type::Get);
    request->setResponseCallback(
        [this](eng::HttpClient* c, eng::HttpResponse* r) { onHttpRequest(c, r); });
    // A list of megabytes or of many lines is read on the transfer's thread, not in a frame.
    request->setBodyParser([](const std::vector<char>& body) -> std::any {
        return readList(body.data(), body.size());
    });
    // The title may be gone when the list arrives; the panel still fills and is freed after.
    request->setTarget(this);
    eng::HttpClient::getInstance()->send(request);
    request->release();
    eng::log("IconAd: 通信開始");
}

void IconAd::onHttpRequest(eng::HttpClient*, eng::HttpResponse* response) {
    eng::log("IconAd: 通信終了");
    if (!response || !response->isSucceed()) {
        eng::log("IconAd: 通信エラー");
        localIcon();
        return;
    }
    // Redirects never go from HTTPS to plain HTTP, so the address asked for says how it came.
    if (const eng::HttpRequest* request = response->getHttpRequest())
        httpsOnly = request->getUrl().rfind("https://", 0) == 0;
    if (std::any parsed = response->takeParsed(); auto* list = std::any_cast<List>(&parsed)) {
        fillFromList(std::move(*list));
        return;
    }
    const std::vector<char>& data = *response->getResponseData();
    fillFromList(data.data(), data.size());
}

IconAd::List IconAd::readList(const char* data, size_t len) {
    List list;
    const std::string_view body(data, len);
    // Lines are taken one at a time: a body of millions of empty lines ends at the first.
    for (size_t start = 0; start <= body.size();) {
        size_t end = body.find('\n', start);
        if (end == std::string_view::npos) end = body.size();
        if (end - start > kMaxLineBytes) break;
        std::string line(body.substr(start, end - start));
        start = end + 1;

        std::vector<std::string> fields = Util::split(line, ' ');
        if (fields.size() <= 5) break;

        long copies = std::min<long>(weightOf(fields[5]),
                                     static_cast<long>(kMaxPoolCopies - list.pool.size()));
        if (copies > 0) {
            list.entries.push_back(std::move(line));
            list.pool.insert(list.pool.end(), static_cast<size_t>(copies), list.entries.size() - 1);
        }
        if (list.lines < 2) list.leading.push_back(std::move(fields));
        ++list.lines;
        // Later lines can neither be placed directly nor add to a full pool.
        if (list.lines >= 2 && list.pool.size() >= kMaxPoolCopies) break;
    }
    return list;
}

void IconAd::fillFromList(const char* data, size_t len) {
    fillFromList(readList(data, len));
}

void IconAd::fillFromList(List list) {
    dispNames.push_back(APP_NAME);
    entries = std::move(list.entries);
    for (size_t i = 0; i < list.leading.size(); ++i) {
        const std::vector<std::string>& fields = list.leading[i];
        const std::string& appName = fields[0];
        if (i == 0 && appName != APP_NAME) {
            placeTile(fields);
        } else if (i == 1) {
            // Drawn before the name is compared, so the sequence of draws does not depend on it.
            bool lucky = (draw() & 3) == 0;
            if (lucky && appName != APP_NAME) placeTile(fields);
        }
    }

    if (list.lines > 0) {
        int fill = kSlots - iconCount;
        for (int k = 0; k < fill; ++k) randomIcon(list.pool);
    }
}

void IconAd::randomIcon(Pool pool) {
    if (iconCount >= kSlots) return;
    auto shown = [this](const std::string& name) {
        return std::find(dispNames.begin(), dispNames.end(), name) != dispNames.end();
    };
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const std::string& line : entries) names.push_back(line.substr(0, line.find(' ')));
    bool anyNew = std::any_of(pool.begin(), pool.end(), [&](size_t index) {
        return index < names.size() && !shown(names[index]);
    });
    if (!anyNew) {
        eng::log("IconAd: no more names to draw");
        return;
    }

    int lines = 0; // logged by this draw
    auto mayLog = [&lines] {
        if (lines == kMaxLoggedLinesPerDraw)
            eng::log("IconAd: later comparisons of this draw not logged");
        return lines++ < kMaxLoggedLinesPerDraw;
    };
    for (int attempt = 0; attempt < kMaxDuplicateDraws; ++attempt) {
        size_t index = pool[static_cast<unsigned long>(draw()) % pool.size()];
        if (index >= entries.size()) continue;
        const std::string& candidate = names[index];
        bool duplicate = false;
        for (const std::string& name : dispNames) {
            if (mayLog())
                eng::log("disp:%s random:%s", loggedName(name).c_str(),
                         loggedName(candidate).c_str());
            if (name == candidate) {
                if (mayLog()) eng::log("同じ");
                duplicate = true;
                break;
            }
        }
        if (!duplicate) {
            placeTile(Util::split(entries[index], ' '));
            return;
        }
    }
    eng::log("IconAd: no more names to draw");
}

void IconAd::placeTile(const std::vector<std::string>& fields) {
    IconAdOne* tile = IconAdOne::create(fields, iconCount, httpsOnly);
    if (!tile) return;
    addChild(tile);
    ++iconCount;
    dispNames.push_back(fields[0]);
}

void IconAd::localIcon() {
    eng::Settings& settings = eng::Settings::getInstance();
    std::vector<eng::MenuItem*> items;
    for (const LocalEntry& entry : kLocalEntries) {
        std::string page = settings.get("store_app_url") + "?id=" + settings.get("package_prefix") +
                           entry.shortName;
        std::string image = std::string(entry.shortName) + ".png";
        eng::MenuItem* item = Util::createMenuItem(image.c_str(), [page](eng::Node*) {
            Util::sound(SOUND_CLICK);
            NativeBridge::openPage(page.c_str());
        });
        if (item) items.push_back(item);
    }
    if (eng::Menu* menu = eng::Menu::createWithArray(items)) {
        menu->alignItemsHorizontallyWithPadding(20);
        menu->setPosition(160, 43);
        addChild(menu);
    }
    for (int i = 0; i < kSlots; ++i) localName(kLocalEntries[i].caption, slotX(i), 8);
}

void IconAd::localName(const std::string& text, float x, float y) {
    if (eng::Label* label = Util::createCaption(text)) {
        label->setPosition(x, y);
        addChild(label);
    }
}
