// The analytics service on the shipped game: progression events under the level's name for the
// tap to play, a win and a loss (nothing for a restart), and the services' ready event two
// seconds of real time after the service is made, whatever the social network does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/LocalAnalytics.h"
#include "engine/platform/LocalSocial.h"
#include "engine/platform/SocialSdk.h"
#include "game/analytics/AnalyticService.h"
#include "game/core/CoreController.h"
#include "game/core/EventsController.h"
#include "game/level/LocationController.h"
#include "tests/support/GameFixture.h"

namespace {

using engine::ProgressionStatus;

// A social network that never reports ready (its servers are out of reach).
class SilentSocial final : public engine::SocialSdk {
 public:
  bool IsInitialized() const override { return false; }
  void Initialize(std::function<void()> onReady) override { pending = std::move(onReady); }
  void ActivateApp() override {}
  std::function<void()> pending;
};

std::vector<double> g_readyAt;  // real time of each OnThridPartySDKInited
void OnReady() { g_readyAt.push_back(engine::Time::realtimeSinceStartup()); }

class AnalyticServiceTest : public testsupport::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    auto sdk = std::make_unique<engine::LocalAnalytics>();
    analytics = sdk.get();
    engine::AnalyticsSdk::Install(std::move(sdk));
    g_readyAt.clear();
    raised.clear();
    EventsController::OnThridPartySDKInited.Add(&OnReady);
  }
  void TearDown() override {
    EventsController::OnThridPartySDKInited.Remove(&OnReady);
    engine::SocialSdk::Install(nullptr);
    engine::AnalyticsSdk::Install(nullptr);
    GameFixture::TearDown();
  }
  // The game with its location laid out, waiting for the tap.
  void StartLevel() {
    StartGame();
    StepSeconds(1);
    ASSERT_TRUE(LocationController::get);
    ASSERT_FALSE(LocationController::get->levelName.empty());
  }
  std::vector<std::pair<ProgressionStatus, std::string>> Events() const {
    std::vector<std::pair<ProgressionStatus, std::string>> out;
    for (const auto& e : analytics->events()) out.push_back({e.status, e.progression});
    return out;
  }
  engine::LocalAnalytics* analytics = nullptr;
};

TEST_F(AnalyticServiceTest, ProgressionEventsFollowTheGameUnderTheLevelName) {
  struct Case {
    const char* name;
    std::function<void(CoreController&)> play;
    std::vector<ProgressionStatus> expected;
  } cases[] = {
      {"tap, win", [](CoreController& c) { c.StartGame(); c.WinGame(); },
       {ProgressionStatus::Start, ProgressionStatus::Complete}},
      {"tap, lose", [](CoreController& c) { c.StartGame(); c.LoseGame(); },
       {ProgressionStatus::Start, ProgressionStatus::Fail}},
      {"tap, restart, tap", [](CoreController& c) { c.StartGame(); c.RestartGame(); },
       {ProgressionStatus::Start}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    StartLevel();
    const std::string level = LocationController::get->levelName;
    c.play(*CoreController::get);
    StepSeconds(0.5f);
    auto events = Events();
    ASSERT_EQ(events.size(), c.expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].first, c.expected[i]) << i;
      EXPECT_EQ(events[i].second, level) << i;
    }
  }
  // After the restart the scene has reloaded: the next tap starts the level again.
  StepSeconds(1);
  CoreController::get->StartGame();
  auto events = Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].first, ProgressionStatus::Start);
}

TEST_F(AnalyticServiceTest, ReadyTwoRealSecondsAfterCreationOnceEvenWithoutTheSocialNetwork) {
  struct Case {
    const char* name;
    bool silentSocial;
    float timeScale;
  } cases[] = {{"local services", false, 1.0f}, {"silent social network", true, 1.0f},
               {"slow motion", true, 0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SilentSocial* silent = nullptr;
    if (c.silentSocial) {
      auto s = std::make_unique<SilentSocial>();
      silent = s.get();
      engine::SocialSdk::Install(std::move(s));
    } else {
      engine::SocialSdk::Install(std::make_unique<engine::LocalSocial>());
    }
    engine::Time::SetTimeScale(c.timeScale);
    const double createdAt = engine::Time::realtimeSinceStartup();
    AnalyticService* service = engine::CreateObject("Analytics")->AddComponent<AnalyticService>();
    EXPECT_TRUE(service->attributionSdkInited);
    EXPECT_TRUE(service->initDone);
    EXPECT_EQ(service->socialSdkInited, !c.silentSocial);
    StepSeconds(1.9f);
    EXPECT_TRUE(g_readyAt.empty());
    StepSeconds(0.2f);
    ASSERT_EQ(g_readyAt.size(), 1u);
    EXPECT_NEAR(g_readyAt[0] - createdAt, 2.0, 1.5 / fps);
    // The three-second check, and a late answer from the social network, change nothing.
    StepSeconds(2);
    if (silent && silent->pending) silent->pending();
    StepSeconds(3);
    EXPECT_EQ(g_readyAt.size(), 1u);
    EXPECT_EQ(Raised("OnThridPartySDKInited"), 1);
    engine::Time::SetTimeScale(1);
  }
}

TEST_F(AnalyticServiceTest, ASecondServiceOnlyTellsTheSocialNetworkTheAppIsActive) {
  auto social = std::make_unique<engine::LocalSocial>();
  engine::LocalSocial* s = social.get();
  engine::SocialSdk::Install(std::move(social));
  AnalyticService* first = engine::CreateObject("A")->AddComponent<AnalyticService>();
  AnalyticService* second = engine::CreateObject("B")->AddComponent<AnalyticService>();
  EXPECT_TRUE(first->socialSdkInited);
  EXPECT_FALSE(second->socialSdkInited);  // the network was up already
  EXPECT_EQ(s->activations(), 2);
  EXPECT_EQ(AnalyticService::Get.Get(), second);
  StepSeconds(2.2f);
  EXPECT_EQ(g_readyAt.size(), 2u);  // one per service
}

}  // namespace
