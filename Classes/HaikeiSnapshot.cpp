// Saving and restoring a playing field's state, for the stage solver's search.
#include "Energy.h"
#include "Haikei.h"
#include "Player.h"
#include <box2d/box2d.h>

bool Haikei::takeSnapshot(Snapshot& out) const {
    if (state != FieldState::Playing || !playerBody || !player || !playerBody->IsAwake())
        return false;
    for (b2ContactEdge* e = playerBody->GetContactList(); e; e = e->next)
        if (e->contact->IsTouching()) return false;
    const b2Vec2 p = playerBody->GetPosition(), v = playerBody->GetLinearVelocity();
    // Nearly still, the body's sleep timer runs, and the timer cannot be set.
    if (b2Dot(v, v) <= b2_linearSleepTolerance * b2_linearSleepTolerance) return false;
    out.bodyX = p.x;
    out.bodyY = p.y;
    out.vx = v.x;
    out.vy = v.y;
    out.hero = player->getPosition();
    out.fieldY = getPositionY();
    out.maxY = maxY;
    for (int i = 0; i < 3; ++i) out.wakuY[i] = wakuLeft[i]->getPositionY();
    out.isFirst = isFirst;
    out.leftGround = leftGround;
    out.pose = player->getTexture();
    out.flipped = player->isFlippedX();
    out.jetRight = !player->getFire()->isFlippedX();
    out.taken.resize(energies.size());
    for (size_t i = 0; i < energies.size(); ++i) out.taken[i] = energies[i]->getIsGet() != 0;
    return true;
}

void Haikei::restoreSnapshot(const Snapshot& s) {
    if (!playerBody || !player || s.taken.size() != energies.size()) {
        eng::log("Haikei: snapshot of another stage ignored");
        return;
    }
    // An ended run may have its hand-over pending and its blast on the field.
    unschedule("missE");
    unschedule("clearE");
    std::vector<eng::Node*> blasts;
    for (eng::Node* c : getChildren())
        if (dynamic_cast<eng::ParticleSystem*>(c)) blasts.push_back(c);
    for (eng::Node* c : blasts) removeChild(c);

    state = FieldState::Playing;
    isLanded = false;
    isFirst = s.isFirst;
    maxY = s.maxY;
    setPositionY(s.fieldY);
    for (int i = 0; i < 3; ++i) wakuLeft[i]->setPositionY(s.wakuY[i]);
    for (size_t i = 0; i < energies.size(); ++i) {
        energies[i]->setIsGet(s.taken[i]);
        energies[i]->setVisible(!s.taken[i]);
    }
    for (const auto& b : bombs) {
        b->setIsGet(0);
        b->setVisible(true);
    }
    if (s.pose) player->setTexture(s.pose);
    player->setFlippedX(s.flipped);
    player->isFlip(s.jetRight);

    // A snapshot is taken with no contact touching, so the hero's contacts hold nothing the
    // next step needs: dropping them (disable) and letting the step find them again (enable)
    // gives the same step. Waking clears the sleep timer, which a moving body has at zero.
    playerBody->SetEnabled(false);
    playerBody->SetTransform(b2Vec2(s.bodyX, s.bodyY), 0);
    playerBody->SetAwake(true);
    playerBody->SetEnabled(true);
    playerBody->SetLinearVelocity(b2Vec2(s.vx, s.vy));
    playerBody->SetAngularVelocity(0);
    // Taken with nothing touching: the next step finds any ground contact afresh.
    groundContacts = 0;
    leftGround = s.leftGround;
    player->setPosition(s.hero);
    player->firePower(s.vy);
}
