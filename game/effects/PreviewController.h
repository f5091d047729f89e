// Pictures of object templates for the interface, rendered off screen: a temporary copy at the
// world origin on the preview layer (1), framed by a dedicated camera that sees only that layer,
// drawn once into a 512 x 512 float target and destroyed at once. Pictures are cached by template
// name (render targets, and their CPU copies for sprites) for the life of the process. The
// controller bakes its list at the end of the first frame after it is made; other templates are
// rendered when asked for.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "engine/ui/Sprite.h"

namespace engine {
class Camera;
class ObjectTemplate;
class RenderTexture;
class Texture2D;
}  // namespace engine

class PreviewController : public engine::Behaviour {
 public:
  struct PreviewPrefab {
    std::shared_ptr<engine::ObjectTemplate> prefab;
    float angle = 0;        // degrees of downward tilt about world x
    float addDistance = 0;  // m beyond 1.6 x the mesh's diagonal
  };

  static std::map<std::string, std::shared_ptr<engine::RenderTexture>> prefabPreview;
  static std::map<std::string, std::shared_ptr<engine::Texture2D>> prefabPreview2D;
  static engine::Ref<engine::Camera> cam;
  std::vector<PreviewPrefab> previewPrefabs;
  static engine::Ref<PreviewController> get;
  static bool isPreviewsReady;
  bool debugLastImage = false;
  static bool debug;
  static PreviewPrefab tempPrefab;

  // Null (with an error line) before the first bake.
  static std::shared_ptr<engine::RenderTexture> GetPreview(const std::shared_ptr<engine::ObjectTemplate>& go);
  static std::shared_ptr<engine::RenderTexture> GetOrCreatePreview(const PreviewPrefab& previewPrefab);
  static void GetOrCreatePreview(const std::vector<PreviewPrefab>& prefabs);
  static engine::Camera* SetupCamera(float meshSizeX, const engine::Vector3& center, const PreviewPrefab& previewPrefab);
  static std::shared_ptr<engine::Texture2D> ToTexture2D(const std::shared_ptr<engine::RenderTexture>& rTex);
  static engine::Sprite ToSprite(const std::shared_ptr<engine::RenderTexture>& rTex);

  engine::Routine IEBakePreview();

  // Caches, camera and the ready flag as a fresh process has them. The pictures belong to the
  // renderer that drew them: a new runtime (tests make many) starts over.
  static void ResetCaches();

 protected:
  void Awake() override;
};
