#include "TitleLayer.h"
#include "Constants.h"
#include "HelpLayer.h"
#include "IconAd.h"
#include "NativeBridge.h"
#include "ScreenPictures.h"
#include "SelectLayer.h"
#include "Util.h"
#include "VisitUtil.h"
#include "eng/LateAssets.h"
#include <algorithm>
#include <string>

namespace {
TitleLayer* g_title = nullptr;
constexpr float kFade = 0.5f;

eng::MenuItem* button(const char* image, TitleLayer::Button which) {
    return Util::createMenuItem(image, [which](eng::Node*) {
        if (TitleLayer* t = TitleLayer::getInstance()) t->touchBtn(which);
    });
}
} // namespace

eng::Scene* TitleLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    TitleLayer* l = create();
    if (!s || !l) return s;
    g_title = l;
    s->addChild(l);
    return s;
}

TitleLayer* TitleLayer::create() {
    auto* l = new (std::nothrow) TitleLayer();
    if (l && l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

TitleLayer* TitleLayer::getInstance() {
    return g_title;
}

TitleLayer::~TitleLayer() {
    if (g_title == this) g_title = nullptr;
}

bool TitleLayer::init() {
    if (!eng::Layer::init()) return false;
    const eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    if (eng::Sprite* back = eng::Sprite::create("title_back.png")) {
        back->setAnchorPoint({0.5f, 0});
        back->setPosition(vs.width / 2, 0);
        addChild(back);
    }
    createBtn();

    // Every visit to the title downloads the icon list afresh. The captions' fonts are open
    // already when the title follows a result or the clear screen; on other ways here they
    // open meanwhile.
    eng::residency::screenNeeds({IconAd::captionFonts()});
    if (IconAd* ad = IconAd::create()) {
        ad->showIcon();
        addChild(ad);
    }
    // Last, so that it lies over the buttons and the panel and takes their touches.
    if (VisitUtil::isDialog()) {
        if (VisitUtil* prompt = VisitUtil::create()) addChild(prompt);
    }

    eng::Director::getInstance()->getEventDispatcher()->addKeyReleasedListener(
        this, [this](eng::KeyCode code, eng::Event* e) { onKeyReleased(code, e); });
    screen_pictures::preloadSoon(this, screen_pictures::select());
    return true;
}

void TitleLayer::createBtn() {
    if (eng::Menu* start = eng::Menu::create(button("title_btn_start.png", Button::Start))) {
        start->setPosition(160, 232);
        addChild(start);
    }
    eng::Menu* row = eng::Menu::create(button("title_btn_help.png", Button::Help),
                                       button("title_btn_other.png", Button::Other),
                                       button("title_btn_tweete.png", Button::Share));
    if (row) {
        row->alignItemsHorizontallyWithPadding(6);
        row->setPosition(160, 153);
        addChild(row);
    }
}

void TitleLayer::touchBtn(Button which) {
    Util::sound(SOUND_CLICK);
    auto* director = eng::Director::getInstance();
    switch (which) {
    case Button::Start:
        // A page may still be fetching the files of the screens after the title: the select
        // screen opens once they are here, if the player is still on the title then.
        if (selectComing_) {
            break; // opens once its pictures are decoded
        } else if (eng::late_assets::allHere()) {
            openSelect();
        } else if (!waitingForFiles_) {
            waitingForFiles_ = true;
            eng::late_assets::holdUntilAllHere([self = eng::RefPtr<TitleLayer>(this)] {
                self->waitingForFiles_ = false;
                if (self->isRunning() &&
                    eng::Director::getInstance()->getRunningScene() == self->getParent())
                    self->openSelectOnceDecoded();
            });
        }
        break;
    case Button::Help:
        if (eng::Scene* next = HelpLayer::scene()) director->replaceScene(next, kFade);
        break;
    case Button::Other: {
        const std::string url = eng::Settings::getInstance().get("developer_page_url");
        NativeBridge::openPage(url.c_str());
        break;
    }
    case Button::Share:
        NativeBridge::share(SHARE_TEXT_TITLE.c_str(), "Retina/twitter_title.png");
        break;
    default:
        break;
    }
}

// The files have just come: the select screen's pictures decode on the next frames, one a frame
// where there are no decoding threads, instead of all in the frame that builds the screen.
void TitleLayer::openSelectOnceDecoded() {
    screen_pictures::preload(screen_pictures::select());
    framesWaited_ = 0;
    selectComing_ = true;
    scheduleUpdate();
}

void TitleLayer::update(float) {
    constexpr int kMostFrames = 30; // a picture that never decodes holds the screen no longer
    const auto& pictures = screen_pictures::select();
    const bool decoded = std::all_of(pictures.begin(), pictures.end(), [](const std::string& f) {
        return eng::TextureCache::getInstance().contains(f);
    });
    if (!decoded && ++framesWaited_ < kMostFrames) return;
    unscheduleUpdate();
    selectComing_ = false;
    if (eng::Director::getInstance()->getRunningScene() == getParent()) openSelect();
}

void TitleLayer::openSelect() {
    if (eng::Scene* next = SelectLayer::scene())
        eng::Director::getInstance()->replaceScene(next, kFade);
}

void TitleLayer::onKeyReleased(eng::KeyCode code, eng::Event*) {
    if (code == eng::KeyCode::Back) eng::Director::getInstance()->end();
}
