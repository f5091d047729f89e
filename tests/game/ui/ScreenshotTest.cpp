// Pictures of the five screens as a phone shows them (540 x 960), drawn by the real OpenGL path
// on the offscreen backend over a simple sky-and-ground backdrop, each compared with its
// reference in golden/ within a small tolerance. A few pixels are also checked against what the
// screen must show (the button's colour, the bar's fill, white text on the level label), so a
// wrong reference cannot hide a wrong picture. SERPENT_UPDATE_GOLDEN=1 rewrites the references
// (look at them before keeping them); a differing frame is saved next to the system's temp files.
#include <gtest/gtest.h>

#include "tests/support/GoldenImage.h"
#include "tests/support/OffscreenWindow.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/core/Random.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/GLBackend.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture2D.h"
#include "engine/render/Window.h"
#include "engine/ui/Text.h"
#include "game/core/ChallengeMode.h"
#include "game/core/EventsController.h"
#include "game/core/GameController.h"
#include "game/core/PlayerData.h"
#include "game/level/ChallengeRun.h"
#include "game/level/LocationController.h"
#include "game/snake/S_Fragment.h"
#include "game/snake/SnakeBuilder.h"
#include "game/snake/SnakeController.h"
#include "game/track/Spline.h"
#include "game/ui/UIController.h"
#include "game/ui/UILosePanel.h"
#include "game/ui/UIPanel.h"
#include "game/ui/UIWinPanel.h"
#include "tests/game/ui/GameCanvasFixture.h"

using engine::Color;
using engine::SceneObject;
using engine::Texture2D;
using engine::Vector2;
using engine::Vector3;

namespace {

const std::string kGoldenDir = SERPENT_SOURCE_DIR "/tests/game/ui/golden/";

engine::Window* SharedWindow() { return testsupport::OffscreenWindow(540, 960, false); }

class ScreenshotTest : public uitest::GameCanvasFixture {
 protected:
  bool UseGL() {
    engine::Window* w = SharedWindow();
    if (!w) return false;
    auto gl = std::make_unique<engine::GLBackend>(*w);
    if (!gl->ok()) return false;
    runtime().Module<engine::RenderSystem>().SetBackend(std::move(gl));
    return true;
  }

  // Sky, a meadow, a road running ahead and a snake on it, seen from the game's camera pose.
  void Backdrop() {
    engine::RenderSettings::Reset();
    engine::RenderSettings::ambientLight = Color(0.45f, 0.5f, 0.58f, 1);
    SceneObject* camObj = runtime().CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->transform().SetPosition({0, 9, -9});
    camObj->transform().SetRotation(engine::math::Euler({40, 0, 0}));
    auto* cam = camObj->AddComponent<engine::Camera>();
    cam->fieldOfView = 60;
    cam->backgroundColor = Color(0x8F / 255.0f, 0xC8 / 255.0f, 0xF2 / 255.0f, 1);
    SceneObject* sun = runtime().CreateObject("Sun");
    sun->transform().SetRotation(engine::math::Euler({50, -30, 0}));
    auto* light = sun->AddComponent<engine::Light>();
    light->intensity = 1.0f;
    Mesh("Meadow", engine::PrimitiveMeshes::Plane(200, 200, 2), Color(0.34f, 0.6f, 0.3f, 1), {0, 0, 60});
    Mesh("Road", engine::PrimitiveMeshes::Box({4, 0.2f, 120}), Color(0.55f, 0.56f, 0.62f, 1), {0, 0.1f, 58});
    for (int i = 0; i < 6; ++i)
      Mesh("Bead" + std::to_string(i), engine::PrimitiveMeshes::Sphere(0.45f + (i == 0 ? 0.1f : 0)),
           Color(0.3f, 0.78f, 0.35f, 1), {0, 0.65f, 4.0f - 0.8f * static_cast<float>(i)});
  }
  void Mesh(const std::string& name, std::shared_ptr<engine::Mesh> mesh, const Color& c, const Vector3& at) {
    SceneObject* o = runtime().CreateObject(name);
    o->transform().SetPosition(at);
    o->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::move(mesh));
    auto m = std::make_shared<engine::Material>("Lit");
    m->SetColor("_BaseColor", c);
    o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(m);
  }

  // Stand-ins for what the screens read: a body of n segments, the level's figures, and the
  // head at `share` of an 80 m main spline.
  void Snake(int n) {
    SceneObject* o = runtime().CreateObject("SnakeData");
    o->SetActive(false);
    auto* b = o->AddComponent<SnakeBuilder>();
    for (int i = 0; i < n; ++i)
      b->snakeFragments.push_back(runtime().CreateObject("Segment", &o->transform())->AddComponent<S_Fragment>());
    SnakeBuilder::get = b;
  }
  void Level(float levelMoney, float maxSegments, float share) {
    SceneObject* o = runtime().CreateObject("LevelData");
    o->SetActive(false);
    auto* g = o->AddComponent<GameController>();
    g->levelMoney = levelMoney;
    g->levelMaxSegments = maxSegments;
    GameController::get = g;
    auto* spline = o->AddComponent<Spline>();
    spline->Length = 80;
    auto* location = o->AddComponent<LocationController>();
    location->mainLevelSpline = spline;
    LocationController::get = location;
    auto* snake = o->AddComponent<SnakeController>();
    snake->curDistanceInCurv = 80 * share;
    SnakeController::get = snake;
  }
  // The location is the challenge track of `seed`, played from tap to play for `seconds` and
  // ended for `reason` through the game's own flow (the run keeps its result and best).
  void Challenge(int seed, float seconds, EventsController::EGameOverReason reason) {
    ChallengeMode::Begin(seed);
    runtime().CreateObject("ChallengeTrack")->AddComponent<ChallengeRun>()->seed = seed;
    Panel("TapToPlay")->Hide();
    HUB_RAISE(OnTapToPlay);
    StepSeconds(seconds);
    HUB_RAISE(OnGameOver, reason);
  }
  // The win card of challenge 20261224 won with 7 segments in 2.5 s, over a stored best.
  void WinChallengeOver(ChallengeMode::Result best) {
    Snake(7);
    Level(10, 52, 1);
    ChallengeMode::Record(20261224, best);
    Challenge(20261224, 2.5f, EventsController::EGameOverReason::Win);
    Panel("WinPanel")->Show();
    StepSeconds(1.2f);  // the pop, then the coin count-up
  }
  void TearDown() override {
    ChallengeMode::End();
    GameCanvasFixture::TearDown();
  }
  UIPanel* Panel(const std::string& name) { return Get<UIPanel>(name); }

  Color Pixel(const Texture2D& shot, Vector2 p) { return shot.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y)); }
  // Pixels of a part's rectangle close to a colour.
  int CountNear(const Texture2D& shot, const std::string& part, const Color& c, float tolerance) {
    Vector2 k[4];
    Get<engine::RectTransform>(part)->GetScreenCorners(k);
    int n = 0;
    for (int y = static_cast<int>(k[0].y); y < static_cast<int>(k[2].y); ++y)
      for (int x = static_cast<int>(k[0].x); x < static_cast<int>(k[2].x); ++x) {
        Color p = shot.GetPixel(x, y);
        n += std::abs(p.r - c.r) < tolerance && std::abs(p.g - c.g) < tolerance && std::abs(p.b - c.b) < tolerance;
      }
    return n;
  }

  void CompareWithGolden(const Texture2D& shot, const std::string& name) {
    testsupport::ExpectMatchesGolden(shot, kGoldenDir + name + ".png");
  }

  // Draws one more frame and reads it back into `shot`.
  void Shoot() {
    StepFrame();
    EXPECT_TRUE(runtime().Module<engine::RenderSystem>().ReadScreen(shot));
    EXPECT_EQ(shot.width(), kWidth);
    EXPECT_EQ(shot.height(), kHeight);
  }
  Texture2D shot;

  void SetUp() override {
    GameCanvasFixture::SetUp();
    ok = UseGL();
    if (!ok) return;
    Backdrop();
    PlayerData::setCurSceneIndex(4);
    PlayerData::setPlayerMoney(1250);
    engine::Random::InitState(3);
    ASSERT_TRUE(InstantiateCanvas());
    StepFrame();  // the controller's first frame: tap to play is up
  }

  bool ok = false;
};

const Color kWhite(1, 1, 1, 1);

TEST_F(ScreenshotTest, TapToPlay) {
  ASSERT_TRUE(ok) << "no offscreen OpenGL context";
  StepFrames(2);
  Shoot();
  EXPECT_EQ(errorCount(), 0);
  EXPECT_EQ(Get<engine::Text>("TapToPlay/Tween/LevelPill/LevelText")->text, "LEVEL 5");
  EXPECT_EQ(Get<engine::Text>("TapToPlay/Tween/CoinsPill/CoinsCount")->text, "1250");
  Color pill = Pixel(shot, CentreOf("TapToPlay/Tween/PlayPill") + Vector2(-120, -30));
  EXPECT_GT(pill.r, 0.85f);
  EXPECT_LT(pill.b, 0.3f);  // orange
  EXPECT_GT(CountNear(shot, "TapToPlay/Tween/LevelPill/LevelText", kWhite, 0.05f), 300) << "no level label drawn";
  EXPECT_GT(CountNear(shot, "TapToPlay/Tween/CoinsPill/CoinIcon", Color(1, 0.72f, 0.11f, 1), 0.12f), 200) << "no coin";
  EXPECT_EQ(Get<engine::Text>("TapToPlay/Tween/ChallengeButton/Label")->text, "CHALLENGE");
  EXPECT_EQ(Get<engine::Text>("TapToPlay/Tween/ChallengeInfo")->text, "") << "no challenge is being played";
  EXPECT_GT(CountNear(shot, "TapToPlay/Tween/ChallengeButton/Label", kWhite, 0.05f), 200) << "no challenge caption";
  Color challenge = Pixel(shot, CentreOf("TapToPlay/Tween/ChallengeButton") + Vector2(-85, 0));
  EXPECT_GT(challenge.b, 0.8f);
  EXPECT_LT(challenge.g, 0.45f);  // violet
  CompareWithGolden(shot, "tap_to_play");
}

TEST_F(ScreenshotTest, InGame) {
  ASSERT_TRUE(ok) << "no offscreen OpenGL context";
  Snake(6);
  Level(10, 12, 0.45f);
  Panel("TapToPlay")->Hide();
  HUB_RAISE(OnTapToPlay);
  StepSeconds(0.4f);
  HUB_RAISE(OnEnemyKilled);
  StepSeconds(0.5f);  // the praise word has arrived and is swelling
  Shoot();
  EXPECT_EQ(errorCount(), 0);
  EXPECT_FALSE(Part("TapToPlay")->activeSelf());
  EXPECT_EQ(Get<engine::Text>("GamePanel/Tween/LevelPill/LevelText")->text, "LEVEL 5");
  EXPECT_EQ(Get<engine::Text>("GamePanel/Tween/SegmentsPill/SegmentsText")->text, "6");
  EXPECT_EQ(Get<engine::Text>("GamePanel/Tween/CoinsPill/CoinsText")->text, "1250");
  Vector2 k[4];
  Get<engine::RectTransform>("GamePanel/Tween/LevelProgress/Fill")->GetScreenCorners(k);
  float y = (k[0].y + k[2].y) / 2, w = k[2].x - k[0].x;
  Color filled = Pixel(shot, {k[0].x + w * 0.3f, y}), empty = Pixel(shot, {k[0].x + w * 0.7f, y});
  EXPECT_GT(filled.r, 0.9f);
  EXPECT_GT(filled.g, 0.7f);  // yellow up to 45 %
  EXPECT_LT(empty.r, 0.6f);   // the dark track beyond
  CompareWithGolden(shot, "in_game");
}

TEST_F(ScreenshotTest, Reward) {
  ASSERT_TRUE(ok) << "no offscreen OpenGL context";
  Snake(10);
  Panel("TapToPlay")->Hide();
  Panel("RewardPanel")->Show();
  StepSeconds(0.35f);
  for (int i = 0; i < 4; ++i) HUB_RAISE(OnSnakeFragEnterFinish);
  StepSeconds(0.5f);
  Shoot();
  EXPECT_EQ(errorCount(), 0);
  EXPECT_EQ(Get<engine::Text>("RewardPanel/Tween/MultiplyText")->text, "X 4!");
  EXPECT_GT(CountNear(shot, "RewardPanel/Tween/Frame", Color(1, 0.77f, 0.19f, 1), 0.1f), 2000) << "no gold frame";
  CompareWithGolden(shot, "reward");
}

TEST_F(ScreenshotTest, Win) {
  ASSERT_TRUE(ok) << "no offscreen OpenGL context";
  Snake(7);
  Level(10, 12, 1);
  Panel("TapToPlay")->Hide();
  Panel("WinPanel")->Show();
  StepSeconds(1.2f);  // the pop, then the coin count-up
  Shoot();
  EXPECT_EQ(errorCount(), 0);
  EXPECT_EQ(Get<engine::Text>("WinPanel/Tween/Card/SegmentsRow/FragmentsText")->text, "7/12");
  EXPECT_EQ(Get<engine::Text>("WinPanel/Tween/Card/CoinsRow/CoinsText")->text, "70");
  EXPECT_EQ(Get<engine::Text>("WinPanel/Tween/Card/CoinsRow/RewardText")->text, "10 x 7");
  EXPECT_EQ(Get<engine::Text>("WinPanel/Tween/Card/TotalText")->text, "TOTAL 1320");
  EXPECT_FLOAT_EQ(PlayerData::playerMoney(), 1320);
  Color next = Pixel(shot, CentreOf("WinPanel/Tween/Card/NextButton") + Vector2(-110, 30));
  EXPECT_GT(next.g, 0.6f);
  EXPECT_LT(next.r, 0.4f);  // green
  CompareWithGolden(shot, "win");
}

TEST_F(ScreenshotTest, Lose) {
  ASSERT_TRUE(ok) << "no offscreen OpenGL context";
  Panel("TapToPlay")->Hide();
  HUB_RAISE(OnGameOver, EventsController::EGameOverReason::Lose);
  StepSeconds(0.5f);
  Shoot();
  EXPECT_EQ(errorCount(), 0);
  EXPECT_TRUE(Part("LosePanel")->activeSelf());
  Color retry = Pixel(shot, CentreOf("LosePanel/Tween/Card/RestartButton") + Vector2(-110, 30));
  EXPECT_GT(retry.b, 0.8f);
  EXPECT_LT(retry.r, 0.4f);  // blue
  CompareWithGolden(shot, "lose");
}

TEST_F(ScreenshotTest, InGameOnAChallengeTrack) {
  ASSERT_TRUE(ok) << "no offscreen OpenGL context";
  Snake(6);
  Level(10, 52, 0.3f);
  ChallengeMode::Begin(20261224);
  runtime().CreateObject("ChallengeTrack")->AddComponent<ChallengeRun>()->seed = 20261224;
  Panel("TapToPlay")->Hide();
  HUB_RAISE(OnTapToPlay);
  StepSeconds(0.5f);
  Shoot();
  EXPECT_EQ(errorCount(), 0);
  EXPECT_EQ(Get<engine::Text>("GamePanel/Tween/LevelPill/LevelText")->text, "CHALLENGE\n#20261224");
  EXPECT_GT(CountNear(shot, "GamePanel/Tween/LevelPill", kWhite, 0.05f), 300) << "no challenge label drawn";
  CompareWithGolden(shot, "in_game_challenge");
}

TEST_F(ScreenshotTest, AChallengeWinThatIsANewBest) {
  ASSERT_TRUE(ok) << "no offscreen OpenGL context";
  WinChallengeOver({5, 90});
  Shoot();
  EXPECT_EQ(errorCount(), 0);
  EXPECT_EQ(Get<engine::Text>("WinPanel/Tween/Card/Ribbon/Title")->text, "CHALLENGE WON!");
  EXPECT_EQ(Get<engine::Text>("WinPanel/Tween/Card/Praise")->text, "NEW BEST!");
  EXPECT_EQ(Get<engine::Text>("WinPanel/Tween/Card/ChallengeText")->text, "#20261224  2.5 S");
  EXPECT_EQ(Get<engine::Text>("WinPanel/Tween/Card/SegmentsRow/FragmentsText")->text, "7/52");
  EXPECT_EQ(ChallengeMode::Best(20261224)->segments, 7);
  EXPECT_EQ(PlayerData::curSceneIndex(), 4) << "a challenge moves no level on";
  CompareWithGolden(shot, "win_challenge");
}

// Text only: the same card when the best stands, the lose card of a challenge, and a level's
// cards after a challenge, which are the level's again.
TEST_F(ScreenshotTest, AChallengeWinThatIsNoBestAndALostChallengeShowTheBestThatStands) {
  ASSERT_TRUE(ok) << "no offscreen OpenGL context";
  WinChallengeOver({9, 40});
  EXPECT_EQ(Get<engine::Text>("WinPanel/Tween/Card/Praise")->text, "GREAT RUN!");
  EXPECT_EQ(Get<engine::Text>("WinPanel/Tween/Card/ChallengeText")->text, "#20261224  2.5 S  BEST 9 IN 40.0 S");
  EXPECT_FALSE(ChallengeMode::active()) << "a win ends the challenge";

  Challenge(20261225, 1, EventsController::EGameOverReason::Lose);
  StepSeconds(0.5f);
  EXPECT_EQ(Get<engine::Text>("LosePanel/Tween/Card/Ribbon/Title")->text, "CHALLENGE FAILED");
  EXPECT_EQ(Get<engine::Text>("LosePanel/Tween/Card/ChallengeText")->text, "#20261225  NO BEST YET");
  EXPECT_TRUE(ChallengeMode::active()) << "a loss keeps the challenge for the retry";

  engine::DestroyImmediate(ChallengeRun::get->gameObject());
  Get<UIWinPanel>("WinPanel")->PreUpdatePanel();
  Get<UILosePanel>("LosePanel")->PreUpdatePanel();
  EXPECT_EQ(Get<engine::Text>("WinPanel/Tween/Card/Ribbon/Title")->text, "LEVEL COMPLETE!");
  EXPECT_EQ(Get<engine::Text>("WinPanel/Tween/Card/Praise")->text, "GREAT RUN!");
  EXPECT_EQ(Get<engine::Text>("WinPanel/Tween/Card/ChallengeText")->text, "");
  EXPECT_EQ(Get<engine::Text>("LosePanel/Tween/Card/Ribbon/Title")->text, "LEVEL FAILED");
  EXPECT_EQ(Get<engine::Text>("LosePanel/Tween/Card/ChallengeText")->text, "");
}

}  // namespace
