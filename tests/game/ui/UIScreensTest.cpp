// The UI controller and the four screens, built in code: which panel is up after each game
// event, the level and coin texts, the count-ups, the praise word, the progress bar, the
// multiplier's text and colour, and the coins the win screen credits. The snake, the location
// and the game controller are stood in for by their real classes with only the fields the
// screens read filled in (their own logic never runs: their objects stay inactive).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/CoreController.h"
#include "game/core/EventsController.h"
#include "game/core/GameController.h"
#include "game/core/PlayerData.h"
#include "game/level/LocationController.h"
#include "game/snake/S_Fragment.h"
#include "game/snake/SnakeBuilder.h"
#include "game/snake/SnakeController.h"
#include "game/track/Spline.h"
#include "game/ui/UIController.h"
#include "game/ui/UIGameplayPanel.h"
#include "game/ui/UIPanel.h"
#include "game/ui/UIRewardPanel.h"
#include "game/ui/UITapToPlay.h"
#include "game/ui/UIWinPanel.h"
#include "tests/support/GameFixture.h"

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using EGameOverReason = EventsController::EGameOverReason;

namespace {

// Compares two colours channel by channel, alpha included, each within a strict tolerance. The
// default of 1e-4 absorbs the rounding of blends such as 1 - 0.1f, which an exact comparison would
// trip over.
bool Near(const Color& a, const Color& b, float eps = 1e-4f) {
  return std::abs(a.r - b.r) < eps && std::abs(a.g - b.g) < eps && std::abs(a.b - b.b) < eps && std::abs(a.a - b.a) < eps;
}

class UIScreensTest : public testsupport::GameFixture {
 protected:
  // The base fixture is set up before Rect creates anything through runtime(). Rect gives the
  // canvas its RectTransform first, then the scaler and the canvas component follow.
  void SetUp() override {
    GameFixture::SetUp();
    canvas = Rect("Canvas", nullptr);
    canvas->AddComponent<engine::CanvasScaler>();
    canvas->AddComponent<engine::Canvas>();
  }

  // Creates an object with a RectTransform under the given parent, or at the top level when parent
  // is null. The active flag is applied before the component goes on, so anything added later to
  // an object made with active=false stays asleep until the test activates it.
  SceneObject* Rect(const std::string& name, SceneObject* parent, bool active = true) {
    SceneObject* o = runtime().CreateObject(name, parent ? &parent->transform() : nullptr);
    o->SetActive(active);
    o->AddComponent<engine::RectTransform>();
    return o;
  }
  engine::Text* MakeText(const std::string& name, SceneObject* parent, const std::string& text = "") {
    auto* t = Rect(name, parent)->AddComponent<engine::Text>();
    t->text = text;
    return t;
  }
  // A noAnimation panel (shows and hides at once) with a "Tween" child.
  UIPanel* MakePanel(const std::string& name, SceneObject* parent, bool active = true) {
    SceneObject* o = Rect(name, parent, active);
    SceneObject* tween = Rect("Tween", o);
    UIPanel* p = o->AddComponent<UIPanel>();
    p->tween = tween->GetComponent<engine::RectTransform>();
    return p;
  }

  // The body builder with n live segments, as the screens count them.
  void MakeSnake(int n) {
    // The object is switched off before the builder is added, so the builder's own start-up code
    // does not run. For the same reason the static SnakeBuilder::get has to be set by hand at the
    // end. The segments hang below the inactive object and stay inactive too. A second call points
    // get at a new builder, and n = 0 gives an empty list.
    SceneObject* o = runtime().CreateObject("Snake");
    o->SetActive(false);
    SnakeBuilder* b = o->AddComponent<SnakeBuilder>();
    for (int i = 0; i < n; ++i) {
      SceneObject* s = runtime().CreateObject("Segment" + std::to_string(i), &o->transform());
      b->snakeFragments.push_back(s->AddComponent<S_Fragment>());
    }
    SnakeBuilder::get = b;
  }
  // Same pattern as MakeSnake: switch off, add, fill in the fields, publish through the static
  // pointer. Calling it again puts a fresh controller in GameController::get, which is how a test
  // moves on to a new level.
  void MakeGameController(float levelMoney, float levelMaxSegments) {
    SceneObject* o = runtime().CreateObject("GameController");
    o->SetActive(false);
    GameController* g = o->AddComponent<GameController>();
    g->levelMoney = levelMoney;
    g->levelMaxSegments = levelMaxSegments;
    GameController::get = g;
  }

  SceneObject* canvas = nullptr;
};

// ---- controller ----

class UIControllerTest : public UIScreensTest {
 protected:
  // Builds the whole UI under an inactive root, so that the controller finds its panel list and
  // its named panels already assigned when Wake() activates the root. Fields that a test adds on
  // top, such as the start camera, must be set before Wake() as well.
  void SetUp() override {
    UIScreensTest::SetUp();
    root = Rect("UI", canvas, /*active=*/false);
    controller = root->AddComponent<UIController>();
    tap = MakePanel("TapToPlay", root);
    game = MakePanel("GamePanel", root);
    // The gameplay component sits on the same object as the game panel, so opening or closing that
    // panel also switches the HUD on or off.
    gameplay = game->gameObject()->AddComponent<UIGameplayPanel>();
    win = MakePanel("WinPanel", root);
    lose = MakePanel("LosePanel", root);
    reward = MakePanel("RewardPanel", root);
    loading = MakePanel("LoadingPanel", root);
    for (UIPanel* p : {tap, game, win, lose, reward, loading}) {
      // An offset other than zero, so the creation test can see that the controller moves each
      // panel back to (0, 0).
      p->GetComponent<engine::RectTransform>()->anchoredPosition = Vector2(30, -40);
      controller->allPanels.push_back(p);
    }
    controller->tapToPlay = tap;
    controller->playerGamePanel = game;
    controller->gameplayPanel = gameplay;
    controller->winPanel = win;
    controller->losePanel = lose;
    controller->rewardPanel = reward;
    controller->bootstrapPanel = loading;
    // Counts how often the tap screen announces itself, which tells a real show apart from an
    // object that was merely left active.
    tap->OnShow.AddListener([this] { ++tapShown; });
  }
  // Activating the root is what starts the controller. Before this call UIController::get does not
  // yet point to it.
  void Wake() { root->SetActive(true); }

  SceneObject* root = nullptr;
  UIController* controller = nullptr;
  UIPanel *tap = nullptr, *game = nullptr, *win = nullptr, *lose = nullptr, *reward = nullptr, *loading = nullptr;
  UIGameplayPanel* gameplay = nullptr;
  int tapShown = 0;
};

// Start-up has two stages. Waking publishes the two static pointers, closes all six panels and
// centres them, without a show event. The tap screen comes back one frame later, so code that
// looks at the panels right after waking finds none of them up.
TEST_F(UIControllerTest, CreationClosesEveryPanelAndTheFirstFrameBringsBackTapToPlay) {
  Wake();
  EXPECT_EQ(UIController::get.Get(), controller);
  EXPECT_EQ(UIGameplayPanel::get.Get(), gameplay);
  EXPECT_TRUE(Logged("Tap UI Awake"));
  // The tap panel is in this list as well: it is closed with the others first, and opened again by
  // the first frame.
  for (UIPanel* p : {tap, game, win, lose, reward, loading}) {
    EXPECT_FALSE(p->gameObject()->activeSelf()) << p->gameObject()->name();
    EXPECT_EQ(p->GetComponent<engine::RectTransform>()->anchoredPosition, Vector2(0, 0));
  }
  EXPECT_EQ(tapShown, 0);
  StepFrame();
  EXPECT_TRUE(tap->gameObject()->activeSelf());
  EXPECT_EQ(tapShown, 1);
  EXPECT_FALSE(Logged("Show: TapToPlay"));  // a quick show
}

TEST_F(UIControllerTest, HubEventsSwitchThePanels) {
  // Each row sets the game and lose panels to a known state, raises one hub event and compares the
  // panels a frame later. The starting states are picked so that a change is visible: the scene
  // load begins with both panels up because it has to close both, while exit begins with both up
  // and must leave them so.
  struct Case {
    const char* what;
    std::function<void()> raise;
    bool gameBefore, loseBefore;
    bool gameAfter, loseAfter, tapAfter;
  };
  const Case cases[] = {
      {"tap to play", [] { HUB_RAISE(OnTapToPlay); }, false, false, true, false, true},
      {"win", [] { HUB_RAISE(OnGameOver, EGameOverReason::Win); }, true, false, false, false, true},
      {"lose", [] { HUB_RAISE(OnGameOver, EGameOverReason::Lose); }, true, false, false, true, true},
      {"restart", [] { HUB_RAISE(OnGameOver, EGameOverReason::Restart); }, true, false, true, false, true},
      {"exit", [] { HUB_RAISE(OnGameOver, EGameOverReason::Exit); }, true, true, true, true, true},
      {"scene load", [] { HUB_RAISE(OnNewSceneLoaded); }, true, true, false, false, true},
  };
  Wake();
  StepFrame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one controller, so the panels are put back before each event; otherwise the
    // result of one row would become the start of the next. The win panel is not reset, so an
    // event that opened it would also fail the rows after it.
    game->gameObject()->SetActive(c.gameBefore);
    lose->gameObject()->SetActive(c.loseBefore);
    tap->gameObject()->SetActive(true);
    c.raise();
    StepFrame();
    EXPECT_EQ(game->gameObject()->activeSelf(), c.gameAfter);
    EXPECT_EQ(lose->gameObject()->activeSelf(), c.loseAfter);
    EXPECT_EQ(tap->gameObject()->activeSelf(), c.tapAfter);
    // This holds for the win event too: it closes the game panel, but the controller does not open
    // the win screen in answer to it.
    EXPECT_FALSE(win->gameObject()->activeSelf());
  }
  EXPECT_TRUE(Logged("Tap to play UI"));
  // Gone with its object, the controller no longer hears the hub.
  engine::DestroyImmediate(root);
  // The three hub events are raised once more after the root is destroyed. A listener left
  // registered would run on a dead object, and the error count below is what would give that away.
  HUB_RAISE(OnTapToPlay);
  HUB_RAISE(OnGameOver, EGameOverReason::Lose);
  HUB_RAISE(OnNewSceneLoaded);
  EXPECT_EQ(errorCount(), 0);
}

// The reward is level money times live segments with the fraction cut off: 2.5 x 7 = 17.5 pays 17,
// so 100 becomes 117. The controller credits it while handling the win event, and the win screen
// must then show that stored figure without paying a second time.
TEST_F(UIControllerTest, TheWinPaysAtOnceAndTheWinScreenOnlyCountsUpToIt) {
  MakeSnake(7);
  MakeGameController(2.5f, 12);
  PlayerData::setPlayerMoney(100);
  auto* content = win->gameObject()->AddComponent<UIWinPanel>();
  content->coinsText = MakeText("Coins", win->gameObject());
  Wake();
  StepFrame();
  // Setting the money above may itself raise the change event, so the record is emptied here and
  // the counts below cover the win alone.
  raised.clear();
  HUB_RAISE(OnGameOver, EGameOverReason::Win);
  EXPECT_FLOAT_EQ(PlayerData::playerMoney(), 117);
  EXPECT_EQ(Raised("OnMoneyChangeValue"), 1);

  // A segment lost after the win changes nothing that was paid, nor the figure shown.
  SnakeBuilder::get->snakeFragments.pop_back();
  // Runs the screen's two steps in their usual order, prepare and then play. With six segments
  // left a fresh calculation would give 2.5 x 6 = 15, so the text "17" proves that the screen uses
  // the amount already paid.
  content->PreUpdatePanel();
  content->UpdatePanel();
  // Long enough for the count-up to finish, so the text read next is the final figure.
  StepSeconds(0.8f);
  EXPECT_EQ(content->coinsText->text, "17");
  EXPECT_FLOAT_EQ(PlayerData::playerMoney(), 117);
  EXPECT_EQ(Raised("OnMoneyChangeValue"), 1);

  // The next level (a new game controller) pays its own win.
  MakeGameController(10, 12);
  HUB_RAISE(OnGameOver, EGameOverReason::Win);
  // Six segments are left after the one removed above, so the second win pays 10 x 6 = 60, and 117
  // + 60 = 177. It also shows that the mark of a paid win does not carry over to the new game
  // controller.
  EXPECT_FLOAT_EQ(PlayerData::playerMoney(), 177);
}

// No frame is stepped between Show and the checks: the panel has to be active by the time the call
// returns. The log line marks the ordinary show, which the quick show at start-up does not write.
TEST_F(UIControllerTest, ShowGoesThroughTheControllersRoutineAndTakesEffectAtOnce) {
  Wake();
  win->Show();
  EXPECT_TRUE(win->gameObject()->activeSelf());
  EXPECT_TRUE(Logged("Show: WinPanel"));
}

// Covers the two groups of switches. Closing the loading panel also turns the start camera's
// object off, and the gameplay switches act on the allGameplayUI list plus the settings button,
// which is judged by the alpha of its image and not by its active state.
TEST_F(UIControllerTest, LoadingScreenAndGameplayUISwitches) {
  SceneObject* cam = runtime().CreateObject("StartCamera");
  controller->startCamera = cam->AddComponent<engine::Camera>();
  SceneObject* progress = Rect("Progress", game->gameObject());
  SceneObject* coins = Rect("Coins", game->gameObject());
  auto* settings = Rect("Settings", root)->AddComponent<engine::Image>();
  // The progress object is in the full list and is also named on its own, which is what lets the
  // last row keep it while the rest of the list goes dark.
  controller->allGameplayUI = {progress, coins};
  controller->lvlProgressUI = progress;
  controller->settingBtn = settings;
  Wake();

  controller->ShowLoadingPanel();
  EXPECT_TRUE(loading->gameObject()->activeSelf());
  controller->CloseLoadingPanel();
  EXPECT_FALSE(loading->gameObject()->activeSelf());
  EXPECT_FALSE(cam->activeSelf());

  struct Case {
    const char* what;
    std::function<void()> call;
    bool progressOn, coinsOn;
    float settingsAlpha;
  };
  // The order of the rows matters, since nothing is reset between them. "Progress only" follows
  // "all on", so the coins and the settings button really have to be switched off while the
  // progress object stays.
  const Case cases[] = {
      {"all off", [&] { controller->EnableAllUI(false); }, false, false, 0},
      {"all on", [&] { controller->EnableAllUI(true); }, true, true, 1},
      {"progress only", [&] { controller->DisableAllUiExceptLvlProg(); }, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.call();
    EXPECT_EQ(progress->activeSelf(), c.progressOn);
    EXPECT_EQ(coins->activeSelf(), c.coinsOn);
    EXPECT_TRUE(Near(settings->color, Color(1, 1, 1, c.settingsAlpha)));
  }
}

// At a time scale of 0.2 a one-second wait on game time would take five real seconds. The action
// instead has to run between 0.95 and 1.05 real seconds after the start, and once only.
TEST_F(UIControllerTest, DelayedActionWaitsRealSecondsUnderTheTimeScale) {
  Wake();
  engine::Time::SetTimeScale(0.2f);
  int calls = 0;
  controller->StartRoutine(controller->CallDelayAction(1.0f, [&] { ++calls; }));
  // A null action is accepted: its wait ends at 0.5 s, inside the stepped time, and the error
  // count at the end must still be zero.
  controller->StartRoutine(controller->CallDelayAction(0.5f, nullptr));
  StepSeconds(0.95f);
  EXPECT_EQ(calls, 0);
  StepSeconds(0.1f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(errorCount(), 0);
}

// ---- tap to play ----

TEST_F(UIScreensTest, TapToPlayShowsLevelNumberAndCoinTotal) {
  // The level shown is the scene index plus one, so index 0 reads "LEVEL 1". Coins are written
  // without trailing zeros or an exponent: 125 gives "125", 2.5 keeps its fraction, and 1234567
  // appears with all its digits.
  struct Case {
    int index;
    float money;
    const char* level;
    const char* coins;
  };
  const Case cases[] = {
      {0, 125, "LEVEL 1", "125"},
      {11, 2.5f, "LEVEL 12", "2.5"},
      {4, 0, "LEVEL 5", "0"},
      {99, 1234567, "LEVEL 100", "1234567"},
  };
  SceneObject* panel = Rect("TapToPlay", canvas);
  auto* screen = panel->AddComponent<UITapToPlay>();
  screen->levelText = MakeText("Level", panel);
  screen->coinsCount = MakeText("Coins", panel);
  // The panel was created active, so adding the component is enough to set the static pointer.
  EXPECT_EQ(UITapToPlay::get.Get(), screen);
  for (const Case& c : cases) {
    PlayerData::setCurSceneIndex(c.index);
    PlayerData::setPlayerMoney(c.money);
    screen->PreUpdatePanel();
    EXPECT_EQ(screen->levelText->text, c.level);
    EXPECT_EQ(screen->coinsCount->text, c.coins);
  }
}

TEST_F(UIScreensTest, CoinsCountUpOnTheTapToPlayScreenOnlyWhileItIsUp) {
  // The count takes 0.3 s of game time, so at half speed it needs 0.6 real seconds; the duration
  // column holds the real time. In the hidden row the money still goes up but the text must not
  // move.
  struct Case {
    const char* what;
    bool screenUp;
    float timeScale;
    float duration;  // real seconds the count takes
  };
  const Case cases[] = {
      {"up", true, 1.0f, 0.3f},
      {"up, half speed", true, 0.5f, 0.6f},
      {"hidden", false, 1.0f, 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Time::SetTimeScale(c.timeScale);
    SceneObject* panel = Rect(std::string("Tap ") + c.what, canvas);
    auto* screen = panel->AddComponent<UITapToPlay>();
    screen->coinsCount = MakeText("Coins", panel);
    // The previous row ended with 165 coins, so the total is set back. The text is then written
    // while the screen is still active, which gives the hidden row its "125" to hold on to.
    PlayerData::setPlayerMoney(125);
    screen->UpdateCoinsCountText();
    panel->SetActive(c.screenUp);
    PlayerData::AddCoins(40);
    // The stored total jumps at once, whether or not the screen is up. Only the text takes its
    // time.
    EXPECT_FLOAT_EQ(PlayerData::playerMoney(), 165);
    StepSeconds(c.duration / 2);
    if (c.screenUp) {
      // Halfway through, the figure has to be strictly between the old and the new total, so a
      // text that jumps straight to 165 fails here.
      int mid = std::stoi(screen->coinsCount->text);
      EXPECT_GT(mid, 125);
      EXPECT_LT(mid, 165);
    }
    // The extra 0.02 s is a little more than one frame of 1/60 s, so the count has certainly ended
    // when the final text is read.
    StepSeconds(c.duration / 2 + 0.02f);
    EXPECT_EQ(screen->coinsCount->text, c.screenUp ? "165" : "125");
    engine::DestroyImmediate(panel);
  }
}

// ---- in-game HUD ----

TEST_F(UIScreensTest, PraiseWordFliesAcrossOncePerKillWindow) {
  // Follows one word from the first kill to its removal, with the times in the comments counted
  // from that kill. The word slides in from x = -1000 to 0, swells to 1.25, leaves to x = 1000 and
  // is destroyed. A kill while it is on its way must not start another one.
  SceneObject* panel = Rect("GamePanel", canvas);
  SceneObject* parent = Rect("CoolTextParent", panel);
  auto* hud = panel->AddComponent<UIGameplayPanel>();
  hud->coolWords = {"WOW!", "BOOM!", "COOL!"};
  hud->coolWordsColors = {Color(1, 0, 0, 1), Color(0, 1, 0, 1)};
  hud->coolTextPrefab = engine::AssetDatabase::Current()->Load<engine::ObjectTemplate>("ui/CoolText.template.json");
  ASSERT_TRUE(hud->coolTextPrefab);
  hud->coolTextParent = parent;
  // A fixed seed makes the draw of word and colour the same on each run. The checks still accept
  // any listed word and either colour, so they do not depend on which one the seed picks.
  engine::Random::InitState(7);

  // Reads the handle afresh on each call, because it turns empty once the word is destroyed. The
  // raw pointers first and rect below have no such protection and must not be used after the step
  // to 1.43 s.
  auto word = [&]() -> engine::Text* { return hud->currentCoolText.Get(); };
  HUB_RAISE(OnEnemyKilled);
  ASSERT_TRUE(word());
  engine::Text* first = word();
  EXPECT_EQ(first->transform()->parent(), &parent->transform());
  EXPECT_NE(std::find(hud->coolWords.begin(), hud->coolWords.end(), first->text), hud->coolWords.end());
  EXPECT_TRUE(Near(first->color, hud->coolWordsColors[0]) || Near(first->color, hud->coolWordsColors[1]));
  auto* rect = first->GetComponent<engine::RectTransform>();
  EXPECT_FLOAT_EQ(rect->anchoredPosition.x, -1000);  // the template starts it off screen

  StepSeconds(0.17f);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 0);
  StepSeconds(0.35f);  // 0.52 s: a second kill shows nothing new
  HUB_RAISE(OnEnemyKilled);
  EXPECT_EQ(word(), first);
  // The handle alone would not reveal a second word left beside the first, so the parent's
  // children are counted as well.
  EXPECT_EQ(parent->transform().childCount(), 1);
  StepSeconds(0.35f);  // 0.87 s: swollen
  EXPECT_NEAR(first->transform()->localScale().x, 1.25f, 1e-4);
  StepSeconds(0.31f);  // 1.18 s: off to the right
  EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 1000);
  EXPECT_TRUE(word());
  StepSeconds(0.25f);  // 1.43 s: gone
  EXPECT_FALSE(word());
  EXPECT_EQ(parent->transform().childCount(), 0);

  // The steps add up to 2.03 s. By then the earlier word is gone and the next kill is answered
  // with a new one.
  StepSeconds(0.6f);  // about 2 s after the first kill
  HUB_RAISE(OnEnemyKilled);
  EXPECT_TRUE(word());
  EXPECT_EQ(errorCount(), 0);
}

TEST_F(UIScreensTest, ProgressBarIsTheHeadsShareOfTheMainSpline) {
  // The fill is the head's distance along the spline divided by the spline's length, refreshed
  // each frame: 20 of 80 gives 0.25. The alpha starts at 0.3 so that its return to 1 in
  // PreUpdatePanel can be seen.
  SceneObject* panel = Rect("GamePanel", canvas);
  auto* hud = panel->AddComponent<UIGameplayPanel>();
  hud->lvlProgress = Rect("Fill", panel)->AddComponent<engine::Image>();
  hud->levelProgressPanel = panel->AddComponent<engine::CanvasGroup>();
  hud->levelProgressPanel->alpha = 0.3f;
  hud->PreUpdatePanel();
  EXPECT_FLOAT_EQ(hud->levelProgressPanel->alpha, 1);

  // Without a snake or a location the bar stays where it is.
  hud->lvlProgress->fillAmount = 0.4f;
  StepFrame();
  EXPECT_FLOAT_EQ(hud->lvlProgress->fillAmount, 0.4f);

  // Location and snake sit on one inactive object, so neither updates itself and the distance
  // stays as the test sets it. The HUD reaches both through their static pointers, assigned here
  // by hand, and the spline's length is written directly instead of being measured.
  SceneObject* level = runtime().CreateObject("Location");
  level->SetActive(false);
  auto* spline = level->AddComponent<Spline>();
  spline->Length = 80;
  auto* location = level->AddComponent<LocationController>();
  location->mainLevelSpline = spline;
  LocationController::get = location;
  auto* snake = level->AddComponent<SnakeController>();
  SnakeController::get = snake;
  // Includes both ends of the track: 0 has to give an empty bar and 80 a full one.
  for (float d : {0.0f, 20.0f, 60.0f, 80.0f}) {
    snake->curDistanceInCurv = d;
    StepFrame();
    EXPECT_FLOAT_EQ(hud->lvlProgress->fillAmount, d / 80) << d;
  }
}

// ---- reward ----

TEST_F(UIScreensTest, RewardFrameSwingsBetweenMinusAndPlusTwentyDegrees) {
  SceneObject* panel = Rect("RewardPanel", canvas);
  auto* reward = panel->AddComponent<UIRewardPanel>();
  // A leftover text and a red colour stand for a previous run, so PreUpdatePanel has to replace
  // both with "X 0" and white.
  reward->multiplyText = MakeText("Multiply", panel, "X 9!");
  reward->multiplyText->color = Color(1, 0, 0, 1);
  reward->frame = Rect("Frame", panel)->GetComponent<engine::RectTransform>();
  // Euler angles come back in the range 0 to 360, so a tilt of -20 degrees reads as 340. Taking
  // 360 off values above 180 brings it back to -20.
  auto angle = [&] {
    float z = reward->frame->transform()->localEulerAngles().z;
    return z > 180 ? z - 360 : z;
  };
  reward->PreUpdatePanel();
  EXPECT_NEAR(angle(), -20, 1e-3);
  EXPECT_EQ(reward->multiplyText->text, "X 0");
  EXPECT_TRUE(Near(reward->multiplyText->color, Color::White()));
  EXPECT_FLOAT_EQ(reward->multiplyCount, 0);

  reward->UpdatePanel();
  struct Sample {
    float at;
    float degrees;
  };
  float t = 0;
  // One sweep lasts a second, so odd seconds find the frame at +20 and even seconds at -20. The
  // sample at 10 s comes after five full round trips and shows that the swing repeats without
  // drifting.
  for (Sample s : {Sample{1, 20}, Sample{2, -20}, Sample{3, 20}, Sample{10, -20}}) {
    // The sample times count from the start of the swing, so only the difference is stepped: from
    // 3 s to 10 s that is 7 s.
    StepSeconds(s.at - t);
    t = s.at;
    EXPECT_NEAR(angle(), s.degrees, 0.5f) << "at " << s.at << " s";
  }
  StepSeconds(0.5f);
  float swinging = angle();
  EXPECT_GT(swinging, -20);
  EXPECT_LT(swinging, 20);
  panel->SetActive(false);  // disabling stops the swing where it is
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(angle(), swinging);
  // The tween handle can still be read after the panel is disabled, but the tween must report
  // itself as stopped. An angle that stays put for half a second is the visible half of the same
  // check.
  EXPECT_FALSE(reward->frameTween->IsActive());
}

TEST_F(UIScreensTest, MultiplierCountsSegmentsIntoTheFinishAndTurnsRed) {
  MakeSnake(10);
  SceneObject* panel = Rect("RewardPanel", canvas);
  auto* reward = panel->AddComponent<UIRewardPanel>();
  reward->multiplyText = MakeText("Multiply", panel);
  reward->PreUpdatePanel();
  // The share of red is the number of segments entered divided by the segments of the snake. With
  // 10 segments, 5 entered give 0.5 and the colour (1, 0.5, 0.5). At 12 the text goes on counting,
  // while the share stops at 1.
  struct Case {
    int entered;
    const char* text;
    float red;  // share of red in the white-to-red blend
  };
  const Case cases[] = {{1, "X 1!", 0.1f}, {5, "X 5!", 0.5f}, {10, "X 10!", 1.0f}, {12, "X 12!", 1.0f}};
  int entered = 0;
  for (const Case& c : cases) {
    // The counter runs on from row to row, so the rows raise 1, 4, 5 and 2 events; the panel is
    // not reset in between.
    while (entered < c.entered) {
      HUB_RAISE(OnSnakeFragEnterFinish);
      ++entered;
    }
    EXPECT_EQ(reward->multiplyText->text, c.text);
    Color expected(1, 1 - c.red, 1 - c.red, 1);
    EXPECT_TRUE(Near(reward->multiplyText->color, expected)) << c.text;
    EXPECT_TRUE(Near(reward->textColor, expected)) << c.text;
  }
}

TEST_F(UIScreensTest, MultiplierPopsOnScaledTime) {
  MakeSnake(4);
  SceneObject* panel = Rect("RewardPanel", canvas);
  auto* reward = panel->AddComponent<UIRewardPanel>();
  reward->multiplyText = MakeText("Multiply", panel);
  reward->PreUpdatePanel();
  engine::Time::SetTimeScale(0.5f);  // a frame of 1/60 s real is 1/120 s of game time
  HUB_RAISE(OnSnakeFragEnterFinish);
  engine::Transform* tr = reward->multiplyText->transform();
  // At 1/120 s of game time per frame the growth of 0.2 s takes 24 frames. Checking after 23
  // frames and again after one more pins down both the length and the time scale: on real time the
  // peak would come after 12.
  StepFrames(23);
  EXPECT_LT(tr->localScale().x, 1.5f);
  StepFrame();  // 0.2 s of game time
  EXPECT_NEAR(tr->localScale().x, 1.5f, 1e-4);
  EXPECT_TRUE(reward->textTween);
  StepFrames(12);  // the shrink: 0.1 s of game time, from the next frame on
  EXPECT_NEAR(tr->localScale().x, 1.0f, 1e-4);
  // The handle is empty again once the shrink is done, so a set textTween means that a pop is
  // under way.
  EXPECT_FALSE(reward->textTween);
  // A step during a pop starts the pop again from the size it had reached.
  HUB_RAISE(OnSnakeFragEnterFinish);
  // Twelve frames are half of the growth, so the size is caught between 1 and 1.5 when the next
  // segment enters.
  StepFrames(12);
  float partway = tr->localScale().x;
  EXPECT_GT(partway, 1.0f);
  EXPECT_LT(partway, 1.5f);
  HUB_RAISE(OnSnakeFragEnterFinish);
  // The restarted growth takes its full 24 frames again, although it begins from a larger size. A
  // pop that simply carried on would peak after 12 more frames and be back at normal size by the
  // 24th.
  StepFrames(23);
  EXPECT_LT(tr->localScale().x, 1.5f);
  StepFrame();
  EXPECT_NEAR(tr->localScale().x, 1.5f, 1e-4);
  EXPECT_EQ(reward->multiplyText->text, "X 3!");
}

// ---- win ----

TEST_F(UIScreensTest, WinScreenShowsSegmentsAndCreditsLevelMoneyTimesSegments) {
  // Coins are levelMoney times segments with the fraction dropped: 2.5 x 7 = 17.5 gives 17, and
  // 0.3 x 5 = 1.5 gives 1. The maximum appears only in the "7/12" text and does not enter the sum,
  // so a maximum of 0 is simply printed.
  struct Case {
    float levelMoney;
    int segments;
    float maxSegments;
    int coins;
    const char* fragments;
    const char* formula;
  };
  const Case cases[] = {
      {2.5f, 7, 12, 17, "7/12", "2.5 x 7"},
      {10, 3, 0, 30, "3/0", "10 x 3"},
      {0.3f, 5, 8.5f, 1, "5/8.5", "0.3 x 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragments);
    MakeSnake(c.segments);
    // Each row gets a new game controller and a new panel, so a payment made in one row does not
    // keep the next from paying.
    MakeGameController(c.levelMoney, c.maxSegments);
    PlayerData::setPlayerMoney(100);
    raised.clear();
    SceneObject* panel = Rect("WinPanel", canvas);
    auto* win = panel->AddComponent<UIWinPanel>();
    // The "999" texts make a label that PreUpdatePanel forgets to fill stand out.
    win->coinsText = MakeText("Coins", panel, "999");
    win->fragmentsText = MakeText("Fragments", panel, "999");
    win->rewardText = MakeText("Reward", panel, "999");
    win->totalText = MakeText("Total", panel, "999");

    win->PreUpdatePanel();
    EXPECT_EQ(win->coinsText->text, "0");
    EXPECT_EQ(win->fragmentsText->text, c.fragments);
    EXPECT_EQ(win->rewardText->text, c.formula);  // how the reward is made
    EXPECT_EQ(win->totalText->text, "");
    EXPECT_FLOAT_EQ(PlayerData::playerMoney(), 100);  // nothing credited before the show ends

    // No win paid this level (no controller here), so the screen pays; once only.
    win->UpdatePanel();
    EXPECT_FLOAT_EQ(PlayerData::playerMoney(), 100.0f + static_cast<float>(c.coins));
    EXPECT_EQ(Raised("OnMoneyChangeValue"), 1);
    win->UpdatePanel();
    EXPECT_FLOAT_EQ(PlayerData::playerMoney(), 100.0f + static_cast<float>(c.coins));
    EXPECT_EQ(Raised("OnMoneyChangeValue"), 1);
    // Half a second has not passed yet, so the count may be anywhere on its way. The bounds
    // include both ends because a reward of 1 has no whole number between 0 and 1.
    StepSeconds(0.35f);
    int mid = std::stoi(win->coinsText->text);
    EXPECT_GE(mid, 0);
    EXPECT_LE(mid, c.coins);
    EXPECT_EQ(win->totalText->text, "") << "the new total comes after the count-up";
    StepSeconds(0.4f);
    EXPECT_EQ(win->coinsText->text, std::to_string(c.coins));
    EXPECT_EQ(win->totalText->text, "TOTAL " + std::to_string(100 + c.coins));
    EXPECT_EQ(win->rewardText->text, c.formula);
    engine::DestroyImmediate(panel);
  }
}

TEST_F(UIScreensTest, GamePanelShowsLevelCoinsAndSegmentsAsTheyChange) {
  // The HUD shows index 4 as "LEVEL 5". PreUpdatePanel fills the three labels once; after that the
  // test changes only the stored values and expects the panel to pick them up on the next frame by
  // itself.
  PlayerData::setCurSceneIndex(4);
  PlayerData::setPlayerMoney(125);
  MakeSnake(3);
  SceneObject* panel = Rect("GamePanel", canvas);
  auto* hud = panel->AddComponent<UIGameplayPanel>();
  hud->levelText = MakeText("Level", panel);
  hud->coinsText = MakeText("Coins", panel);
  hud->segmentsText = MakeText("Segments", panel);
  hud->PreUpdatePanel();
  EXPECT_EQ(hud->levelText->text, "LEVEL 5");
  EXPECT_EQ(hud->coinsText->text, "125");
  EXPECT_EQ(hud->segmentsText->text, "3");

  // A segment eaten, one more, coins paid: the next frame shows them.
  SceneObject* extra = runtime().CreateObject("Segment3", SnakeBuilder::get->transform());
  SnakeBuilder::get->snakeFragments.push_back(extra->AddComponent<S_Fragment>());
  PlayerData::AddCoins(40);
  StepFrame();
  EXPECT_EQ(hud->segmentsText->text, "4");
  EXPECT_EQ(hud->coinsText->text, "165");

  // The win stores the next level at once; the screen still names the level that was played.
  CoreController::gameState = EGameState::GameOver;
  // With the state at GameOver the new index must not reach the label. Without that hold the
  // screen would jump to "LEVEL 6" while the finished level is still on show.
  PlayerData::setCurSceneIndex(5);
  StepFrame();
  EXPECT_EQ(hud->levelText->text, "LEVEL 5");
  CoreController::gameState = EGameState::Menu;  // the next level's scene
  StepFrame();
  EXPECT_EQ(hud->levelText->text, "LEVEL 6");
}

TEST_F(UIScreensTest, WinCountUpFollowsTheTimeScale) {
  MakeSnake(7);
  MakeGameController(10, 12);
  SceneObject* panel = Rect("WinPanel", canvas);
  auto* win = panel->AddComponent<UIWinPanel>();
  win->coinsText = MakeText("Coins", panel);
  engine::Time::SetTimeScale(0.2f);
  win->ShowMoney();
  // The reward is 10 x 7 = 70. At a scale of 0.2 the first wait covers 0.15 s of game time and the
  // count is still running; the second brings the total to 3.55 real seconds, or 0.71 s of game
  // time, and it has ended.
  StepSeconds(0.75f);
  EXPECT_NE(win->coinsText->text, "70");  // 0.15 s of game time
  StepSeconds(2.8f);
  EXPECT_EQ(win->coinsText->text, "70");
}

}  // namespace
