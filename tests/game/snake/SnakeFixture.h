// A hand-built level for the snake's tests, on the shipped assets: a core controller (kept from
// starting: its start-up would reload the scene), a touch area on a canvas, a test track made of
// a spline and a bent road (4 m wide floor between 0.6 m walls, with a start pad behind the
// origin), a level layout that names the track as the main spline, and the shipped snake.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/CoreController.h"
#include "game/level/LevelPrefab.h"
#include "game/snake/S_Fragment.h"
#include "game/snake/SnakeBuilder.h"
#include "game/snake/SnakeController.h"
#include "game/track/Spline.h"
#include "game/track/TrackTiling.h"
#include "game/ui/UIPlayRect.h"
#include "tests/support/GameFixture.h"

namespace snaketest {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

constexpr float kRoadWidth = 4;
constexpr float kWallHeight = 0.6f;

// Horizontal distance from p across the spline (before its start: across its start line).
inline float OffTrack(const Spline& s, const Vector3& p) {
  CurveSample q = s.GetProjectionSample(p);
  Vector3 d = p - q.location;
  d -= q.tangent * glm::dot(d, q.tangent);
  return glm::length(Vector3(d.x, 0, d.z));
}

struct TrackNode {
  Vector3 position;
  Vector3 direction;
};

// A road cross-section along x (the track direction of a bent mesh) from 0 to 1, `rows` rows
// long: left wall, floor, right wall, all facing the inside.
inline std::shared_ptr<engine::Mesh> RoadMesh(float width, float wallHeight, int rows) {
  auto m = std::make_shared<engine::Mesh>();
  m->SetName("test road");
  for (int r = 0; r <= rows; ++r) {
    float x = static_cast<float>(r) / static_cast<float>(rows);
    for (Vector3 p : {Vector3(x, wallHeight, -width / 2), Vector3(x, 0, -width / 2), Vector3(x, 0, width / 2),
                      Vector3(x, wallHeight, width / 2)}) {
      m->vertices.push_back(p);
      m->uv[0].push_back(engine::Vector2(x, p.z / width + 0.5f));
    }
  }
  for (int r = 0; r < rows; ++r) {
    int a = r * 4, b = a + 4;
    for (int k = 0; k < 3; ++k) m->triangles.insert(m->triangles.end(), {a + k, a + k + 1, b + k, a + k + 1, b + k + 1, b + k});
  }
  m->RecalculateNormals();
  m->RecalculateBounds();
  return m;
}

inline std::shared_ptr<engine::Material> Colored(const engine::Color& c) {
  auto m = std::make_shared<engine::Material>("Lit");
  m->SetColor("_BaseColor", c);
  return m;
}

// A static box that draws itself: floor pads and walls.
inline SceneObject* StaticBox(const std::string& name, const Vector3& centre, const Vector3& size,
                              const engine::Color& color, const std::string& tag = "Untagged") {
  SceneObject* o = engine::CreateObject(name);
  o->SetTag(tag);
  o->transform().SetPosition(centre);
  o->AddComponent<engine::BoxCollider>()->SetSize(size);
  o->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::PrimitiveMeshes::Box(size));
  o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(Colored(color));
  return o;
}

class SnakeFixture : public testsupport::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    SceneObject* rig = runtime().CreateObject("CoreRig");
    core = rig->AddComponent<CoreController>();
    core->SetEnabled(false);  // its Start reloads the scene; WinGame and LoseGame are all we need

    SceneObject* canvasObject = runtime().CreateObject("Canvas");
    canvasObject->AddComponent<engine::CanvasScaler>();
    canvasObject->AddComponent<engine::Canvas>();
    SceneObject* area = runtime().CreateObject("PlayRect", &canvasObject->transform());
    auto* rt = area->AddComponent<engine::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    area->AddComponent<engine::Image>()->color = engine::Color(1, 1, 1, 0);
    playRect = area->AddComponent<UIPlayRect>();
  }

  // The main spline through the nodes, its road, and a start pad behind the origin.
  Spline* BuildTrack(const std::vector<TrackNode>& nodes) {
    SceneObject* o = runtime().CreateObject("Track");
    Spline* s = o->AddComponent<Spline>();
    for (const TrackNode& n : nodes) s->nodes.push_back(std::make_shared<SplineNode>(n.position, n.direction));
    s->RefreshCurves();
    auto* tiling = o->AddComponent<TrackTiling>();
    tiling->mesh = RoadMesh(kRoadWidth, kWallHeight, std::max(8, static_cast<int>(s->Length * 2.5f)));
    tiling->material = Colored(engine::Color(0.55f, 0.56f, 0.6f, 1));
    tiling->mode = FillingMode::StretchToInterval;
    tiling->generateCollider = true;
    tiling->CreateMeshes();
    const engine::Color pad(0.5f, 0.52f, 0.56f, 1);
    StaticBox("Start pad", Vector3(0, -0.25f, -7.5f), Vector3(kRoadWidth + 0.4f, 0.5f, 15), pad);
    for (float side : {-1.0f, 1.0f})
      StaticBox("Start wall", Vector3(side * (kRoadWidth / 2 + 0.1f), kWallHeight / 2, -7.5f), Vector3(0.2f, kWallHeight, 15),
                pad);
    SetMainSpline(s);
    StepFrame();  // the road is bent at the end of the frame
    return s;
  }

  // A straight piece and two curves: 18 m ahead, a bend right of 45 degrees, a bend back left.
  Spline* BuildCurvyTrack() {
    return BuildTrack({{{0, 0, 0}, {0, 0, 6}},
                       {{0, 0, 18}, {0, 0, 24}},
                       {{9, 0, 32}, {13, 0, 36}},
                       {{18, 0, 47}, {18, 0, 53}}});
  }

  // The level layout names the main spline; it is kept asleep so that nothing of its own runs.
  void SetMainSpline(Spline* s) {
    SceneObject* o = runtime().CreateObject("Level layout");
    o->SetActive(false);
    auto* layout = o->AddComponent<LevelPrefab>();
    layout->m_spline = s;
    LevelPrefab::get = layout;
  }

  // The shipped snake, optionally with builder fields overridden (JSON of field: value).
  SnakeController* SpawnSnake(const Vector3& position = Vector3(0, 0.3f, 0), const std::string& builderFields = "") {
    std::string text = R"({"template": "snake/Snake.template.json")";
    if (!builderFields.empty())
      text += R"(, "overrides": [{"path": ".", "component": "SnakeBuilder", "fields": )" + builderFields + "}]";
    text += "}";
    auto tpl = std::make_shared<engine::ObjectTemplate>(engine::DataValue::Parse(text, "test snake"), "test snake");
    SceneObject* head = engine::Instantiate(tpl, position, Quaternion(1, 0, 0, 0));
    EXPECT_TRUE(head) << "the snake template did not build";
    return head ? head->GetComponent<SnakeController>() : nullptr;
  }

  SnakeBuilder& builder() { return *SnakeBuilder::get; }
  std::vector<S_Fragment*> Segments() {
    std::vector<S_Fragment*> out;
    for (auto& f : SnakeBuilder::get->snakeFragments) out.push_back(f.Get());
    return out;
  }
  void Tap() { core->StartGame(); }

  CoreController* core = nullptr;
  UIPlayRect* playRect = nullptr;
};

}  // namespace snaketest
