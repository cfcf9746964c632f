// The play field: the physics world, ground, walls, frames, hero, items and goal of one stage.
#pragma once
#include "FieldRules.h"
#include "ItemIndex.h"
#include "eng/Engine.h"
#include <limits>
#include <memory>
#include <vector>

class b2World;
class b2Body;
class b2Contact;
class Energy;
class MyListener;
class Player;

/// A run in play, missed (a landing, a bomb, a fall off the screen) or cleared (the goal).
enum class FieldState { Playing, Missed, Cleared };

class Haikei : public eng::Sprite {
  public:
    /// A field with no stage layout; null on failure. Owned by the autorelease pool.
    static Haikei* create();
    ~Haikei() override;

    /// Builds the stage: world, layout, ground, hero, frames, then starts the update.
    void onLoad();
    void createBox2d();
    void createJimen();
    void createPlayer();
    void createWaku();
    /// Records y (field pixels) as the goal height and draws the goal line there.
    void createGoal(float y);
    /// Places an item; the items of a kind are taken in the order they were placed.
    void createItem(ItemKind kind, float x, float y);
    /// The stage's placements; the base field places nothing.
    virtual void createMap();

    /// Called by the contact listener from inside the world step: touch no bodies here.
    void beginContact(b2Contact* contact);
    void endContact(b2Contact* contact);

    void update(float dt) override;
    void miss();
    void missE(float dt);
    void clear();
    void clearE(float dt);

    void btnLeft();
    void btnRight();
    void btnAction(bool right);
    void btnCancel();

    void bomb();
    void bomb2();

    // inspection
    int getStageNo() const { return stageNo; }
    FieldState getState() const { return state; }
    float getGoalY() const { return goalY; }
    float getMaxY() const { return maxY; }
    bool getIsFirst() const { return isFirst; }
    bool getIsLanded() const { return isLanded; }
    Player* getPlayer() const { return player; }
    b2Body* getPlayerBody() const { return playerBody; }
    const std::vector<eng::RefPtr<Energy>>& getEnergies() const { return energies; }
    const std::vector<eng::RefPtr<Energy>>& getBombs() const { return bombs; }
    /// Left frame piece 0..2 (each carries its right twin).
    eng::Sprite* getWaku(int i) const { return wakuLeft[i]; }

    /// Everything a later frame of a playing field depends on, for a search that branches from
    /// the middle of a run instead of replaying it from the start.
    struct Snapshot {
        float bodyX = 0, bodyY = 0, vx = 0, vy = 0;
        eng::Vec2 hero; // the picture's position
        float fieldY = 0, maxY = 0;
        float wakuY[3] = {0, 0, 0};
        bool isFirst = true, leftGround = false;
        eng::Texture* pose = nullptr; // held by the texture cache
        bool flipped = false, jetRight = true;
        std::vector<unsigned char> taken; // per fire item
    };
    /// False when the state cannot be restored exactly: the run is over, the hero is nearly
    /// still (Box2D's sleep timer runs) or touches the ground or a wall (a touching contact
    /// keeps the solver's impulses).
    bool takeSnapshot(Snapshot& out) const;
    /// Puts this field, built for the same stage, into the snapshot's state, whatever it went
    /// through before: the frames that follow are those that followed the snapshot.
    void restoreSnapshot(const Snapshot& s);

  protected:
    Haikei();

    int stageNo = 0;

  private:
    float jimenY = 0;
    // The listener outlives the world: the world is destroyed first (declared after it).
    std::unique_ptr<MyListener> listener;
    std::unique_ptr<b2World> world;
    Player* player = nullptr;
    b2Body* playerBody = nullptr;
    b2Body* jimenBody = nullptr;
    std::vector<eng::RefPtr<Energy>> energies;
    std::vector<eng::RefPtr<Energy>> bombs;
    ItemIndex energyIndex, bombIndex;
    eng::Sprite* wakuLeft[3] = {nullptr, nullptr, nullptr};
    eng::RefPtr<eng::Texture> fireTexture;
    eng::RefPtr<eng::Texture> fire2Texture;
    FieldState state = FieldState::Playing;
    // No layout, no goal: a field without one never clears.
    float goalY = std::numeric_limits<float>::infinity();
    float maxY = 35;
    bool isFirst = true;
    bool isLanded = false;
    // Launched and since then off the ground: only now does a ground contact count as a landing.
    bool leftGround = false;
    int groundContacts = 0;
};
