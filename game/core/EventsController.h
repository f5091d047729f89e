// The static event hub: the subsystems signal each other through it without holding
// references to one another. Handlers run at once, in the order they were added; a raise runs
// over the list as it was when it began. Ten events carry one no-op handler from the start.
#pragma once

#include "engine/core/Event.h"
#include "engine/math/Math.h"

class EventsController {
 public:
  enum class EGameOverReason : int { Win = 0, Lose = 1, Restart = 2, Exit = 3 };
  enum class ENotEnoughValue : int { Money = 0 };

  static engine::Event<> OnCharacterDie;
  static engine::Event<> OnCharacterReachFinish;
  static engine::Event<> OnGameStart;
  static engine::Event<> OnLevelRestart;
  static engine::Event<> OnNewSceneLoaded;
  static engine::Event<> OnEnemyKilled;
  static engine::Event<float> OnMoneyChangeValue;
  static engine::Event<> OnTapToPlay;
  static engine::Event<> OnGameEnd;
  static engine::Event<ENotEnoughValue> GoToStore;
  static engine::Event<> OnThridPartySDKInited;
  static engine::Event<> OnBossShoot;
  static engine::Event<EGameOverReason> OnGameOver;
  static engine::Event<int> OnChangeScreenOrientation;
  static engine::Event<> OnPlayerEnterBoss;
  static engine::Event<> OnBossHit;
  static engine::Event<> OnBossDead;
  static engine::Event<> OnBonusGameStart;
  static engine::Event<> OnBonusGameSuccessTap;
  static engine::Event<> OnSnakeFragEnterFinish;

  // What the player should hear about, told by the rules that decide it (positions in world
  // space, metres). No default handlers: a raise with no listener does nothing.
  static engine::Event<engine::Vector3> OnSnakeAteFood;      // where the food was picked up
  static engine::Event<engine::Vector3> OnSnakeLostSegment;  // the segment chosen for removal
  static engine::Event<engine::Vector3> OnSnakeScrapedWall;  // the head, fat against a narrow piece
  static engine::Event<engine::Vector3> OnSpearTrapHit;      // the head, as the trap kills
  static engine::Event<bool> OnSnakeSizeChanged;             // true: now fat, false: now thin
  static engine::Event<> OnUITap;                            // a control of the interface was tapped

  static const char* ReasonName(EGameOverReason r);

  // Every raise of an event goes past this observer too (the run report lists them). The
  // observer is not a handler: it never shows in a list's count.
  using Observer = void (*)(const char* eventName, bool hasArg, const char* argName, double argNumber);
  static void SetObserver(Observer o);
  static void Notify(const char* eventName);
  static void Notify(const char* eventName, float value);
  static void Notify(const char* eventName, EGameOverReason r);
  static void Notify(const char* eventName, ENotEnoughValue v);
  static void Notify(const char* eventName, int value);
  static void Notify(const char* eventName, bool isLarge);  // shown as "Fat" or "Thin"
  static void Notify(const char* eventName, const engine::Vector3& position);  // shown without it
};

// Raise a hub event and tell the observer: HUB_RAISE(OnGameOver, EGameOverReason::Win).
#define HUB_RAISE(EventName, ...)                                              \
  do {                                                                         \
    EventsController::Notify(#EventName __VA_OPT__(, ) __VA_ARGS__);           \
    EventsController::EventName.Raise(__VA_ARGS__);                            \
  } while (0)
