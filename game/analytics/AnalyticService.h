// Starts the outside services when it is created (social network, attribution, game analytics)
// and reports the player's progression: a level started on the tap to play, completed on a win,
// failed on a loss, each under the level's name. When the first service reports ready it raises
// OnThridPartySDKInited two seconds (real time) later; a check after three seconds raises it at
// once if no service ever did. Nothing in the game waits for the services or reads their results.
//
// The back ends are the engine's platform ports; which sits behind each is the platform's choice
// (the desktop build's work offline).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/platform/AnalyticsSdk.h"
#include "game/core/EventsController.h"

class AnalyticService : public engine::Behaviour {
 public:
  bool socialSdkInited = false;
  bool attributionSdkInited = false;
  bool analyticsSdkInited = false;  // reserved; nothing sets it
  bool initDone = false;
  static engine::Ref<AnalyticService> Get;

  void InitSocial();
  void InitAttribution();
  void InitAnalytics();
  void OnGameStart();
  void OnGameOver(EventsController::EGameOverReason overReason);
  void InitDone(bool offline);

  engine::Routine IECheckInitDelay();
  engine::Routine IEDelayCall(float delay);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void SendOnStartGameEvent();
  static void SendProgression(engine::ProgressionStatus status);
};
