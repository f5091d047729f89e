/*
 * Turns paths under the asset folder into loaded assets and builds templates and scenes into the
 * running runtime. A request is normalised and looked up among earlier results and failures, and
 * only then read from disk by a reader chosen from the file's ending. Assets named inside a file
 * come back through the same route, so a shared stack of paths being loaded can catch cycles.
 * Readers have to be registered before the first load that needs them, because a failure is
 * remembered as firmly as a success. Building makes all objects first, then resolves references,
 * and activates last.
 */
#include "engine/data/AssetDatabase.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/TemplateBuilder.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// Not an owner: whoever calls SetCurrent keeps the database alive, and the destructor clears this
// pointer.
AssetDatabase* g_current = nullptr;

// The map is created on the first call, so static initialisers in other source files can register
// readers whatever order they run in.
std::map<std::string, AssetDatabase::JsonLoader>& JsonLoaders() {
  static std::map<std::string, AssetDatabase::JsonLoader> m;
  return m;
}
std::map<std::string, AssetDatabase::FileLoader>& FileLoaders() {
  static std::map<std::string, AssetDatabase::FileLoader> m;
  return m;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "ui/Win.template.json" gives "Win". A name with none of the listed endings loses just its last
// extension, so "a.b.png" gives "a.b".
std::string StemOf(const std::string& path) {
  std::string file = fs::path(path).filename().string();
  // The compound endings come before ".json", which would also match and leave "Win.template".
  for (const char* suffix : {".template.json", ".scene.json", ".asset.json", ".json"})
    if (EndsWith(file, suffix)) return file.substr(0, file.size() - std::char_traits<char>::length(suffix));
  return fs::path(file).stem().string();
}

// Data assets hold plain values only: they cannot point into a scene.
class AssetContext : public LoadContext {
 public:
  explicit AssetContext(AssetDatabase& db) : db_(db) {}
  // Goes back to the same database, so nested loads share its cache and its stack of paths being
  // loaded.
  std::shared_ptr<Asset> LoadAsset(const DataValue& where, const std::string& path) override {
    return db_.LoadReferenced(where, path);
  }
  void DeferReference(const DataValue& where, const std::string&, std::function<void(SceneObject*)>) override {
    where.Fail("a data asset cannot refer to scene objects");
  }
  SceneObject* currentObject() const override { return nullptr; }

 private:
  AssetDatabase& db_;
};
}  // namespace

void AssetDatabase::RegisterJsonType(const std::string& type, JsonLoader loader) { JsonLoaders()[type] = std::move(loader); }
// The key includes the dot (".png") and is matched case-sensitively, as LoadUncached looks it up
// with the extension exactly as written. Registering a key again replaces the earlier reader.
void AssetDatabase::RegisterExtension(const std::string& ext, FileLoader loader) { FileLoaders()[ext] = std::move(loader); }

AssetDatabase::AssetDatabase(fs::path root) : root_(std::move(root)) {}
AssetDatabase::~AssetDatabase() {
  // Another database may have been made current since, and destroying this one must not unset it.
  if (g_current == this) g_current = nullptr;
}

AssetDatabase* AssetDatabase::Current() { return g_current; }
void AssetDatabase::SetCurrent(AssetDatabase* db) { g_current = db; }

// Works on the text alone and never touches the disk. The result is the key of the cache and
// failure maps, so different spellings must come out the same: "ui//./a.png" and "ui/a.png" both
// give "ui/a.png".
std::string AssetDatabase::NormalisePath(const std::string& path, const std::string& referencedFrom) {
  // Blames the referring file if one is given, otherwise the path itself.
  const std::string file = referencedFrom.empty() ? path : referencedFrom;
  if (path.empty()) throw DataError(file, "", "an empty asset name");
  if (path[0] == '/' || path.find('\\') != std::string::npos || path.find(':') != std::string::npos ||
      path.find('\0') != std::string::npos)
    throw DataError(file, "", "'" + path + "' would leave the assets folder; refused");
  std::vector<std::string> parts;
  std::stringstream ss(path);
  std::string part;
  while (std::getline(ss, part, '/')) {
    if (part.empty() || part == ".") continue;
    // Refused even where the result would stay inside, as in "a/../b.png".
    if (part == "..") throw DataError(file, "", "'" + path + "' would leave the assets folder; refused");
    parts.push_back(part);
  }
  // Reached by names such as ".", which are not empty but leave no parts.
  if (parts.empty()) throw DataError(file, "", "an empty asset name");
  std::string out;
  for (auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

std::shared_ptr<Asset> AssetDatabase::Load(const std::string& assetPath) {
  try {
    return LoadOrThrow(assetPath);
  } catch (const DataError& e) {
    return nullptr;  // LoadOrThrow logged it once
  }
}

// A malformed path never gets into failed_, so its error is produced again by normalising. The
// result is also empty for a path that nobody has tried to load.
std::string AssetDatabase::ErrorFor(const std::string& assetPath) const {
  std::string norm;
  try {
    norm = NormalisePath(assetPath);
  } catch (const DataError& e) {
    return e.what();
  }
  auto it = failed_.find(norm);
  return it == failed_.end() ? "" : it->second.what();
}

std::shared_ptr<Asset> AssetDatabase::LoadReferenced(const DataValue& where, const std::string& path) {
  std::string norm;
  try {
    norm = NormalisePath(path);
  } catch (const DataError& e) {
    where.Fail(e.problem());
  }
  try {
    return LoadOrThrow(norm);
  } catch (const DataError& e) {
    const std::string problem = "cannot load '" + norm + "': " + e.what();
    // Only a reader chosen by extension marks a path as damaged. A missing file, a broken JSON
    // file or an extension without a reader therefore fails the referring file here.
    if (!damaged_.count(norm)) where.Fail(problem);
    // One bad sound or sprite must not take down the scene or the rig that uses it.
    const std::string place = DataError::Format(where.file(), where.place(), "");
    // The insert succeeds only the first time a place is seen, so building the same template again
    // does not repeat the message.
    if (reportedPlaces_.insert(place).second) Log::Error(DataError::Format(where.file(), where.place(), problem + "; going on without it"));
    return nullptr;
  }
}

std::shared_ptr<Asset> AssetDatabase::LoadOrThrow(const std::string& assetPathIn) {
  std::string assetPath;
  try {
    assetPath = NormalisePath(assetPathIn);
  } catch (const DataError& e) {
    // Logged here because a malformed path leaves before the handlers below, which do the logging
    // for other failures.
    Log::Error(e.what());
    throw;
  }
  if (auto it = cache_.find(assetPath); it != cache_.end()) return it->second;
  if (auto it = failed_.find(assetPath); it != failed_.end()) throw it->second;  // as first reported
  // loading_ holds the chain of loads in progress, outermost first. If a.json needs b.json and
  // b.json needs a.json, the second request for a.json reports "a.json -> b.json -> a.json". This
  // throw comes before the push, so there is no entry to pop; the outer calls remove their own.
  if (std::find(loading_.begin(), loading_.end(), assetPath) != loading_.end()) {
    std::string chain;
    for (auto& p : loading_) chain += p + " -> ";
    throw DataError(assetPath, "", "the file includes itself (" + chain + assetPath + ")");
  }
  loading_.push_back(assetPath);
  try {
    std::shared_ptr<Asset> a = LoadUncached(assetPath);
    loading_.pop_back();
    if (a) {
      // A name set while loading, such as a "name" key in the JSON, wins over the one taken from
      // the file name.
      if (a->name().empty()) a->SetName(StemOf(assetPath));
      a->SetAssetPath(assetPath);
    }
    cache_[assetPath] = a;
    return a;
  } catch (const DataError& e) {
    // Popped before the emptiness test below, so an empty stack means that this was the outermost
    // load.
    loading_.pop_back();
    failed_.insert_or_assign(assetPath, e);
    // Only the outermost failing load reports; nested ones travel inside its message.
    if (loading_.empty()) Log::Error(e.what());
    throw;
  } catch (const std::exception& e) {
    // A loader or the file system failing in some other way is still this file's error.
    DataError error(assetPath, "", e.what());
    loading_.pop_back();
    failed_.insert_or_assign(assetPath, error);
    if (loading_.empty()) Log::Error(error.what());
    throw error;
  }
}

static std::string ReadFile(const fs::path& full, const std::string& assetPath) {
  std::ifstream in(full, std::ios::binary);
  if (!in) throw DataError(assetPath, "", "cannot open the file");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// weakly_canonical accepts a path whose last parts do not exist, so a missing file can still be
// judged. If either path cannot be resolved, the answer is no.
bool AssetDatabase::IsInside(const fs::path& root, const fs::path& path) {
  std::error_code ec;
  fs::path base = fs::weakly_canonical(root, ec);
  if (ec) return false;
  if (base.filename().empty()) base = base.parent_path();  // "assets/" ends in an empty element
  const fs::path real = fs::weakly_canonical(path, ec);
  if (ec) return false;
  // Compares whole path elements, not characters: with the root "/data/assets",
  // "/data/assets/x.png" is inside but "/data/assets2/x.png" is not.
  return std::mismatch(base.begin(), base.end(), real.begin(), real.end()).first == base.end();
}

std::shared_ptr<Asset> AssetDatabase::LoadUncached(const std::string& assetPath) {
  fs::path full = root_ / assetPath;
  std::error_code ec;
  // A name that stays inside the folder as written (NormalisePath) can still lead out through
  // a symbolic link inside it; the real paths decide.
  if (!IsInside(root_, full))
    throw DataError(assetPath, "", "'" + assetPath + "' would leave the assets folder (through a symbolic link); refused");
  if (!fs::is_regular_file(full, ec)) throw DataError(assetPath, "", "no such file");
  // Tested before plain ".json", which these names also end in.
  if (EndsWith(assetPath, ".template.json") || EndsWith(assetPath, ".scene.json")) {
    bool scene = EndsWith(assetPath, ".scene.json");
    DataValue root = DataValue::Parse(ReadFile(full, assetPath), assetPath);
    // Runs before the template is created, so a tree that cannot be built never reaches the cache.
    ValidateTree(root, assetPath, scene);
    auto t = std::make_shared<ObjectTemplate>(root, assetPath, scene);
    t->SetName(StemOf(assetPath));
    return t;
  }
  if (EndsWith(assetPath, ".json")) {
    DataValue root = DataValue::Parse(ReadFile(full, assetPath), assetPath);
    return LoadJsonAsset(root, assetPath);
  }
  std::string ext = fs::path(assetPath).extension().string();
  auto it = FileLoaders().find(ext);
  // Not marked as damaged: a reference to such a file is an error of the file that names it.
  if (it == FileLoaders().end()) throw DataError(assetPath, "", "no reader for '" + ext + "' files");
  std::shared_ptr<Asset> a;
  try {
    a = it->second(full, assetPath);
  } catch (const DataError&) {
    damaged_.insert(assetPath);
    throw;
  }
  if (!a) {
    damaged_.insert(assetPath);
    throw DataError(assetPath, "", "could not be read");
  }
  return a;
}

// A loader registered for the type takes precedence over the type registry. Without one, the asset
// is created with its defaults and the keys present in the file overwrite them field by field.
std::shared_ptr<Asset> AssetDatabase::LoadJsonAsset(const DataValue& root, const std::string& assetPath) {
  if (!root.isObject()) root.Expected("an object with a \"type\"");
  std::string type = root.Required("type").AsString();
  AssetContext ctx(*this);
  if (auto it = JsonLoaders().find(type); it != JsonLoaders().end()) {
    std::shared_ptr<Asset> a = it->second(root, ctx);
    if (!a) root.Fail("could not be read as a " + type);
    return a;
  }
  const TypeInfo* info = TypeRegistry::Find(type);
  if (!info) root["type"].Fail("unknown asset type \"" + type + "\"");
  if (!info->makeAsset) root["type"].Fail("\"" + type + "\" is not an asset type");
  std::shared_ptr<Asset> a = info->makeAsset();
  for (const std::string& k : root.Keys()) {
    if (k == "type") continue;
    if (k == "name") {
      a->SetName(root["name"].AsString());
      continue;
    }
    const FieldInfo* f = info->FindField(k);
    // An unknown key fails the whole file, so a misspelt field cannot quietly keep its default.
    if (!f) root[k].Fail("\"" + type + "\" has no field \"" + k + "\"");
    f->read(a.get(), root[k], ctx);
  }
  return a;
}

void AssetDatabase::ValidateTree(const DataValue& root, const std::string& assetPath, bool isScene) {
  // Validation is a real build into a private runtime that is thrown away: one code path for
  // checking and building, and nothing of the check can leak into the running game (no
  // callbacks run: the tree is never activated).
  Runtime scratch;
  TemplateBuilder builder(*this, !isScene);
  if (isScene) {
    if (!root.isObject()) root.Expected("an object {\"objects\": [...]}");
    for (const std::string& k : root.Keys())
      if (k != "objects") root[k].Fail("unknown key \"" + k + "\" in a scene (expected objects)");
    DataValue objs = root.Required("objects");
    if (!objs.isArray()) objs.Expected("an array of object nodes");
    for (size_t i = 0; i < objs.size(); ++i) builder.BuildNode(objs[i], nullptr);
  } else {
    builder.BuildNode(root, nullptr);
  }
  // Comes after all nodes are built, so a reference can point to an object later in the file.
  builder.ResolveReferences();
}

SceneObject* AssetDatabase::Instantiate(const ObjectTemplate& tpl, Transform* parent, const Vector3* position,
                                        const Quaternion* rotation) {
  Runtime* r = Runtime::Current();
  if (!r) return nullptr;
  TemplateBuilder builder(*this, true);
  builder.SetFirstIsRoot();
  SceneObject* root = nullptr;
  try {
    root = builder.BuildNode(tpl.root(), nullptr);
    builder.ResolveReferences();
  } catch (const DataError& e) {
    Log::Error(std::string("Cannot instantiate '") + tpl.assetPath() + "': " + e.what());
    // Removes the nodes made before the error, so a failed build leaves no partial tree in the
    // running scene.
    builder.DestroyBuilt();
    return nullptr;
  }
  // Parent, position and rotation are set before activation, so Awake and OnEnable already see the
  // final placement. Position and rotation follow the parenting so that the change of parent
  // cannot disturb them.
  if (parent) root->transform().SetParent(parent, position != nullptr);
  if (position) root->transform().SetPosition(*position);
  if (rotation) root->transform().SetRotation(*rotation);
  r->ActivateTree(root);
  return root;
}

// The name must be a bare one: "Level1" looks for scenes/Level1.scene.json, while a name with a
// slash or ".." is simply reported as not existing. File system errors also count as not existing.
bool AssetDatabase::SceneExists(const std::string& name) const {
  std::error_code ec;
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
         fs::is_regular_file(root_ / "scenes" / (name + ".scene.json"), ec);
}

bool AssetDatabase::BuildScene(const std::string& name) {
  auto doc = Load<ObjectTemplate>("scenes/" + name + ".scene.json");
  Runtime* r = Runtime::Current();
  // A document that failed to load has already been logged; a missing runtime gives false without
  // a message.
  if (!doc || !r) return false;
  TemplateBuilder builder(*this, false);
  try {
    DataValue objs = doc->root()["objects"];
    for (size_t i = 0; i < objs.size(); ++i) builder.BuildNode(objs[i], nullptr);
    builder.ResolveReferences();
  } catch (const DataError& e) {
    Log::Error(e.what());
    builder.DestroyBuilt();
    return false;
  }
  // Objects come to life in file order.
  std::vector<Ref<SceneObject>> roots(builder.roots().begin(), builder.roots().end());
  // Activation runs component callbacks, and one root's callbacks may destroy another. The roots
  // are therefore held as Refs and each is checked just before its turn.
  for (auto& root : roots)
    if (SceneObject* o = root.Get()) r->ActivateTree(o);
  return true;
}

void AssetDatabase::AttachToSceneManager() {
  Runtime* r = Runtime::Current();
  if (!r) return;
  // Both hooks keep a plain pointer to this database, so it has to live for as long as the scene
  // manager may call them.
  r->scenes().SetBuilder([this](const std::string& n) { return BuildScene(n); },
                         [this](const std::string& n) { return SceneExists(n); });
}

std::vector<std::string> AssetDatabase::CheckAll() {
  std::vector<std::string> paths;
  std::error_code ec;
  std::vector<std::string> errors;
  // A file the walk cannot look at (a symlink loop, a folder it may not enter) is that file's
  // error; the walk goes on.
  auto rel = [&](const fs::path& p) { return p.lexically_relative(root_).generic_string(); };
  fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Kept apart from ec, which ends the loop: trouble with one entry is recorded and the walk
    // continues.
    std::error_code fileEc;
    const bool regular = it->is_regular_file(fileEc);
    const std::string ext = it->path().extension().string();
    const bool asset = ext == ".json" || FileLoaders().count(ext);
    if (fileEc) {
      if (asset) errors.push_back(rel(it->path()) + ": cannot read the file (" + fileEc.message() + ")");
      continue;
    }
    if (!regular) continue;
    std::string r = rel(it->path());
    // The path is relative to the root, so only the top-level project.json is skipped; one in a
    // subfolder is checked like other JSON files.
    if (r == "project.json") continue;  // read by ProjectSettings
    if (asset) paths.push_back(r);
  }
  if (ec) errors.push_back(root_.string() + ": cannot list every file (" + ec.message() + ")");
  // Directory order is unspecified, so sorting keeps the load order and the list of load errors
  // stable between runs.
  std::sort(paths.begin(), paths.end());
  for (auto& p : paths) {
    std::shared_ptr<Asset> asset = Load(p);
    if (!asset) {
      errors.push_back(ErrorFor(p));
      continue;
    }
    // Loading can succeed and still leave a problem that shows up only in this last step; an empty
    // string means there was none.
    std::string late = asset->FinishLoading();
    if (!late.empty()) errors.push_back(p + ": " + late);
  }
  return errors;
}

SceneObject* Instantiate(const std::shared_ptr<ObjectTemplate>& tpl, Transform* parent) {
  AssetDatabase* db = AssetDatabase::Current();
  if (!tpl || !db) {
    Log::Error("Cannot instantiate: no template");
    return nullptr;
  }
  // With no position or rotation given, the only placement applied is the parenting.
  return db->Instantiate(*tpl, parent, nullptr, nullptr);
}

SceneObject* Instantiate(const std::shared_ptr<ObjectTemplate>& tpl, const Vector3& position,
                         const Quaternion& rotation, Transform* parent) {
  AssetDatabase* db = AssetDatabase::Current();
  if (!tpl || !db) {
    Log::Error("Cannot instantiate: no template");
    return nullptr;
  }
  return db->Instantiate(*tpl, parent, &position, &rotation);
}

}  // namespace engine
