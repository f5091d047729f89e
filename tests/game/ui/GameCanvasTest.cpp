// The interface as the game ships it: the canvas template's panels, their styles and content
// bindings, the controls and what they call, which element a finger reaches on each screen
// (the touch area under the screens), whether the texts fit, and the screens driven through a
// real game: tap to play, lose and restart, win and next level.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/core/CoreController.h"
#include "game/core/EGameState.h"
#include "game/core/PlayerData.h"
#include "game/ui/UIController.h"
#include "game/ui/UIGameReadout.h"
#include "game/ui/UINumberFormat.h"
#include "game/ui/UIGameplayPanel.h"
#include "game/ui/UIPanel.h"
#include "game/ui/UIPlayRect.h"
#include "game/ui/UITapToPlay.h"
#include "tests/game/ui/GameCanvasFixture.h"

using engine::SceneObject;
using engine::Vector2;
using Style = UIPanel::AnimationType;

namespace {

std::vector<std::string> Descriptions(const engine::UIEvent& e) {
  std::vector<std::string> out;
  for (auto& b : e.bindings()) out.push_back(b.description);
  return out;
}

class GameCanvasTest : public uitest::GameCanvasFixture {
 protected:
  // The name of the object whose graphic a finger at `pixels` lands on.
  std::string Hit(Vector2 pixels) {
    engine::Graphic* g = runtime().Module<engine::EventSystem>().RaycastTopmost(pixels);
    return g ? g->gameObject()->name() : "";
  }
  UIPanel* Panel(const std::string& name) { return Get<UIPanel>(name); }
  // Shows only this panel, with its animation run to the end.
  void ShowOnly(const std::string& name) {
    UIController::get->DisableAllPanels();
    Panel(name)->Show();
    StepSeconds(0.5f);
  }
};

TEST_F(GameCanvasTest, TemplateWiresEveryScreenAndItsContentBindings) {
  ASSERT_TRUE(InstantiateCanvas());
  StepFrame();
  EXPECT_EQ(errorCount(), 0);
  UIController* ui = UIController::get.Get();
  ASSERT_TRUE(ui);
  EXPECT_EQ(ui->gameObject(), canvasRoot);

  struct Case {
    const char* panel;
    Style style;
    std::vector<std::string> onCallShow, onShow;
  };
  const Case cases[] = {
      {"TapToPlay", Style::noAnimation, {"TapToPlay UITapToPlay.PreUpdatePanel"}, {"TapToPlay UITapToPlay.UpdatePanel"}},
      {"GamePanel", Style::Fade, {"GamePanel UIGameplayPanel.PreUpdatePanel"}, {"GamePanel UIGameplayPanel.UpdatePanel"}},
      {"RewardPanel", Style::TweenSize, {"RewardPanel UIRewardPanel.PreUpdatePanel"}, {"RewardPanel UIRewardPanel.UpdatePanel"}},
      {"WinPanel", Style::TweenSize, {"WinPanel UIWinPanel.PreUpdatePanel"}, {"WinPanel UIWinPanel.UpdatePanel"}},
      {"LosePanel", Style::TweenSize, {"LosePanel UILosePanel.PreUpdatePanel"}, {}},
      {"LoadingPanel", Style::Fade, {}, {}},
  };
  std::vector<UIPanel*> listed;
  for (auto& p : ui->allPanels) listed.push_back(p.Get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    UIPanel* p = Panel(c.panel);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->animationType, c.style);
    EXPECT_EQ(p->tween.Get(), Get<engine::RectTransform>(std::string(c.panel) + "/Tween"));
    EXPECT_EQ(Descriptions(p->OnCallShow), c.onCallShow);
    EXPECT_EQ(Descriptions(p->OnShow), c.onShow);
    EXPECT_NE(std::find(listed.begin(), listed.end(), p), listed.end());
  }
  EXPECT_EQ(ui->tapToPlay.Get(), Panel("TapToPlay"));
  EXPECT_EQ(ui->playerGamePanel.Get(), Panel("GamePanel"));
  EXPECT_EQ(ui->gameplayPanel.Get(), Get<UIGameplayPanel>("GamePanel"));
  EXPECT_EQ(ui->rewardPanel.Get(), Panel("RewardPanel"));
  EXPECT_EQ(ui->winPanel.Get(), Panel("WinPanel"));
  EXPECT_EQ(ui->losePanel.Get(), Panel("LosePanel"));
  EXPECT_EQ(ui->bootstrapPanel.Get(), Panel("LoadingPanel"));

  struct Control {
    const char* path;
    std::vector<std::string> calls;
  };
  const Control controls[] = {
      // Every control first tells the hub it was tapped (its sound), then does its work.
      {"TapToPlay/Tween/TapButton", {"@UITapSignal.Tap", "@CoreController.StartGame", "TapToPlay UIPanel.Hide"}},
      {"WinPanel/Tween/Card/NextButton", {"@UITapSignal.Tap", "@CoreController.LoadNextLevel"}},
      {"LosePanel/Tween/Card/RestartButton", {"@UITapSignal.Tap", "@CoreController.RestartGame"}},
  };
  for (const Control& c : controls) {
    auto* b = Get<engine::Button>(c.path);
    ASSERT_TRUE(b) << c.path;
    EXPECT_EQ(Descriptions(b->onClickBindings), c.calls) << c.path;
  }

  // The touch area is drawn first, under every screen.
  EXPECT_EQ(canvasRoot->transform().GetChild(0)->gameObject(), Part("PlayRect"));
  EXPECT_EQ(UIPlayRect::get.Get(), Get<UIPlayRect>("PlayRect"));
  // Only the tap-to-play screen is up after the first frame.
  for (const Case& c : cases) EXPECT_EQ(Part(c.panel)->activeSelf(), std::string(c.panel) == "TapToPlay") << c.panel;
}

TEST_F(GameCanvasTest, AFingerReachesTheControlEachScreenOffers) {
  ASSERT_TRUE(InstantiateCanvas());
  StepFrame();
  const Vector2 spots[] = {{270, 480}, {20, 20}, {520, 940}, {270, 900}, {270, 100}};
  struct Case {
    const char* screen;
    std::vector<std::string> atSpots;  // what a spot away from the control may reach
    const char* control;                // a control of the screen, or null
  };
  // The win and lose screens are modal: the dim or the card takes every touch.
  const Case cases[] = {
      {"TapToPlay", {"TapButton"}, "TapToPlay/Tween/TapButton"},
      {"GamePanel", {"PlayRect"}, nullptr},
      {"RewardPanel", {"PlayRect"}, nullptr},
      {"WinPanel", {"Dim", "Card"}, "WinPanel/Tween/Card/NextButton"},
      {"LosePanel", {"Dim", "Card"}, "LosePanel/Tween/Card/RestartButton"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    ShowOnly(c.screen);
    if (c.control) {
      EXPECT_EQ(Hit(CentreOf(c.control)), Part(c.control)->name());
      // Big enough for a thumb: at least 80 x 40 pixels on a 540 x 960 screen.
      Vector2 corners[4];
      Get<engine::RectTransform>(c.control)->GetScreenCorners(corners);
      EXPECT_GE(corners[2].x - corners[0].x, 80);
      EXPECT_GE(corners[2].y - corners[0].y, 40);
    }
    for (Vector2 s : spots) {
      if (c.control && Get<engine::RectTransform>(c.control)->ContainsScreenPoint(s)) continue;
      std::string hit = Hit(s);
      EXPECT_NE(std::find(c.atSpots.begin(), c.atSpots.end(), hit), c.atSpots.end()) << hit << " at " << s.x << ", " << s.y;
    }
  }
}

TEST_F(GameCanvasTest, TextsFitTheirPlacesWithLongValues) {
  ASSERT_TRUE(InstantiateCanvas());
  StepFrame();
  Get<engine::Text>("TapToPlay/Tween/LevelPill/LevelText")->text = "LEVEL 100";
  Get<engine::Text>("TapToPlay/Tween/CoinsPill/CoinsCount")->text = "1234567";
  Get<engine::Text>("RewardPanel/Tween/MultiplyText")->text = "X 30!";
  Get<engine::Text>("WinPanel/Tween/Card/SegmentsRow/FragmentsText")->text = "30/30";
  Get<engine::Text>("WinPanel/Tween/Card/CoinsRow/CoinsText")->text = "99999";
  float k = canvasRoot->GetComponent<engine::Canvas>()->scaleFactor();
  EXPECT_FLOAT_EQ(k, 0.5f);
  int checked = 0;
  for (engine::Text* t : canvasRoot->GetComponentsInChildren<engine::Text>(true)) {
    const engine::TextLayout& l = t->Layout(engine::RectTransform::FrameOf(*t->gameObject()).rect, k);
    EXPECT_TRUE(l.fits) << t->gameObject()->name() << " \"" << t->text << "\"";
    EXPECT_EQ(l.lineCount, 1) << t->gameObject()->name();
    // Readable on a phone: at least 20 pixels high.
    EXPECT_GE(t->appliedFontSize() * k, 20.0f) << t->gameObject()->name();
    EXPECT_EQ(t->fontStyle, engine::Text::FontStyle::Bold) << t->gameObject()->name();
    ++checked;
  }
  EXPECT_GE(checked, 15);
}

// The shipped scene with its canvas: the same taps a player makes, through the input system.
TEST_F(GameCanvasTest, PlayerTapsThroughTapToPlayLoseRestartWinAndNext) {
  PlayerData::setCurSceneIndex(0);
  StartGame();
  StepFrames(5);  // the rig reloads the scene once before play
  auto attach = [&] {
    ASSERT_TRUE(UIController::get);
    canvasRoot = UIController::get->gameObject();
  };
  attach();
  ASSERT_TRUE(Part("TapToPlay")->activeSelf());
  EXPECT_EQ(Get<engine::Text>("TapToPlay/Tween/LevelPill/LevelText")->text, "LEVEL 1");
  EXPECT_EQ(Get<engine::Text>("TapToPlay/Tween/CoinsPill/CoinsCount")->text, "0");

  // Tap to play: the game starts, the screen goes, the HUD fades in, and the touch area steers.
  Tap(CentreOf("TapToPlay"));
  EXPECT_EQ(CoreController::gameState, EGameState::Game);
  EXPECT_FALSE(Part("TapToPlay")->activeSelf());
  StepSeconds(0.3f);
  EXPECT_TRUE(Part("GamePanel")->activeSelf());
  auto& input = runtime().Module<engine::InputSystem>();
  input.QueuePointerDown(1, {270, 300});
  StepFrame();
  EXPECT_TRUE(UIPlayRect::get->pressed);
  input.QueuePointerUp(1, {270, 300});
  StepFrame();
  EXPECT_FALSE(UIPlayRect::get->pressed);

  // Lose, then restart: the same level again.
  CoreController::get->LoseGame();
  StepSeconds(0.4f);
  EXPECT_FALSE(Part("GamePanel")->activeSelf());
  ASSERT_TRUE(Part("LosePanel")->activeSelf());
  Tap(CentreOf("LosePanel/Tween/Card/RestartButton"));
  StepFrames(3);
  attach();
  EXPECT_EQ(CoreController::gameState, EGameState::Menu);
  ASSERT_TRUE(Part("TapToPlay")->activeSelf());
  EXPECT_FALSE(Part("LosePanel")->activeSelf());
  EXPECT_EQ(Get<engine::Text>("TapToPlay/Tween/LevelPill/LevelText")->text, "LEVEL 1");

  // Win: the HUD goes; the win screen, once up, pays levelMoney x segments; next level.
  Tap(CentreOf("TapToPlay"));
  StepSeconds(0.3f);
  CoreController::get->WinGame();
  StepSeconds(0.3f);
  EXPECT_FALSE(Part("GamePanel")->activeSelf());
  float expected = static_cast<float>(static_cast<int>(UIGameReadout::LevelMoney() * static_cast<float>(UIGameReadout::SnakeSegments())));
  UIController::get->winPanel->Show();
  StepSeconds(1.2f);
  EXPECT_FLOAT_EQ(PlayerData::playerMoney(), expected);
  Tap(CentreOf("WinPanel/Tween/Card/NextButton"));
  StepFrames(3);
  attach();
  ASSERT_TRUE(Part("TapToPlay")->activeSelf());
  EXPECT_EQ(Get<engine::Text>("TapToPlay/Tween/LevelPill/LevelText")->text, "LEVEL 2");
  EXPECT_EQ(Get<engine::Text>("TapToPlay/Tween/CoinsPill/CoinsCount")->text, UINumberFormat::General(expected));

  for (const auto& l : logLines) {
    EXPECT_EQ(l.text.find("Tween Ref is NULL"), std::string::npos);
    EXPECT_EQ(l.text.find("No live CoreController"), std::string::npos);
  }
}

}  // namespace

// The coins of a win are in the store before the win screen can take a tap: NEXT tapped at any
// frame of the screen's 0.3 s pop-in moves on with them. One case per frame of the pop-in; in
// the first frames the button is still too small for a finger, so it is pressed directly.
class NextDuringPopInTest : public uitest::GameCanvasFixture, public ::testing::WithParamInterface<int> {};

TEST_P(NextDuringPopInTest, MovesOnWithTheWinsCoins) {
  const int frame = GetParam();
  PlayerData::setCurSceneIndex(0);
  PlayerData::setPlayerMoney(40);
  StartGame();
  StepFrames(5);  // the rig reloads the scene once before play
  ASSERT_TRUE(UIController::get);
  canvasRoot = UIController::get->gameObject();
  Tap(CentreOf("TapToPlay"));
  StepSeconds(0.3f);

  const float reward = static_cast<float>(
      static_cast<int>(UIGameReadout::LevelMoney() * static_cast<float>(UIGameReadout::SnakeSegments())));
  ASSERT_GT(reward, 0);
  CoreController::get->WinGame();
  EXPECT_FLOAT_EQ(PlayerData::playerMoney(), 40 + reward);  // paid by the win itself
  UIController::get->winPanel->Show();
  StepFrames(frame);
  const int played = PlayerData::gamesPlayed();
  const Vector2 at = CentreOf("WinPanel/Tween/Card/NextButton");
  if (runtime().Module<engine::EventSystem>().RaycastTopmost(at)) Tap(at);
  if (PlayerData::gamesPlayed() == played) {
    Get<engine::Button>("WinPanel/Tween/Card/NextButton")->Press();
    StepFrames(2);
  }
  ASSERT_EQ(PlayerData::gamesPlayed(), played + 1) << "NEXT at frame " << frame << " did not load the next level";
  StepSeconds(1.0f);  // whatever the old scene's win screen still had running is gone with it

  EXPECT_FLOAT_EQ(PlayerData::playerMoney(), 40 + reward);
  EXPECT_EQ(PlayerData::curSceneIndex(), 1);
  canvasRoot = UIController::get->gameObject();
  EXPECT_EQ(Get<engine::Text>("TapToPlay/Tween/CoinsPill/CoinsCount")->text, UINumberFormat::General(40 + reward));
}

// 60 frames a second: frames 0 to 18 cover the pop-in, 19 is just past it.
INSTANTIATE_TEST_SUITE_P(EveryFrameOfThePopIn, NextDuringPopInTest, ::testing::Range(0, 20),
                         [](const ::testing::TestParamInfo<int>& info) { return "frame" + std::to_string(info.param); });
