/*
 * Starts the social, attribution and analytics back ends and turns game events into progression
 * events. Awake starts all three and then subscribes to the tap to play and the end of a game;
 * OnDestroy undoes the subscriptions. Services report readiness through InitDone, where the first
 * report wins and starts a delayed raise of OnThridPartySDKInited.
 */
#include "game/analytics/AnalyticService.h"

#include "engine/data/TypeRegistry.h"
#include "engine/platform/AttributionSdk.h"
#include "engine/platform/SocialSdk.h"
#include "game/level/LocationController.h"

engine::Ref<AnalyticService> AnalyticService::Get;

void AnalyticService::Awake() {
  Get = this;
  InitSocial();
  InitAttribution();
  // Analytics is initialized before the subscriptions below, so no progression event can be sent
  // through this object ahead of it.
  engine::AnalyticsSdk::Current().Initialize();
  EventsController::OnTapToPlay.Add(this, &AnalyticService::OnGameStart);
  EventsController::OnGameOver.Add(this, &AnalyticService::OnGameOver);
}

void AnalyticService::Start() { StartRoutine(IECheckInitDelay()); }

void AnalyticService::OnDestroy() {
  // The events are static and outlive this object, so each Add in Awake needs its matching Remove
  // here.
  EventsController::OnTapToPlay.Remove(this, &AnalyticService::OnGameStart);
  EventsController::OnGameOver.Remove(this, &AnalyticService::OnGameOver);
}

void AnalyticService::InitSocial() {
  engine::SocialSdk& social = engine::SocialSdk::Current();
  if (social.IsInitialized()) {
    social.ActivateApp();
    return;
  }
  // The back end may call back later; a service destroyed by then is left alone.
  engine::Ref<AnalyticService> self(this);
  // ActivateApp runs even if the service is gone by then; only the flag and InitDone need the live
  // object.
  social.Initialize([self]() {
    engine::SocialSdk::Current().ActivateApp();
    if (AnalyticService* s = self.Get()) {
      s->socialSdkInited = true;
      s->InitDone(false);
    }
  });
}

void AnalyticService::InitAttribution() {
  engine::AttributionSdk::SharedInstance(engine::AttributionSdk::ConfiguredApiKey()).Connect();
  // Connect reports nothing back here, so attribution counts as ready once the call returns. The
  // two-second delay can therefore start during Awake.
  attributionSdkInited = true;
  InitDone(false);
}

void AnalyticService::InitAnalytics() { engine::AnalyticsSdk::Current().Initialize(); }

void AnalyticService::SendProgression(engine::ProgressionStatus status) {
  // The level's name at the moment of the event.
  LocationController* location = LocationController::get.Get();
  // Without a location the event is still sent, under an empty level name.
  engine::AnalyticsSdk::Current().AddProgressionEvent(status, location ? location->levelName : std::string());
}

void AnalyticService::SendOnStartGameEvent() { SendProgression(engine::ProgressionStatus::Start); }

void AnalyticService::OnGameStart() { SendOnStartGameEvent(); }

void AnalyticService::OnGameOver(EventsController::EGameOverReason overReason) {
  using EGameOverReason = EventsController::EGameOverReason;
  // A reason other than Win or Lose sends nothing.
  if (overReason == EGameOverReason::Win) SendProgression(engine::ProgressionStatus::Complete);
  else if (overReason == EGameOverReason::Lose) SendProgression(engine::ProgressionStatus::Fail);
}

void AnalyticService::InitDone(bool offline) {
  if (initDone) return;
  if (!socialSdkInited && !attributionSdkInited && !analyticsSdkInited) return;
  // Set before anything is raised or started, so a second service reporting later returns at the
  // top and the event is not raised twice.
  initDone = true;
  if (offline) {
    if (!EventsController::OnThridPartySDKInited.Empty()) HUB_RAISE(OnThridPartySDKInited);
  } else {
    StartRoutine(IEDelayCall(2));
  }
}

engine::Routine AnalyticService::IECheckInitDelay() {
  co_await engine::WaitRealSeconds(3);
  if (!initDone) InitDone(true);
}

engine::Routine AnalyticService::IEDelayCall(float delay) {
  co_await engine::WaitRealSeconds(delay);
  // Listeners are checked after the wait, so one that subscribes during the delay is still told.
  if (!EventsController::OnThridPartySDKInited.Empty()) HUB_RAISE(OnThridPartySDKInited);
}

SERPENT_REGISTER(AnalyticService) {
  type.Field("socialSdkInited", &AnalyticService::socialSdkInited);
  type.Field("attributionSdkInited", &AnalyticService::attributionSdkInited);
  type.Field("analyticsSdkInited", &AnalyticService::analyticsSdkInited);
  type.Field("initDone", &AnalyticService::initDone);
  type.Method("InitAnalytics", &AnalyticService::InitAnalytics);
}
