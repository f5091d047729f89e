// Loads everything under assets/: templates, scenes, data assets and the files other engine
// modules know how to read (textures, sounds, models). Loaded assets are cached by path. A
// file that does not load is refused as a whole: the error names the file, the place inside
// it and what was expected, and is logged once; callers get nothing.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/data/DataError.h"
#include "engine/data/DataValue.h"
#include "engine/data/LoadContext.h"
#include "engine/math/Math.h"

namespace engine {

class ObjectTemplate;
class SceneObject;
class Transform;

class AssetDatabase {
 public:
  // Readers for JSON assets of a given "type" (materials, meshes...) and for other files by
  // extension (".png", ".wav"). They throw DataError or return null with a reason.
  using JsonLoader = std::function<std::shared_ptr<Asset>(const DataValue& root, LoadContext& ctx)>;
  using FileLoader = std::function<std::shared_ptr<Asset>(const std::filesystem::path& file, const std::string& assetPath)>;
  static void RegisterJsonType(const std::string& type, JsonLoader loader);
  static void RegisterExtension(const std::string& extension, FileLoader loader);

  explicit AssetDatabase(std::filesystem::path root);
  ~AssetDatabase();

  // The database of the running game (set by whoever opens it: the app, a test).
  static AssetDatabase* Current();
  static void SetCurrent(AssetDatabase* db);

  const std::filesystem::path& root() const { return root_; }

  // Null (and the error logged once) when the file is missing or broken.
  std::shared_ptr<Asset> Load(const std::string& assetPath);
  template <class T>
  std::shared_ptr<T> Load(const std::string& assetPath) {
    return std::dynamic_pointer_cast<T>(Load(assetPath));
  }
  // Throws DataError instead (the message names the file and the place).
  std::shared_ptr<Asset> LoadOrThrow(const std::string& assetPath);
  // The reason a path failed to load, empty if it loaded.
  std::string ErrorFor(const std::string& assetPath) const;

  // An asset named by a field of another file, at `where`. A name that is malformed, leaves
  // the folder, or names a missing or broken data file fails the referring file (DataError at
  // `where`). A sound, picture or model whose file is there but damaged costs only itself:
  // the error is logged once for that place and the field goes without it (null).
  std::shared_ptr<Asset> LoadReferenced(const DataValue& where, const std::string& path);

  // A path under assets/ that stays inside it: no "..", no absolute paths. Throws DataError.
  static std::string NormalisePath(const std::string& path, const std::string& referencedFrom = "");
  // Whether `path`, once ".." and symbolic links are resolved, lies inside the folder `root`.
  static bool IsInside(const std::filesystem::path& root, const std::filesystem::path& path);

  // Builds an instance of the template into the running scene, runs Awake/OnEnable of its
  // active components, and returns its root (null, error logged, if it could not be built).
  SceneObject* Instantiate(const ObjectTemplate& tpl, Transform* parent, const Vector3* position,
                           const Quaternion* rotation);

  // Scenes are assets/scenes/<name>.scene.json.
  bool SceneExists(const std::string& name) const;
  bool BuildScene(const std::string& name);
  // Hooks this database into the runtime's scene manager.
  void AttachToSceneManager();

  // Loads every asset file under the root and returns every error (for --check-assets).
  std::vector<std::string> CheckAll();

 private:
  friend class TemplateBuilder;
  std::shared_ptr<Asset> LoadUncached(const std::string& assetPath);
  std::shared_ptr<Asset> LoadJsonAsset(const DataValue& root, const std::string& assetPath);
  void ValidateTree(const DataValue& root, const std::string& assetPath, bool isScene);

  std::filesystem::path root_;
  std::map<std::string, std::shared_ptr<Asset>> cache_;
  std::map<std::string, DataError> failed_;
  std::set<std::string> damaged_;        // files a reader by extension refused
  std::set<std::string> reportedPlaces_;  // "file: place" where a damaged file was gone without
  std::vector<std::string> loading_;  // paths being loaded, to catch a file that includes itself
};

// Shorthands on the current database.
SceneObject* Instantiate(const std::shared_ptr<ObjectTemplate>& tpl, Transform* parent = nullptr);
SceneObject* Instantiate(const std::shared_ptr<ObjectTemplate>& tpl, const Vector3& position,
                         const Quaternion& rotation, Transform* parent = nullptr);

}  // namespace engine
