/*
 * Defines the hub's events and passes word of raises to a single observer. HUB_RAISE picks a
 * Notify overload by the argument's type and calls it before Raise, so the observer hears of an
 * event ahead of its handlers. The overloads bring the different arguments into one form: a flag,
 * an optional name and a number. A direct Raise goes past the observer unseen.
 */
#include "game/core/EventsController.h"

engine::Event<> EventsController::OnCharacterDie;
engine::Event<> EventsController::OnCharacterReachFinish;
engine::Event<> EventsController::OnGameStart;
engine::Event<> EventsController::OnLevelRestart;
engine::Event<> EventsController::OnNewSceneLoaded;
engine::Event<> EventsController::OnEnemyKilled;
engine::Event<float> EventsController::OnMoneyChangeValue;
engine::Event<> EventsController::OnTapToPlay;
engine::Event<> EventsController::OnGameEnd;
engine::Event<EventsController::ENotEnoughValue> EventsController::GoToStore;
engine::Event<> EventsController::OnThridPartySDKInited;
engine::Event<> EventsController::OnBossShoot;
engine::Event<EventsController::EGameOverReason> EventsController::OnGameOver;
engine::Event<int> EventsController::OnChangeScreenOrientation;
engine::Event<> EventsController::OnPlayerEnterBoss;
engine::Event<> EventsController::OnBossHit;
engine::Event<> EventsController::OnBossDead;
engine::Event<> EventsController::OnBonusGameStart;
engine::Event<> EventsController::OnBonusGameSuccessTap;
engine::Event<> EventsController::OnSnakeFragEnterFinish;
engine::Event<engine::Vector3> EventsController::OnSnakeAteFood;
engine::Event<engine::Vector3> EventsController::OnSnakeLostSegment;
engine::Event<engine::Vector3> EventsController::OnSnakeScrapedWall;
engine::Event<engine::Vector3> EventsController::OnSpearTrapHit;
engine::Event<bool> EventsController::OnSnakeSizeChanged;
engine::Event<> EventsController::OnUITap;

namespace {
// One slot, not a list: setting an observer replaces the last, and null turns the reports off.
EventsController::Observer g_observer = nullptr;

// One empty handler for each argument type among the defaults, since a handler's signature has to
// fit its event.
void NoOp() {}
void NoOpFloat(float) {}
void NoOpNotEnough(EventsController::ENotEnoughValue) {}
void NoOpGameOver(EventsController::EGameOverReason) {}
void NoOpOrientation(int) {}

// The ten defaults, added once when the hub comes to life, never removed.
struct Defaults {
  // Statics in one source file are built in the order they are defined, so g_defaults must stay
  // below the events; placed above them, Add could run on an event not yet constructed.
  Defaults() {
    EventsController::OnCharacterDie.Add(&NoOp);
    EventsController::OnCharacterReachFinish.Add(&NoOp);
    EventsController::OnGameStart.Add(&NoOp);
    EventsController::OnLevelRestart.Add(&NoOp);
    EventsController::OnNewSceneLoaded.Add(&NoOp);
    EventsController::OnEnemyKilled.Add(&NoOp);
    EventsController::OnMoneyChangeValue.Add(&NoOpFloat);
    EventsController::GoToStore.Add(&NoOpNotEnough);
    EventsController::OnGameOver.Add(&NoOpGameOver);
    EventsController::OnChangeScreenOrientation.Add(&NoOpOrientation);
  }
} g_defaults;
}  // namespace

const char* EventsController::ReasonName(EGameOverReason r) {
  switch (r) {
    case EGameOverReason::Win: return "Win";
    case EGameOverReason::Lose: return "Lose";
    case EGameOverReason::Restart: return "Restart";
    case EGameOverReason::Exit: return "Exit";
  }
  // Reached only by a number cast to the enum from outside its values, such as 9.
  return "?";
}

void EventsController::SetObserver(Observer o) { g_observer = o; }
void EventsController::Notify(const char* n) {
  if (g_observer) g_observer(n, false, nullptr, 0);
}
void EventsController::Notify(const char* n, float v) {
  if (g_observer) g_observer(n, true, nullptr, v);
}
void EventsController::Notify(const char* n, EGameOverReason r) {
  // A win arrives as true, "Win", 0 and an exit as true, "Exit", 3.
  if (g_observer) g_observer(n, true, ReasonName(r), static_cast<int>(r));
}
void EventsController::Notify(const char* n, ENotEnoughValue v) {
  // The name is fixed because the enum has one value; a second one would need a choice here.
  if (g_observer) g_observer(n, true, "Money", static_cast<int>(v));
}
void EventsController::Notify(const char* n, int v) {
  if (g_observer) g_observer(n, true, nullptr, v);
}
// Without this overload a bool would be promoted to int and reported as a bare 1 or 0 with no
// name.
void EventsController::Notify(const char* n, bool isLarge) {
  if (g_observer) g_observer(n, true, isLarge ? "Fat" : "Thin", isLarge ? 1 : 0);
}
void EventsController::Notify(const char* n, const engine::Vector3&) {
  if (g_observer) g_observer(n, false, nullptr, 0);
}
