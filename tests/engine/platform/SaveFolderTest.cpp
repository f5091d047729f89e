/*
 * Tests how the save folder is chosen from an override, XDG_DATA_HOME and HOME, and how it is then
 * created on disk. Environment variables belong to the whole process, so each change goes through
 * a scope guard that restores it. Locate is compared by path alone, while Prepare works in a
 * temporary folder and is judged by its result, the directories on disk and the log.
 */
#include "engine/platform/SaveFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"

using engine::SaveFolder;

namespace {

// Sets or clears one environment variable for the scope, then puts the old value back.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied before the change, since setenv or unsetenv may invalidate the pointer from getenv.
    // An unset variable leaves old_ without a value, which differs from one set to an empty
    // string.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SaveFolderTest, TheOverrideThenXdgDataHomeThenTheHomeFolderDecide) {
  const std::nullopt_t unset = std::nullopt;
  const struct {
    const char* what;
    const char* overrideDir;
    std::optional<std::string> xdg;
    std::string expected;
  } cases[] = {
      {"--save-dir wins", "/saves/here", std::string("/xdg"), "/saves/here"},
      {"XDG_DATA_HOME", "", std::string("/xdg"), "/xdg/serpent"},
      {"XDG_DATA_HOME unset", "", unset, "/home/player/.local/share/serpent"},
      {"XDG_DATA_HOME empty", "", std::string(""), "/home/player/.local/share/serpent"},
      {"XDG_DATA_HOME relative is ignored", "", std::string("data"), "/home/player/.local/share/serpent"},
  };
  EnvVar home("HOME", std::string("/home/player"));
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EnvVar xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(SaveFolder::Locate(c.overrideDir), std::filesystem::path(c.expected));
  }
}

TEST(SaveFolderTest, PrepareCreatesTheFolderOrSaysWhyNot) {
  engine::Log::SetQuiet(true);
  std::vector<engine::LogLine> lines;
  int sink = engine::Log::AddSink([&](const engine::LogLine& l) { lines.push_back(l); });
  testsupport::TempDir tmp;

  EnvVar xdg("XDG_DATA_HOME", (tmp.path() / "xdg").string());
  EXPECT_EQ(SaveFolder::Prepare(), tmp.path() / "xdg" / "serpent");
  EXPECT_TRUE(std::filesystem::is_directory(tmp.path() / "xdg" / "serpent"));
  EXPECT_EQ(SaveFolder::Prepare(), tmp.path() / "xdg" / "serpent");  // already there: fine

  // None of these three levels exists yet, so the parents must be created too.
  auto nested = tmp.path() / "a" / "b" / "c";
  EXPECT_EQ(SaveFolder::Prepare(nested), nested);
  EXPECT_TRUE(std::filesystem::is_directory(nested));
  EXPECT_TRUE(lines.empty());

  // A file standing where a folder must go.
  std::ofstream(tmp.path() / "file") << "x";
  auto blocked = tmp.path() / "file" / "saves";
  // Failure comes back as an empty path, with one error that names the folder.
  EXPECT_TRUE(SaveFolder::Prepare(blocked).empty());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
  EXPECT_NE(lines[0].text.find(blocked.string()), std::string::npos) << lines[0].text;

  engine::Log::RemoveSink(sink);
  engine::Log::SetQuiet(false);
}

}  // namespace
