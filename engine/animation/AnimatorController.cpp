/*
 * Builds an AnimatorController from its JSON and looks up states and triggers by name.
 * ReadController reads the triggers, then the states, then the default state and the transitions,
 * because the later parts name the earlier ones and are checked against them. State names become
 * indices into `states`, so the order of that vector must not change afterwards. A static object
 * registers the reader with the AssetDatabase during static initialisation.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>

#include "engine/data/AssetDatabase.h"
#include "engine/data/DataValue.h"
#include "engine/data/LoadContext.h"

namespace engine {

int AnimatorController::FindState(const std::string& name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

bool AnimatorController::HasTrigger(const std::string& name) const {
  return std::find(triggers.begin(), triggers.end(), name) != triggers.end();
}

namespace {
std::shared_ptr<Asset> ReadController(const DataValue& root, LoadContext& ctx) {
  auto c = std::make_shared<AnimatorController>();
  if (root.Has("triggers")) {
    DataValue list = root["triggers"];
    if (!list.isArray()) list.Expected("an array of trigger names");
    for (size_t i = 0; i < list.size(); ++i) c->triggers.push_back(list[i].AsString());
  }
  DataValue states = root.Required("states");
  if (!states.isArray() || states.size() == 0) states.Expected("a non-empty array of states");
  for (size_t i = 0; i < states.size(); ++i) {
    DataValue s = states[i];
    AnimatorController::State st;
    st.name = s.Required("name").AsString();
    // The new state is not in the list yet, so a match is an earlier state of the same name.
    if (c->FindState(st.name) >= 0) s["name"].Fail("a second state named \"" + st.name + "\"");
    if (s.Has("clip") && !s["clip"].isNull()) {
      auto asset = ctx.LoadAsset(s["clip"], s["clip"].AsString());
      st.clip = std::dynamic_pointer_cast<AnimationClip>(asset);
      if (!st.clip) s["clip"].Fail("expected an AnimationClip");
    }
    if (s.Has("speed")) st.speed = s["speed"].AsFloat();
    c->states.push_back(std::move(st));
  }
  // Turns a state name into its index. Where `anyAllowed` is set, "Any" gives -1, the value
  // Transition::from uses for any state; elsewhere it is looked up like other names. With the
  // states Idle and Wave, "Wave" gives 1.
  auto stateAt = [&](const DataValue& v, bool anyAllowed) {
    std::string name = v.AsString();
    if (anyAllowed && name == "Any") return -1;
    int i = c->FindState(name);
    if (i < 0) v.Fail("no state named \"" + name + "\"");
    return i;
  };
  // Without this key defaultState stays 0, the first state, which is why an empty list of states
  // is refused above.
  if (root.Has("defaultState")) c->defaultState = stateAt(root["defaultState"], false);
  if (root.Has("transitions")) {
    DataValue list = root["transitions"];
    if (!list.isArray()) list.Expected("an array of transitions");
    for (size_t i = 0; i < list.size(); ++i) {
      DataValue t = list[i];
      AnimatorController::Transition tr;
      tr.from = stateAt(t.Required("from"), true);
      tr.to = stateAt(t.Required("to"), false);
      if (t.Has("trigger")) {
        tr.trigger = t["trigger"].AsString();
        if (!c->HasTrigger(tr.trigger)) t["trigger"].Fail("\"" + tr.trigger + "\" is not among the triggers");
      }
      if (t.Has("exitTime")) {
        tr.exitTime = t["exitTime"].AsFloat();
        if (tr.exitTime < 0) t["exitTime"].Fail("an exit time must not be negative");
      }
      // exitTime is still -1 here unless the JSON gave one, so a value below zero means none was
      // given.
      if (tr.trigger.empty() && tr.exitTime < 0) t.Fail("a transition needs a trigger or an exit time");
      if (t.Has("duration")) {
        tr.duration = t["duration"].AsFloat();
        if (tr.duration < 0) t["duration"].Fail("a cross-fade must not be negative");
      }
      c->transitions.push_back(tr);
    }
  }
  if (root.Has("name")) c->SetName(root["name"].AsString());
  return c;
}

struct RegisterControllerType {
  RegisterControllerType() { AssetDatabase::RegisterJsonType("AnimatorController", ReadController); }
} registerControllerType;
}  // namespace

}  // namespace engine
