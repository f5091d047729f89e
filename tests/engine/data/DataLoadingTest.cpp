/*
 * Checks that JSON files become assets, templates and scenes, and that broken or escaping ones are
 * refused with a message naming the file and the place. Tests write files into a temporary folder,
 * load them through an AssetDatabase or Resources, then inspect the built objects or the stored
 * error. TestConfig and TestMover are registered with the type registry, which links JSON keys and
 * method names to their members. The database must be made current and attached to the scene
 * manager before loading.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/Resources.h"
#include "engine/data/TemplateBuilder.h"
#include "engine/data/TypeRegistry.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

enum class TestMode { Walk = 0, Run = 1 };

class TestConfig : public Asset {
 public:
  // The default differs from the 45 used in the template test, so a value that was not loaded
  // shows up.
  int fps = 30;
};

// Has a field for each kind of value the loader is tested with. All are registered below except
// fired and awakeCount, which only record what ran.
class TestMover : public Behaviour {
 public:
  float speed = 1;
  int count = 0;
  std::string label;
  Vector3 dir{0, 0, 0};
  Color tint;
  TestMode mode = TestMode::Walk;
  std::vector<float> steps;
  Ref<SceneObject> target;
  Ref<TestMover> other;
  std::shared_ptr<TestConfig> config;
  std::shared_ptr<ObjectTemplate> spawn;
  UIEvent onFire;
  int fired = 0;
  int awakeCount = 0;
  void Awake() override { ++awakeCount; }
  void Fire() { ++fired; }
  void Add(int n) { fired += n; }
};

}  // namespace

SERPENT_REGISTER(TestConfig) { type.Field("fps", &TestConfig::fps); }
// The names given here are the keys a file must use; any other key, such as "sped", is refused as
// an unknown field.
SERPENT_REGISTER(TestMover) {
  // Lets a file write the mode by name, "Run" rather than 1; the error for an unknown name lists
  // these names.
  RegisterEnum<TestMode>({{"Walk", 0}, {"Run", 1}});
  type.Field("speed", &TestMover::speed);
  type.Field("count", &TestMover::count);
  type.Field("label", &TestMover::label);
  type.Field("dir", &TestMover::dir);
  type.Field("tint", &TestMover::tint);
  type.Field("mode", &TestMover::mode);
  type.Field("steps", &TestMover::steps);
  type.Field("target", &TestMover::target);
  type.Field("other", &TestMover::other);
  type.Field("config", &TestMover::config);
  type.Field("spawn", &TestMover::spawn);
  type.Field("onFire", &TestMover::onFire);
  // Makes the two methods available to onFire bindings in files; Add gets its number from the
  // binding's "args".
  type.Method("Fire", &TestMover::Fire);
  type.Method("Add", &TestMover::Add);
}

namespace {

class DataLoadingTest : public testsupport::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    db = std::make_unique<AssetDatabase>(saveDir());
    AssetDatabase::SetCurrent(db.get());
    db->AttachToSceneManager();
  }
  void TearDown() override {
    EngineFixture::TearDown();
    // The current pointer is cleared before the database is freed, so it never dangles.
    AssetDatabase::SetCurrent(nullptr);
    db.reset();
  }
  // Creates missing folders and replaces a file that already exists. The stream is a temporary, so
  // the text is flushed and closed before the function returns and can be loaded straight away.
  void Write(const std::string& path, const std::string& text) {
    auto full = saveDir() / path;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full) << text;
  }
  std::unique_ptr<AssetDatabase> db;
};

TEST_F(DataLoadingTest, TemplateFieldsReferencesAndBindingsLoad) {
  Write("configs/c.asset.json", R"({"type": "TestConfig", "fps": 45})");
  // References and binding targets are paths from the object that holds them: "Child/Grand" goes
  // two levels down and "." is the object itself. The config path, in contrast, starts at the
  // database folder.
  Write("resources/Thing.template.json", R"({
    "name": "Thing", "tag": "Player", "layer": 0,
    "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2},
    "components": [{"type": "TestMover", "speed": 2.5, "count": 3, "label": "Змея <color=red>!</color>",
      "dir": [0, 0, 1], "tint": "#FF000080", "mode": "Run", "steps": [1, 2, 3],
      "target": {"ref": "Child/Grand"}, "other": {"ref": "Child"}, "config": "configs/c.asset.json",
      "onFire": [{"target": "Child", "component": "TestMover", "method": "Add", "args": [5]},
                 {"target": ".", "component": "TestMover", "method": "Fire"}]}],
    "children": [{"name": "Child", "components": [{"type": "TestMover"}],
                  "children": [{"name": "Grand", "active": false}]}]
  })");
  // The bare name stands for resources/Thing.template.json.
  auto tpl = Resources::Load<ObjectTemplate>("Thing");
  ASSERT_TRUE(tpl);
  SceneObject* root = Instantiate(tpl, Vector3(5, 0, 0), Quaternion(1, 0, 0, 0));
  ASSERT_NE(root, nullptr);
  auto* m = root->GetComponent<TestMover>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->awakeCount, 1);  // Awake ran before Instantiate returned
  EXPECT_FLOAT_EQ(m->speed, 2.5f);
  EXPECT_EQ(m->count, 3);
  EXPECT_EQ(m->label, "Змея <color=red>!</color>");
  EXPECT_EQ(m->mode, TestMode::Run);
  // The last two hex digits are alpha: 80 in hex is 128, so alpha is 128 / 255, about 0.5.
  EXPECT_NEAR(m->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(m->steps, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(root->tag(), "Player");
  // The position passed to Instantiate replaces the file's [1, 2, 3], while the scale of 2 from
  // the file stays.
  EXPECT_EQ(root->transform().position(), Vector3(5, 0, 0));
  EXPECT_EQ(root->transform().localScale(), Vector3(2));
  ASSERT_TRUE(m->target);
  EXPECT_EQ(m->target->name(), "Grand");
  // Grand is inactive, yet the reference to it still resolves.
  EXPECT_FALSE(m->target->activeSelf());
  ASSERT_TRUE(m->other);
  EXPECT_EQ(m->other->gameObject()->name(), "Child");
  ASSERT_TRUE(m->config);
  EXPECT_EQ(m->config->fps, 45);
  // Runs both bindings: Add(5) on the child's mover, then Fire on this one, which gives the counts
  // 5 and 1 below.
  m->onFire.Invoke();
  EXPECT_EQ(m->fired, 1);
  EXPECT_EQ(m->other->fired, 5);
  // A second instance is independent: references point into its own tree.
  SceneObject* second = Instantiate(tpl);
  EXPECT_NE(second->GetComponent<TestMover>()->other.Get(), m->other.Get());
}

TEST_F(DataLoadingTest, LiveBindingTargetsTheInstanceRunningWhenItFires) {
  // The "@" form names a type instead of a path, and the instance is looked up when the event
  // fires.
  Write("live.template.json", R"({"components": [{"type": "TestMover",
      "onFire": [{"target": "@TestMover", "component": "TestMover", "method": "Add", "args": [2]}]}]})");
  Write("wrong.template.json", R"({"components": [{"type": "TestMover",
      "onFire": [{"target": "@TestConfig", "component": "TestMover", "method": "Fire"}]}]})");
  auto tpl = db->Load<ObjectTemplate>("live.template.json");
  ASSERT_TRUE(tpl) << db->ErrorFor("live.template.json");
  SceneObject* a = Instantiate(tpl);
  auto* first = a->GetComponent<TestMover>();
  first->onFire.Invoke();
  EXPECT_EQ(first->fired, 2);  // the first live TestMover is this one
  DestroyImmediate(a);
  // A target type that does not fit the binding is refused when the file loads, not when the event
  // fires.
  EXPECT_EQ(db->Load("wrong.template.json"), nullptr);
}

TEST_F(DataLoadingTest, NestedTemplateWithOverridesKeepsItsOwnReferences) {
  Write("a.template.json", R"({"name": "A", "components": [{"type": "TestMover", "speed": 1,
      "other": {"ref": "Inner"}}], "children": [{"name": "Inner", "components": [{"type": "TestMover"}]}]})");
  // The override's "Marker" is looked up in this outer file, where it is a sibling of A2, while
  // "Inner" in the nested file still means A's own child. The override paths start at the nested
  // root, so "." is A2 itself.
  Write("b.template.json", R"({"name": "B", "children": [
      {"template": "a.template.json", "name": "A2",
       "overrides": [{"path": ".", "component": "TestMover", "fields": {"speed": 9, "target": {"ref": "Marker"}}},
                     {"path": "Inner", "active": false}]},
      {"name": "Marker"}]})");
  auto tpl = db->Load<ObjectTemplate>("b.template.json");
  ASSERT_TRUE(tpl) << db->ErrorFor("b.template.json");
  SceneObject* b = Instantiate(tpl);
  auto* m = b->transform().Find("A2")->gameObject()->GetComponent<TestMover>();
  EXPECT_FLOAT_EQ(m->speed, 9);
  // No override touches "other", so it keeps the reference from the inner file even though Inner
  // is now switched off.
  EXPECT_EQ(m->other->gameObject()->name(), "Inner");
  EXPECT_FALSE(m->other->gameObject()->activeSelf());
  EXPECT_EQ(m->target->name(), "Marker");
}

struct BadCase {
  const char* what;
  const char* text;
  // May appear anywhere in the error, so a case can check just the telling part of it.
  const char* expectInError;
};

TEST_F(DataLoadingTest, MalformedFilesAreRefusedWithFileAndPlace) {
  const BadCase cases[] = {
      {"truncated", R"({"name": "X", "components": [)", "bad.template.json: line 1"},
      {"wrong kind", R"({"components": [{"type": "TestMover", "speed": "fast"}]})",
       "bad.template.json: /components/0/speed: expected a number, got a string"},
      {"unknown component", R"({"components": [{"type": "NoSuchThing"}]})",
       "/components/0/type: unknown component type \"NoSuchThing\""},
      {"unknown field", R"({"components": [{"type": "TestMover", "sped": 1}]})",
       "/components/0/sped: \"TestMover\" has no field \"sped\""},
      {"dangling reference", R"({"components": [{"type": "TestMover", "target": {"ref": "Nope"}}]})",
       "/components/0/target: reference to 'Nope': no such object in this file"},
      {"wrong component on target", R"({"components": [{"type": "TestMover", "other": {"ref": "C"}}],
        "children": [{"name": "C"}]})", "expected a TestMover on 'C'"},
      {"self instantiation", R"({"children": [{"template": "bad.template.json"}]})", "includes itself"},
      {"infinite number", R"({"components": [{"type": "TestMover", "speed": 1e999}]})",
       "number overflow"},
      {"fraction for int", R"({"components": [{"type": "TestMover", "count": 1.5}]})",
       "/components/0/count: expected a whole number"},
      {"unknown enum", R"({"components": [{"type": "TestMover", "mode": "Fly"}]})", "Walk, Run"},
      {"escaping asset path", R"({"components": [{"type": "TestMover", "config": "../../etc/passwd"}]})",
       "would leave the assets folder"},
      {"unknown node key", R"({"nmae": "X"})", "unknown key \"nmae\""},
      {"bad binding method", R"({"components": [{"type": "TestMover", "onFire": [{"component": "TestMover",
        "method": "Explode"}]}]})", "no bindable method \"Explode\""},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case reuses one file name, so a new database keeps anything remembered from the
    // previous text from answering.
    auto fresh = std::make_unique<AssetDatabase>(saveDir());
    AssetDatabase::SetCurrent(fresh.get());
    Write("bad.template.json", c.text);
    // Taken before loading, to show that a refused file leaves no half-built objects in the
    // runtime.
    int objectsBefore = static_cast<int>(runtime().Objects().size());
    EXPECT_EQ(fresh->Load("bad.template.json"), nullptr);
    std::string err = fresh->ErrorFor("bad.template.json");
    EXPECT_NE(err.find(c.expectInError), std::string::npos) << err;
    EXPECT_EQ(static_cast<int>(runtime().Objects().size()), objectsBefore);  // nothing leaked
    // Must run before fresh is destroyed at the end of the iteration. The checks above are EXPECT,
    // which does not return early, so this line is reached even when a case fails.
    AssetDatabase::SetCurrent(db.get());
  }
}

// Text of an object tree `levels` deep along "children"; the deepest object is `leaf`.
std::string ChildChain(int levels, const std::string& leaf = R"({"name": "Leaf"})") {
  // The leaf counts as a level, so there are levels - 1 wrappers and a value of 1 gives the leaf
  // alone. Each wrapper is 27 characters long and opens two JSON levels, an object and an array.
  std::string text;
  for (int i = 1; i < levels; ++i) text += R"({"name": "L", "children": [)";
  text += leaf;
  for (int i = 1; i < levels; ++i) text += "]}";
  return text;
}
std::string ChildPlace(int levels) {
  // Place of the object at the given level, counting the root as 1: level 1 gives an empty string
  // and level 3 gives "/children/0/children/0".
  std::string place;
  for (int i = 1; i < levels; ++i) place += "/children/0";
  return place;
}

TEST_F(DataLoadingTest, DeepNestingIsRefusedWithFileAndPlace) {
  // Loading walks a file recursively; without a limit these overflowed the stack.
  const std::string deepArrays = R"({"type": "TestConfig", "fps": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  // Two limits are at work. The parser stops at JSON level 513: 256 wrappers of 27 characters use
  // up 512 levels and 6912 columns, so the error is at column 6913. A chain of 200 children is
  // only 399 JSON levels and parses, but its 129th object breaks the limit of 128 objects.
  const struct {
    const char* what;
    const char* file;
    std::string text;
    std::string expectInError;
  } cases[] = {
      {"arrays 100000 deep", "bad.asset.json", deepArrays,
       "bad.asset.json: line 1, column 542: arrays and objects nested deeper than 512 levels"},
      {"children 20000 deep", "bad.template.json", ChildChain(20000),
       "bad.template.json: line 1, column 6913: arrays and objects nested deeper than 512 levels"},
      {"children 200 deep", "bad.template.json", ChildChain(200),
       "bad.template.json: " + ChildPlace(129) + ": objects nested deeper than 128 levels"},
      {"templates nested 100 in 100", "bad.template.json", ChildChain(100, R"({"template": "inner.template.json"})"),
       "inner.template.json: " + ChildPlace(30) + ": objects nested deeper than 128 levels"},
  };
  // Used by the last case. Its root takes the place of the outer chain's 100th object, so its 30th
  // level is object 129 overall, hence ChildPlace(30) in the inner file.
  Write("inner.template.json", ChildChain(100));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto fresh = std::make_unique<AssetDatabase>(saveDir());
    AssetDatabase::SetCurrent(fresh.get());
    Write(c.file, c.text);
    const size_t objectsBefore = runtime().Objects().size();
    EXPECT_EQ(fresh->Load(c.file), nullptr);
    // The error is stored under the file that was asked for, even when its text names the nested
    // file.
    const std::string err = fresh->ErrorFor(c.file);
    // Searching backwards from position 0 can match only at the start, so the message must begin
    // with the expected text.
    EXPECT_EQ(err.rfind(c.expectInError, 0), 0u) << err.substr(0, 400);
    EXPECT_EQ(runtime().Objects().size(), objectsBefore);
    AssetDatabase::SetCurrent(db.get());
    std::filesystem::remove(saveDir() / c.file);
  }
  // As deep as allowed still loads and builds.
  Write("deep.template.json", ChildChain(TemplateBuilder::kMaxDepth));
  auto tpl = db->Load<ObjectTemplate>("deep.template.json");
  ASSERT_TRUE(tpl) << db->ErrorFor("deep.template.json").substr(0, 400);
  SceneObject* root = Instantiate(tpl);
  ASSERT_NE(root, nullptr);
  std::string leaf;
  // Find starts below the root, so the root's own "L" is left out: with a limit of 128 this gives
  // 126 steps, and Leaf is the 128th level.
  for (int i = 2; i < TemplateBuilder::kMaxDepth; ++i) leaf += "L/";
  EXPECT_NE(root->transform().Find(leaf + "Leaf"), nullptr);
}

TEST_F(DataLoadingTest, ResourceNamesThatLeaveTheFolderAreRefused) {
  // Lies just above the resources folder, where "../secret" would lead, so the load is refused for
  // its name and not because the file is missing.
  Write("secret.template.json", R"({"name": "S"})");
  EXPECT_EQ(Resources::Load("../secret"), nullptr);
  EXPECT_EQ(Resources::Load("/etc/passwd"), nullptr);
  EXPECT_EQ(Resources::Load("Missing"), nullptr);
  EXPECT_EQ(errorCount(), 2);  // a missing name is no error, an escaping one is
}

TEST_F(DataLoadingTest, SymbolicLinksThatLeaveTheFolderAreRefused) {
  testsupport::TempDir outside;
  std::ofstream(outside.path() / "Secret.template.json") << R"({"name": "Secret"})";
  Write("Real.template.json", R"({"name": "Real"})");
  namespace fs = std::filesystem;
  fs::create_symlink(outside.path() / "Secret.template.json", saveDir() / "Link.template.json");
  fs::create_directories(saveDir() / "resources");
  // Here the link is a folder in the middle of the path, so checking only the last part of the
  // path would not notice it.
  fs::create_directory_symlink(outside.path(), saveDir() / "resources" / "out");
  // A link whose target stays inside the folder, as the counterpart that must still load.
  fs::create_symlink(saveDir() / "Real.template.json", saveDir() / "Alias.template.json");

  for (const char* path : {"Link.template.json", "resources/out/Secret.template.json"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(db->Load(path), nullptr);
    EXPECT_EQ(db->ErrorFor(path), std::string(path) + ": /: '" + path +
                                      "' would leave the assets folder (through a symbolic link); refused");
  }
  // Drops the errors logged by the loop, so the count below covers only the load through
  // Resources, which leads to a path already refused.
  logLines.clear();
  EXPECT_EQ(Resources::Load("out/Secret"), nullptr);
  EXPECT_EQ(errorCount(), 0) << "already reported once";
  auto alias = db->Load<ObjectTemplate>("Alias.template.json");
  ASSERT_TRUE(alias) << "a link that stays inside is fine: " << db->ErrorFor("Alias.template.json");
  // --check-assets names the file link (it does not walk into linked folders).
  const auto errors = db->CheckAll();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Link.template.json: ", 0), 0u) << errors[0];
}

TEST_F(DataLoadingTest, SceneLoadsAsynchronouslyReplacingAllButKeptAliveObjects) {
  Write("scenes/Level.scene.json", R"({"objects": [{"name": "First", "components": [{"type": "TestMover"}]},
      {"name": "Second"}]})");
  ASSERT_TRUE(runtime().scenes().LoadSceneNow("Level"));
  // Held as a Ref, so it turns empty when the old object is destroyed; a search by name would find
  // its replacement instead.
  Ref<SceneObject> first = runtime().Find("First");
  ASSERT_TRUE(first);
  SceneObject* keeper = CreateObject("Keeper");
  KeepAlive(keeper);
  auto op = runtime().scenes().LoadSceneAsync("Level");
  // Keeps the old scene in place however many frames pass, until the flag is set again.
  op->allowSceneActivation = false;
  StepFrames(3);
  EXPECT_TRUE(first);  // held back
  op->allowSceneActivation = true;
  StepFrame();
  EXPECT_FALSE(first);
  EXPECT_TRUE(op->isDone);
  // Finds the newly loaded First, since the reference to the old one is already empty.
  EXPECT_NE(runtime().Find("First"), nullptr);
  EXPECT_NE(runtime().Find("Keeper"), nullptr);
  EXPECT_EQ(runtime().scenes().activeSceneName(), "Level");
  auto objs = runtime().Objects();
  // First and Second from the new load, plus the Keeper.
  EXPECT_EQ(objs.size(), 3u);
  // The double negative demands that isDone is true: an unknown scene still gives an operation,
  // already finished, so code waiting for it does not wait forever.
  EXPECT_FALSE(runtime().scenes().LoadSceneAsync("Nope")->isDone == false);
}

TEST_F(DataLoadingTest, CheckAllReportsEveryBrokenFile) {
  Write("good.asset.json", R"({"type": "TestConfig", "fps": 1})");
  Write("bad1.asset.json", R"({"type": "TestConfig", "fps": "x"})");
  Write("sub/bad2.template.json", R"({"components": [{"type": "Nope"}]})");
  auto errors = db->CheckAll();
  // The check goes on after a broken file and into subfolders, and the good file adds nothing. The
  // lines below also rely on the order, with the top-level file first.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("bad1.asset.json: /fps"), std::string::npos);
  EXPECT_NE(errors[1].find("sub/bad2.template.json: /components/0/type"), std::string::npos);
}

}  // namespace
