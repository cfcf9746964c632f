#include "MyListener.h"
#include "GameLayer.h"
#include "Haikei.h"

namespace {
Haikei* field() {
    GameLayer* layer = GameLayer::getInstance();
    return layer ? layer->getHaikei() : nullptr;
}
} // namespace

void MyListener::BeginContact(b2Contact* contact) {
    if (Haikei* h = field()) h->beginContact(contact);
}

void MyListener::EndContact(b2Contact* contact) {
    if (Haikei* h = field()) h->endContact(contact);
}
