// The game's headless fixture plus a save database, a recorder of the scenes started and
// handles on the play field of the running game screen.
#pragma once
#include "BackImage.h"
#include "DBWrapper.h"
#include "Energy.h"
#include "GameLayer.h"
#include "GameTest.h"
#include "Haikei.h"
#include "Manager.h"
#include "Player.h"
#include "eng/Engine.h"
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Failures name the state.
inline void PrintTo(FieldState s, std::ostream* os) {
    *os << (s == FieldState::Playing ? "Playing" : s == FieldState::Missed ? "Missed" : "Cleared");
}

namespace gameplay {

class GameplayTest : public testing_support::GameTest {
  protected:
    void SetUp() override {
        testing_support::GameTest::SetUp();
        DBWrapper::getInstance()->createTable();
        eng::Director::getInstance()->setSceneObserver([this](eng::Scene* s, float fade) {
            std::string layer;
            if (s && !s->getChildren().empty()) layer = s->getChildren().front()->className();
            // Counted as frames completed once the current one ends.
            scenes.push_back({layer, fade, frame + 1});
        });
    }

    /// Shows the game screen of a stage and runs its first frame, as a player would see it
    /// before touching: the resting hero's contact with the ground exists from then on.
    void start(int stage) {
        eng::Director::getInstance()->runWithScene(GameLayer::scene(stage));
        frames();
        scenes.clear();
        sounds.clear();
    }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            engine->frames(1);
            ++frame;
        }
    }

    /// Runs frames until pred holds (at most limit); true when it did.
    template <class P> bool runUntil(P pred, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (pred()) return true;
            frames();
        }
        return pred();
    }

    GameLayer* layer() const { return GameLayer::getInstance(); }
    Haikei* field() const { return layer()->getHaikei(); }
    Player* hero() const { return field()->getPlayer(); }
    b2Body* body() const { return field()->getPlayerBody(); }
    eng::Vec2 velocity() const {
        b2Vec2 v = body()->GetLinearVelocity();
        return {v.x, v.y};
    }
    void setVelocity(float vx, float vy) const { body()->SetLinearVelocity(b2Vec2(vx, vy)); }
    /// Puts the hero body where its picture will be at picture height y after one step at vy
    /// (the step first adds gravity, then moves).
    void placeHeroAfterStep(float pictureY, float vy) const {
        float bodyY = (pictureY - 5) / 32 - vy / 60;
        body()->SetTransform(b2Vec2(5, bodyY), 0);
        setVelocity(0, vy + 0.5f);
    }
    /// Launches straight up: the first press, then the release.
    void launch() const {
        field()->btnRight();
        field()->btnCancel();
    }

    struct SceneStart {
        std::string layer;
        float fade;
        long frame;
    };

    std::vector<SceneStart> scenes;
    long frame = 0;
};

} // namespace gameplay
