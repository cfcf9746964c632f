#include "ResultLayer.h"

eng::Scene* ResultLayer::scene(int stageNo) {
    eng::Scene* s = eng::Scene::create();
    if (ResultLayer* layer = ResultLayer::create(stageNo); s && layer) s->addChild(layer);
    return s;
}

ResultLayer* ResultLayer::create(int stageNo) {
    auto* l = new (std::nothrow) ResultLayer();
    if (l && l->init(stageNo)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool ResultLayer::init(int stage) {
    if (!eng::Layer::init()) return false;
    stageNo = stage;
    if (eng::Sprite* back = eng::Sprite::create("result_back.png")) {
        back->setAnchorPoint({0, 0});
        addChild(back);
    }
    return true;
}
