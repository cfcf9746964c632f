#include "IconAd.h"
#include <cstdlib>
#include <new>

namespace {
IconAd::RandomSource g_random;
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

void IconAd::showIcon() {}

void IconAd::onHttpRequest(eng::HttpClient*, eng::HttpResponse*) {}

void IconAd::randomIcon(Pool) {}

void IconAd::localIcon() {}

void IconAd::localName(const std::string&, float, float) {}

void IconAd::placeTile(const std::vector<std::string>&) {}
