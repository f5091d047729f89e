// Every shipped location, played by the autopilot from the tap to the win screen: at every
// rendered frame the sight line from the camera to the snake's head meets no scenery drawn
// opaque (a prop drawn see-through at under half its opacity does not hide the head). The
// locations are the level files found in the assets, whatever their number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "game/core/CoreController.h"
#include "game/core/PlayerData.h"
#include "game/level/LocationController.h"
#include "game/snake/SnakeController.h"
#include "game/track/Spline.h"
#include "game/ui/UIController.h"
#include "game/ui/UIPanel.h"
#include "tests/support/GameFixture.h"

using engine::Vector3;

namespace {

// Plays each numbered level file with the autopilot and counts the frames in which an opaque
// scenery triangle cuts the line from camera to head. ShippedLocations turns file names into test
// parameters; the test sets the level index, adds the autopilot and SightLine as hooks, then
// starts the game and steps it until a win, a death or the frame cap. SightLine does its looking
// in OnRender and keeps only counters and the first hider, which the test reads once the run is
// over.
std::filesystem::path ShippedAssets() {
  const char* env = std::getenv("SERPENT_ASSETS");
  // A variable that is set but empty counts as unset.
  return env && *env ? std::filesystem::path(env) : std::filesystem::path(SERPENT_SOURCE_DIR) / "assets";
}

// The location numbers of assets/levels/LocationNN.template.json, in order.
std::vector<int> ShippedLocations() {
  std::vector<int> out;
  static const std::regex name(R"(Location(\d+)\.template\.json)");
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception while the tests are being registered.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(ShippedAssets() / "levels", ec)) {
    std::smatch m;
    const std::string file = e.path().filename().string();
    // The whole name has to match, and the number drops its leading zeros:
    // Location07.template.json gives 7.
    if (std::regex_match(file, m, name)) out.push_back(std::stoi(m[1].str()));
  }
  // Directory iteration has no specified order.
  std::sort(out.begin(), out.end());
  return out;
}

// Distance along the segment a→b (0..1) at which it crosses the triangle, or a negative number.
float SegmentThroughTriangle(const Vector3& a, const Vector3& b, const Vector3& p0, const Vector3& p1, const Vector3& p2) {
  // Möller–Trumbore test. d is left unnormalised, so t comes out as a fraction of the segment.
  // With p0 (0,0,0), p1 (1,0,0), p2 (0,1,0), a (0.25,0.25,-1) and b (0.25,0.25,3), det is -4 and
  // u, v and t are each 0.25: a quarter of the way from z = -1 to 3 is the plane z = 0.
  const Vector3 d = b - a, e1 = p1 - p0, e2 = p2 - p0;
  const Vector3 h = glm::cross(d, e2);
  const float det = glm::dot(e1, h);
  // Near zero the segment runs parallel to the triangle or the triangle has no area, and the
  // divisions below would blow up. The sign of det is not tested, so triangles count from both
  // sides.
  if (std::abs(det) < 1e-9f) return -1;
  const Vector3 s = a - p0;
  const float u = glm::dot(s, h) / det;
  if (u < 0 || u > 1) return -1;
  const Vector3 q = glm::cross(s, e1);
  const float v = glm::dot(d, q) / det;
  if (v < 0 || u + v > 1) return -1;
  const float t = glm::dot(e2, q) / det;
  return t >= 0 && t <= 1 ? t : -1;
}

// Drawn so that it hides what lies behind it.
bool DrawnOpaque(const engine::MeshRenderer& r) {
  const engine::Material* m = r.DrawMaterial();
  // Either condition is enough: a material in an early queue hides the head whatever its alpha,
  // and a later one still counts at alpha 0.5 but not at 0.49.
  return m->renderQueue() <= 2500 || m->GetColor("_BaseColor").a >= 0.5f;
}

// Looks, at the moment each frame is drawn, whether opaque scenery lies between camera and head.
class SightLine : public engine::FrameHook {
 public:
  int framesLooked = 0, framesHidden = 0;
  double firstHiddenAt = -1;
  std::string firstHider;

  void OnRender() override {
    engine::Camera* camera = engine::Camera::main();
    SnakeController* snake = SnakeController::get.Get();
    if (!camera || !snake || CoreController::gameState == EGameState::Menu) return;
    if (UIController::get && UIController::get->winPanel && UIController::get->winPanel->gameObject()->activeSelf()) return;
    const Vector3 eye = camera->transform()->position(), head = snake->transform()->position();
    // Counted only after the early returns, so the test can demand a minimum and not pass because
    // nothing was looked at.
    ++framesLooked;
    for (engine::MeshRenderer* r : Scenery()) {
      // The triangle walk is the costly check and comes last.
      if (!r->isActiveAndEnabled() || !DrawnOpaque(*r) || !Crosses(*r, eye, head)) continue;
      // The post-increment lets only the first hidden frame record its time and prop.
      if (framesHidden++ == 0) {
        firstHiddenAt = engine::Runtime::Current()->time().gameTime;
        firstHider = r->gameObject()->transform().parent() ? r->gameObject()->transform().parent()->gameObject()->name() : "";
        firstHider += "/" + r->gameObject()->name();
      }
      // One hider settles the frame, so framesHidden counts frames and not props.
      break;
    }
  }

 private:
  static std::vector<engine::MeshRenderer*> Scenery() {
    // Looked up anew each frame, since the hook is added before the game starts; until there is a
    // main spline with a Scenery child the list is empty and nothing hides the head.
    Spline* main = LocationController::get ? LocationController::get->mainLevelSpline.Get() : nullptr;
    engine::Transform* group = main ? main->transform()->Find("Scenery") : nullptr;
    if (!group) return {};
    return group->gameObject()->GetComponentsInChildren<engine::MeshRenderer>();
  }
  static bool Crosses(engine::MeshRenderer& r, const Vector3& a, const Vector3& b) {
    engine::MeshFilter* f = r.GetComponent<engine::MeshFilter>();
    if (!f || !f->sharedMesh()) return false;
    const engine::Mesh& mesh = *f->sharedMesh();
    const engine::Matrix4 m = r.transform()->localToWorldMatrix();
    auto world = [&](int i) { return Vector3(m * engine::Vector4(mesh.vertices[static_cast<size_t>(i)], 1)); };
    // Written as i + 2 < size so that an empty list or an incomplete last triple is skipped
    // without unsigned wrap-around.
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3)
      if (SegmentThroughTriangle(a, b, world(mesh.triangles[i]), world(mesh.triangles[i + 1]), world(mesh.triangles[i + 2])) >= 0)
        return true;
    return false;
  }
};

class SceneryOcclusionSweep : public testsupport::GameFixture, public testing::WithParamInterface<int> {};

TEST_P(SceneryOcclusionSweep, NoSceneryHidesTheHeadAtAnyFrameOfTheAutopilotsRun) {
  const int level = GetParam();
  runtime().Module<engine::RenderSystem>().SetHeadlessSize(540, 960);  // the game's portrait screen
  // The parameter is the number in the file name while the index counts from zero: Location03 is
  // index 2. Both places are set before StartGame, and the levelName check below confirms the
  // match.
  PlayerData::setCurSceneIndex(level - 1);
  LocationController::locationIndex = level - 1;
  Autopilot pilot;
  pilot.tapResultScreens = false;
  SightLine sight;
  runtime().AddHook(&pilot);
  runtime().AddHook(&sight);
  StartGame();
  bool winShown = false;
  for (int frame = 0; frame < 60 * 300 && !winShown; ++frame) {
    StepFrame();
    // GameOver alone does not end the loop, as the win screen may still be awaited; with a dead
    // snake it stops at once and winShown stays false.
    if (CoreController::gameState == EGameState::GameOver && SnakeController::get && SnakeController::get->isDead) break;
    winShown = UIController::get && UIController::get->winPanel && UIController::get->winPanel->gameObject()->activeSelf();
  }
  // Both hooks are locals of this test, so they are taken off before an ASSERT below can return
  // and leave the runtime with dangling pointers.
  runtime().RemoveHook(&sight);
  runtime().RemoveHook(&pilot);
  char file[32];
  std::snprintf(file, sizeof file, "Location%02d", level);
  ASSERT_TRUE(LocationController::get);
  EXPECT_EQ(LocationController::get->levelName, file) << "the level index does not load the file of that number";
  std::printf("%s: %d frames looked at, %d hidden\n", file, sight.framesLooked, sight.framesHidden);
  EXPECT_TRUE(winShown) << "the autopilot did not reach the win screen";
  EXPECT_GT(sight.framesLooked, 600);
  EXPECT_EQ(sight.framesHidden, 0) << "first at " << sight.firstHiddenAt << " s, behind " << sight.firstHider;
}

INSTANTIATE_TEST_SUITE_P(Shipped, SceneryOcclusionSweep, testing::ValuesIn(ShippedLocations()),
                         [](const testing::TestParamInfo<int>& i) {
                           char name[16];
                           std::snprintf(name, sizeof name, "Location%02d", i.param);
                           return std::string(name);
                         });

}  // namespace
