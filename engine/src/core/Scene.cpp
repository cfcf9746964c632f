/*
 * Builds scenes and layers as large as the director's visible size; create() returns an
 * autoreleased object, so a caller that keeps it must take its own reference before the pool
 * drains.
 */
#include "eng/Scene.h"
#include "eng/Director.h"

namespace eng {

Scene* Scene::create() {
    auto* s = new (std::nothrow) Scene();
    if (s && s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

Layer* Layer::create() {
    auto* l = new (std::nothrow) Layer();
    if (l && l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool Layer::init() {
    setAnchorPoint({0, 0});
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

} // namespace eng
