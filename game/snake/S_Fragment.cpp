/*
 * Gives a snake segment its private mesh and material, its hinge settings and its colours. Mesh()
 * makes the first two. Until it has run with a renderer, m_mat is null, and PutOnWornSkin and
 * Update return early. WearSkin puts the chosen skin's material on the renderer before an instance
 * is taken from it. The damage flash writes the emission colour and Update the base colour; while
 * damageRoutine runs, Update holds back.
 */
#include "game/snake/S_Fragment.h"

#include <limits>

#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/snake/SkinStore.h"
#include "game/snake/SnakeBuilder.h"
#include "game/snake/SnakeController.h"

using engine::Color;

namespace {
const char* const kBaseColor = "_BaseColor";
const char* const kEmissionColor = "_EmissionColor";
}  // namespace

S_Fragment::S_Fragment() = default;
S_Fragment::~S_Fragment() = default;

std::shared_ptr<engine::Mesh> S_Fragment::Mesh() {
  engine::SkinnedMeshRenderer* r = meshRenderer.Get();
  // The clone is made once and kept, so weights and bind poses that SnakeBuilder writes into it
  // stay with this segment and leave the template's mesh alone.
  if (!_meshInstance) {
    // A segment without a renderer or mesh still answers with an (empty) mesh of its own.
    _meshInstance = r && r->sharedMesh() ? r->sharedMesh()->Clone() : std::make_shared<engine::Mesh>();
  }
  if (!r) return _meshInstance;
  r->quality = engine::SkinQuality::Bone4;
  r->SetSharedMesh(_meshInstance);
  if (!m_mat) {
    // The skin must go on before material() is called, or the instance would be taken from the
    // template's material and the skin's would not show.
    WearSkin(*r);
    m_mat = r->material();
    m_mat->EnableKeyword("_EMISSION");
    defaultColor = m_mat->GetColor(kBaseColor);
  }
  return _meshInstance;
}

bool S_Fragment::WearSkin(engine::SkinnedMeshRenderer& r) {
  // Nothing chosen yet: the template's own material is the classic look.
  if (SkinStore::SelectedId().empty()) return false;
  std::shared_ptr<SnakeSkin> skin = SkinStore::Selected();
  if (!skin) return false;
  // A skin without a material for this part leaves the renderer's material in place, yet its thin
  // colour is still taken and the result is still true.
  if (const auto& mat = skin->MaterialFor(skinPart)) r.SetSharedMaterial(mat);
  skinThinColor = skin->thinColor;
  hasSkinThinColor = true;
  return true;
}

void S_Fragment::PutOnWornSkin() {
  engine::SkinnedMeshRenderer* r = meshRenderer.Get();
  // WearSkin comes last in the test, so a segment whose material has not been taken is left
  // untouched; its first Mesh() call dresses it.
  if (!r || !m_mat || !WearSkin(*r)) return;
  const Color emission = m_mat->GetColor(kEmissionColor);  // a running flash goes on
  m_mat = r->material();
  m_mat->EnableKeyword("_EMISSION");
  m_mat->SetColor(kEmissionColor, emission);
  defaultColor = m_mat->GetColor(kBaseColor);
}

void S_Fragment::SetupJoint(float spring, float damper) {
  engine::HingeJoint* j = hingedJoint.Get();
  if (!j) return;
  // SetSpring replaces all three spring values, so the target position is read first and handed
  // back unchanged.
  float target = j->spring().targetPosition;
  engine::JointLimits limits = j->limits();
  limits.min = -10;
  limits.max = 10;
  if (engine::RigidBody* b = body.Get()) b->SetDrag(0.15f);
  j->SetSpring({spring, damper, target});
  j->SetLimits(limits);  // the use-limits switch stays as the template has it
  j->SetUseSpring(true);
  // Each segment bends sideways, about its own up axis, relative to the one behind.
  j->SetAxis(engine::Vector3(0, 1, 0));
  if (engine::RigidBody* b = body.Get()) b->SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
  j->SetBreakForce(std::numeric_limits<float>::infinity());
  j->SetBreakTorque(std::numeric_limits<float>::infinity());
  j->SetEnablePreprocessing(true);
}

void S_Fragment::AnimateDamage(Color c) {
  if (damageRoutine.IsRunning()) damageRoutine.Stop();
  // Mesh() is called here for its side effect of filling m_mat. Without a renderer m_mat stays
  // null and the flash runs its time without drawing.
  if (!m_mat) Mesh();
  damageRoutine = StartRoutine(IEDamage(c));
}

// Rises from black to c in about 0.1 s (t grows by 10 per second), then falls back in about 0.2 s
// (5 per second). At 0.02 s a frame that is roughly five frames up and ten down.
engine::Routine S_Fragment::IEDamage(Color c) {
  const Color black = Color::Black();
  float t = 0;
  do {
    if (m_mat) m_mat->SetColor(kEmissionColor, Color::Lerp(black, c, t));
    t += engine::Time::deltaTime() * 10;
    co_await engine::NextFrame();
  } while (t < 1);
  t = 0;
  do {
    if (m_mat) m_mat->SetColor(kEmissionColor, Color::Lerp(c, black, t));
    t += engine::Time::deltaTime() * 5;
    co_await engine::NextFrame();
  } while (t < 1);
  // The loop ends once t has reached 1 without drawing that value, so the end of the fall is
  // written here.
  if (m_mat) m_mat->SetColor(kEmissionColor, Color::Lerp(c, black, t));
  damageRoutine = engine::RoutineHandle();
}

void S_Fragment::SetDirty(bool dirty) { isDirty = dirty; }

void S_Fragment::Update() {
  // The base colour follows the snake's size; a running flash leaves it alone.
  if (damageRoutine.IsRunning() || !m_mat) return;
  SnakeController* controller = SnakeController::get.Get();
  if (!controller) return;
  Color target = defaultColor;
  if (!controller->isLarge) {
    // A worn skin's thin colour wins over the builder's smallColor. With neither, the target stays
    // defaultColor.
    if (hasSkinThinColor) target = skinThinColor;
    else if (SnakeBuilder* builder = SnakeBuilder::get.Get()) target = builder->smallColor;
  }
  Color current = m_mat->GetColor(kBaseColor);
  // Each frame closes a share of the remaining gap, a tenth of it at 0.02 s a frame, so the change
  // is quick at first and then eases out.
  m_mat->SetColor(kBaseColor, Color::Lerp(current, target, engine::Time::deltaTime() * 5));
}

void S_Fragment::FixedUpdate() {
  if (engine::RigidBody* b = body.Get()) b->SetAngularVelocity(engine::Vector3(0));
}

SERPENT_REGISTER(S_Fragment) {
  type.Field("joint", &S_Fragment::joint);
  type.Field("meshRenderer", &S_Fragment::meshRenderer);
  type.Field("hingedJoint", &S_Fragment::hingedJoint);
  type.Field("body", &S_Fragment::body);
  type.Field("skinPart", &S_Fragment::skinPart);
}
