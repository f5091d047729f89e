/*
 * Keeps one line renderer alive between calls: the first draw instantiates it, later draws
 * overwrite its points and width, and clearing only disables it, so the next draw turns the same
 * object back on.
 */
#include "game/world/LineCastManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/Resources.h"
#include "engine/render/LineRenderer.h"

engine::Ref<engine::LineRenderer> LineCastManager::m_lineRenderer;

void LineCastManager::DrawLine(const std::vector<engine::Vector3>& points, float radius) {
  // An unset reference builds the line; a failed build leaves it unset, so the next call tries,
  // and logs, again.
  if (!m_lineRenderer) {
    auto tpl = engine::Resources::Load<engine::ObjectTemplate>("LineRenderer");
    engine::SceneObject* line = tpl ? engine::Instantiate(tpl) : nullptr;
    engine::LineRenderer* renderer = line ? line->GetComponentInChildren<engine::LineRenderer>(true) : nullptr;
    if (!renderer) {
      engine::Log::Error("LineCastManager: the template \"LineRenderer\" with a line renderer is missing from the resource folder");
      return;
    }
    line->transform().SetRotation(engine::math::LookRotation(engine::Vector3(0, -1, 0), engine::Vector3(0, 0, 1)));
    m_lineRenderer = renderer;
  }
  engine::LineRenderer* renderer = m_lineRenderer.Get();
  // The count goes first, so that every index written below exists.
  renderer->SetPositionCount(static_cast<int>(points.size()));
  renderer->widthMultiplier = radius * 1.4f;
  renderer->SetEnabled(true);
  for (size_t i = 0; i < points.size(); ++i) renderer->SetPosition(static_cast<int>(i), points[i]);
}

void LineCastManager::ClearLineCasts() {
  if (engine::LineRenderer* renderer = m_lineRenderer.Get()) renderer->SetEnabled(false);
}
