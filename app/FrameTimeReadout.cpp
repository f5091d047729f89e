/*
 * Builds a text label on a canvas of its own, then averages the frames passed to Frame and
 * rewrites the label about four times a second, so that the figures can be read.
 */
#include "app/FrameTimeReadout.h"

#include <cstdio>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

FrameTimeReadout::FrameTimeReadout() {
  engine::SceneObject* canvas = engine::CreateObject("FrameTimeReadout");
  canvas->AddComponent<engine::CanvasScaler>();
  canvas->AddComponent<engine::Canvas>()->sortingOrder = 32000;
  engine::SceneObject* label = engine::CreateObject("Label", &canvas->transform());
  auto* rect = label->AddComponent<engine::RectTransform>();
  // Anchored by its top left corner to the screen's, with y pointing up: the offset below is 16
  // right and 16 down.
  rect->anchorMin = rect->anchorMax = rect->pivot = engine::Vector2(0, 1);
  rect->anchoredPosition = engine::Vector2(16, -16);
  rect->sizeDelta = engine::Vector2(900, 60);
  auto* text = label->AddComponent<engine::Text>();
  text->fontSize = 36;
  text->color = engine::Color(1, 1, 0.3f, 1);
  text->alignment = engine::TextAnchor::UpperLeft;
  text->raycastTarget = false;
  text_ = text;
  engine::KeepAlive(canvas);
}

void FrameTimeReadout::Frame(double intervalSeconds, double cpuMs) {
  interval_ += intervalSeconds;
  cpu_ += cpuMs;
  ++frames_;
  shownAt_ += intervalSeconds;
  engine::Text* text = text_.Get();
  if (!text || shownAt_ < 0.25) return;
  // Thirteen frames of 0.02 s add up to 0.26 s and show as 20.0 ms, 50 fps; then the sums start
  // again.
  double frameMs = interval_ * 1000.0 / frames_;
  char line[96];
  std::snprintf(line, sizeof line, "%.1f ms  %.0f fps  cpu %.1f ms", frameMs, frameMs > 0 ? 1000.0 / frameMs : 0.0,
                cpu_ / frames_);
  text->text = line;
  interval_ = cpu_ = shownAt_ = 0;
  frames_ = 0;
}
