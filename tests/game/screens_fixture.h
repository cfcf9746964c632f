// The game's headless fixture for the title, select, result and clear screens: a save database,
// a recorder of the scenes started and a host that records its calls.
#pragma once
#include "DBWrapper.h"
#include "GameTest.h"
#include "RecordingHost.h"
#include "UserTable.h"
#include "eng/Engine.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace screens {

using HostCall = testing_support::RecordingHost::Call;

struct SceneStart {
    std::string layer;
    float fade;
};

class ScreensTest : public testing_support::GameTest {
  protected:
    void SetUp() override {
        testing_support::GameTest::SetUp();
        DBWrapper::getInstance()->createTable();
        // Nothing listens there: the title's icon download fails at once instead of resolving
        // an outside name.
        eng::Settings::getInstance().set("icon_list_url", "http://127.0.0.1:9/list_android.txt");
        eng::Host::install(std::make_unique<testing_support::RecordingHost>(&calls));
        eng::Director::getInstance()->setSceneObserver([this](eng::Scene* s, float fade) {
            std::string layer;
            if (s && !s->getChildren().empty()) layer = s->getChildren().front()->className();
            scenes.push_back({layer, fade});
        });
    }

    void TearDown() override {
        eng::Host::install(nullptr);
        testing_support::GameTest::TearDown();
    }

    /// Puts the row as given, lower values included (the game itself never lowers them).
    static void saveRecord(int no, int visitCnt) {
        sqlite3* db = DBWrapper::getInstance()->openDB();
        std::string err;
        ASSERT_TRUE(DBWrapper::exec(db,
                                    "update user_table set no = " + std::to_string(no) +
                                        ", visit_cnt = " + std::to_string(visitCnt) +
                                        " where id = 1",
                                    err))
            << err;
        DBWrapper::getInstance()->closeDB(db);
    }

    static int savedNo() { return UserTable::create()->getNo(); }

    /// Shows a screen at once and runs its first frame; what it did while being built is kept
    /// in `built*`, and the recorders start empty.
    void show(eng::Scene* scene) {
        eng::Director::getInstance()->runWithScene(scene);
        frames(1);
        builtSounds = sounds;
        builtCalls = calls;
        sounds.clear();
        calls.clear();
        scenes.clear();
    }

    /// The layer of the running scene.
    static eng::Node* screen() {
        eng::Scene* s = eng::Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() ? s->getChildren().front() : nullptr;
    }

    static eng::Vec2 centre(const eng::Node* n) {
        return n->convertToWorldSpace(
            {n->getContentSize().width / 2, n->getContentSize().height / 2});
    }

    /// A finger down and up on the point, then one more frame.
    void tapAt(eng::Vec2 p) {
        engine->tap(p);
        frames(1);
    }

    void tapOn(const eng::Node* n) { tapAt(centre(n)); }

    static std::vector<eng::Node*> childrenOfClass(const eng::Node* parent,
                                                   const std::string& cls) {
        std::vector<eng::Node*> out;
        for (eng::Node* c : parent->getChildren())
            if (c->className() == cls) out.push_back(c);
        return out;
    }

    /// The picture of a menu item (its normal look).
    static std::string itemImage(const eng::Node* item) {
        auto* mi = dynamic_cast<const eng::MenuItem*>(item);
        return mi && mi->getNormalImage() ? mi->getNormalImage()->imageName() : "";
    }

    std::vector<HostCall> calls, builtCalls;
    std::vector<std::string> builtSounds;
    std::vector<SceneStart> scenes;
};

} // namespace screens
