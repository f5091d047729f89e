/*
 * Exercises the key-value store kept in settings.db, from plain round trips to killed processes,
 * damaged files and folders that refuse writes. The tests share a fixture that gives each one a
 * temporary folder, a slot for one open store and a captured log whose warnings and errors are
 * counted. A typical test writes, calls Open again to drop the connection, and reads back, so the
 * values must come from the file. Cases in which a process dies or gives up its rights run in a
 * forked child, and the parent opens the store only after that child has ended.
 */
#include "engine/platform/SettingsStore.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"

using engine::Log;
using engine::LogLevel;
using engine::LogLine;
using engine::SettingsStore;

namespace {

using Value = std::variant<int32_t, float, std::string>;

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEnabled(true);
    Log::SetQuiet(true);
    sink_ = Log::AddSink([this](const LogLine& l) { lines.push_back(l); });
  }
  void TearDown() override {
    // The store closes while the sink can still take whatever it logs. The sink must be gone
    // before the fixture is destroyed, because it writes to lines through this.
    store.reset();
    Log::RemoveSink(sink_);
    Log::SetQuiet(false);
  }

  std::filesystem::path folder() const { return dir_.path(); }
  std::filesystem::path dbPath() const { return dir_.path() / "settings.db"; }
  // References from an earlier Open dangle after this call, so a test that reopens goes on through
  // store or takes the new reference.
  SettingsStore& Open() {
    // Without this reset, make_unique would build the new store while the old one still had the
    // file open.
    store.reset();
    store = std::make_unique<SettingsStore>(folder());
    return *store;
  }
  void Close() { store.reset(); }

  // With no part given, find matches the empty text at position 0, so every line of the level
  // counts.
  int Count(LogLevel level, const std::string& part = {}) const {
    int n = 0;
    for (auto& l : lines)
      if (l.level == level && l.text.find(part) != std::string::npos) ++n;
    return n;
  }
  std::vector<std::filesystem::path> DamagedFiles() const {
    std::vector<std::filesystem::path> out;
    for (auto& e : std::filesystem::directory_iterator(folder()))
      if (e.path().filename().string().rfind("settings.db.damaged-", 0) == 0) out.push_back(e.path());
    return out;
  }

  std::unique_ptr<SettingsStore> store;
  std::vector<LogLine> lines;

 private:
  // Members are destroyed in reverse order, so the folder goes before store does; TearDown
  // therefore has to close the store first.
  testsupport::TempDir dir_;
  int sink_ = 0;
};

std::string ReadFile(const std::filesystem::path& p) {
  // Opened as binary so that bytes compare exactly. A file that can't be opened reads as an empty
  // string.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  // The stream is a temporary, so the bytes are flushed and the file closed by the end of the
  // statement, before a store opens it.
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The type held by the variant picks the setter, so one branch runs. A failed ASSERT returns from
// this helper only; the calling test goes on.
void Write(SettingsStore& s, const std::string& key, const Value& v) {
  if (auto* i = std::get_if<int32_t>(&v)) { ASSERT_TRUE(s.SetInt(key, *i)); }
  if (auto* f = std::get_if<float>(&v)) { ASSERT_TRUE(s.SetFloat(key, *f)); }
  if (auto* t = std::get_if<std::string>(&v)) { ASSERT_TRUE(s.SetString(key, *t)); }
}

// Reads with the getter of the expected value's type and compares exactly (bits for floats,
// so -0 and 0 differ). The defaults given are values none of the cases hold.
void ExpectRead(SettingsStore& s, const std::string& key, const Value& expected, const std::string& what) {
  SCOPED_TRACE(what);
  if (auto* i = std::get_if<int32_t>(&expected)) { EXPECT_EQ(s.GetInt(key, 123456), *i); }
  if (auto* f = std::get_if<float>(&expected)) {
    float got = s.GetFloat(key, 123456.0f);
    EXPECT_EQ(std::memcmp(&got, f, sizeof got), 0) << "got " << got << ", want " << *f;
  }
  if (auto* t = std::get_if<std::string>(&expected)) { EXPECT_EQ(s.GetString(key, "<default>"), *t); }
}

// --- durability -------------------------------------------------------------------------------

TEST_F(SettingsStoreTest, EveryWriteSurvivesTheProcessBeingKilledRightAfter) {
  {
    SettingsStore s(folder());
    s.SetInt("gone", 5);
  }  // the child gets a store of its own; a connection must not cross fork
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    SettingsStore s(folder());
    bool ok = s.SetInt("games_played", 7) && s.SetFloat("playerMoney", 12.5f) &&
              s.SetString("name", "Змей") && s.DeleteKey("gone");
    // The child must leave by _exit or a signal. Returning would take its copy of the test runner
    // on through the remaining tests.
    if (!ok) _exit(1);
    raise(SIGKILL);  // no destructor, no close, no exit handlers
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // An _exit in the child fails here. Death by SIGKILL shows that every write had returned true
  // and that the store's destructor had no chance to save anything late.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

  SettingsStore& s = Open();
  EXPECT_EQ(s.GetInt("games_played", 0), 7);
  EXPECT_EQ(s.GetFloat("playerMoney", 0), 12.5f);
  EXPECT_EQ(s.GetString("name"), "Змей");
  EXPECT_FALSE(s.HasKey("gone"));
  EXPECT_EQ(Count(LogLevel::Error), 0);
}

TEST_F(SettingsStoreTest, AKillInTheMiddleOfWritingKeepsEveryReportedWriteAndASoundFile) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    close(fds[0]);
    SettingsStore s(folder());
    for (int32_t i = 1;; ++i) {
      // Two separate writes, with the report after both. If the kill falls after the counter of
      // round 41 is committed but before its report, the file holds 41 while 40 was the last
      // number reported, which the check at the end allows.
      if (!s.SetInt("counter", i) || !s.SetString("text", std::string(1000, 'a' + i % 26))) _exit(1);
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);  // reported only once committed
    }
  }
  // While the parent held this end too, its reads would never reach end of file.
  close(fds[1]);
  // Waiting for forty reports makes sure the child is well into its writes. If it quits early, the
  // read returns zero, the loop ends, and the checks on status and last fail.
  int32_t last = 0, got = 0;
  while (last < 40 && read(fds[0], &got, sizeof got) == sizeof got) last = got;
  kill(child, SIGKILL);  // the child is writing: this lands at an arbitrary point of a write
  int status = 0;
  // With the child gone no more reports can arrive, so the loop that follows empties the pipe and
  // stops at end of file, which makes last the final number reported.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped by itself, status " << status;
  while (read(fds[0], &got, sizeof got) == sizeof got) last = got;
  close(fds[0]);
  ASSERT_GE(last, 40);

  SettingsStore& s = Open();
  int32_t stored = s.GetInt("counter", -1);
  // The kill may fall between a commit and its report, never before a reported commit.
  EXPECT_TRUE(stored == last || stored == last + 1) << "stored " << stored << ", reported " << last;
  EXPECT_EQ(Count(LogLevel::Error), 0);
  EXPECT_TRUE(DamagedFiles().empty());
}

TEST_F(SettingsStoreTest, WritesOfATransactionReachTheDiskTogetherOrNotAtAll) {
  {
    SettingsStore s(folder());
    s.SetInt("current_scene_index", 3);
    s.SetFloat("playerMoney", 100);
  }
  // The order matters. The run killed inside must leave 3 and 100 as they were, and the second run
  // starts from those values to reach 4 and 150.
  for (bool killedInside : {true, false}) {
    SCOPED_TRACE(killedInside ? "killed inside" : "killed after");
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      SettingsStore s(folder());
      {
        SettingsStore::Transaction together(s);
        s.SetInt("current_scene_index", s.GetInt("current_scene_index", 0) + 1);
        {
          SettingsStore::Transaction inner(s);  // joins the outer one
          s.SetFloat("playerMoney", s.GetFloat("playerMoney", 0) + 50);
        }
        if (s.GetFloat("playerMoney", 0) != 150 && s.GetFloat("playerMoney", 0) != 200) _exit(1);  // reads see it
        // The inner transaction has already ended here, so finding 3 and 100 afterwards also
        // proves that its end commits nothing by itself.
        if (killedInside) raise(SIGKILL);
      }
      // The outer transaction has just gone out of scope, so its writes must be on disk although
      // the store is never closed.
      raise(SIGKILL);
      _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    SettingsStore& s = Open();
    EXPECT_EQ(s.GetInt("current_scene_index", 0), killedInside ? 3 : 4);
    EXPECT_EQ(s.GetFloat("playerMoney", 0), killedInside ? 100 : 150);
    // Closed before the next fork, so the child does not inherit an open connection.
    Close();
  }
  EXPECT_EQ(Count(LogLevel::Error), 0);
}

// --- types, defaults, conversion ------------------------------------------------------------

TEST_F(SettingsStoreTest, ValuesOfEveryTypeComeBackExactlyAfterReopening) {
  const struct {
    const char* key;
    Value value;
  } cases[] = {
      {"int zero", int32_t{0}},
      {"int negative", int32_t{-1}},
      {"int min", std::numeric_limits<int32_t>::min()},
      {"int max", std::numeric_limits<int32_t>::max()},
      {"float tenth", 0.1f},
      {"float negative zero", -0.0f},
      {"float max", std::numeric_limits<float>::max()},
      {"float denormal", std::numeric_limits<float>::denorm_min()},
      {"float infinity", std::numeric_limits<float>::infinity()},
      {"float minus infinity", -std::numeric_limits<float>::infinity()},
      {"string empty", std::string()},
      {"string UTF-8 and tags", std::string("Уровень <color=#FF0000>1</color>")},
      {"string long", std::string(200000, 'x')},
      {"string digits", std::string("12")},
  };
  SettingsStore& s = Open();
  for (auto& c : cases) Write(s, c.key, c.value);
  Open();  // a new connection reads from the file
  for (auto& c : cases) ExpectRead(*store, c.key, c.value, c.key);

  auto keys = store->Keys();
  // Equal sizes mean that the store lists no entries of its own beside the ones written.
  ASSERT_EQ(keys.size(), std::size(cases));
  for (auto& c : cases) {
    SCOPED_TRACE(c.key);
    auto it = std::find_if(keys.begin(), keys.end(), [&](auto& e) { return e.key == c.key; });
    ASSERT_NE(it, keys.end());
    // Compares the enum's number with the variant's index, so SettingsStore::Type has to list int,
    // float and string in the same order as Value. Reordering either one breaks this check.
    EXPECT_EQ(static_cast<size_t>(it->type), c.value.index());
  }
  // Keys come back in the order of std::string's less-than, which compares bytes and knows no
  // locale.
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.key < b.key; }));
  EXPECT_EQ(Count(LogLevel::Error) + Count(LogLevel::Warning), 0);
}

TEST_F(SettingsStoreTest, AbsentAndDeletedKeysReadAsTheCallersDefault) {
  SettingsStore& s = Open();
  EXPECT_EQ(s.GetInt("absent", 1), 1);
  EXPECT_EQ(s.GetFloat("absent", 1.5f), 1.5f);
  EXPECT_EQ(s.GetString("absent", "none"), "none");
  EXPECT_FALSE(s.HasKey("absent"));
  // The result tells whether a key was removed, so deleting an absent one gives false without
  // being an error.
  EXPECT_FALSE(s.DeleteKey("absent"));

  s.SetInt("k", 9);
  EXPECT_TRUE(s.HasKey("k"));
  EXPECT_TRUE(s.DeleteKey("k"));
  EXPECT_EQ(s.GetInt("k", 1), 1);
  EXPECT_TRUE(s.Keys().empty());
}

TEST_F(SettingsStoreTest, AKeyReadAsAnotherTypeIsConvertedOnlyWhereThatMakesSense) {
  const int32_t def = 42;
  // 16777217 is 2^24 + 1, which a float can't hold, so it reads as 16777216. -2.5 becomes -3, so a
  // half rounds away from zero, and 1e20 stops at the largest int32. Text is not parsed even when
  // it is all digits: "12" read as an int gives the default 42.
  const struct {
    const char* what;
    Value stored;
    Value expected;  // read with the getter of this type; the default (42) where no sense
  } cases[] = {
      {"int as float", int32_t{7}, 7.0f},
      {"large int as nearest float", int32_t{16777217}, 16777216.0f},
      {"int as string", int32_t{-3}, std::string("-3")},
      {"float as int rounds", 2.6f, int32_t{3}},
      {"negative float as int rounds", -2.5f, int32_t{-3}},
      {"huge float as int clamps", 1e20f, std::numeric_limits<int32_t>::max()},
      {"huge negative float as int clamps", -1e20f, std::numeric_limits<int32_t>::min()},
      {"infinity as int clamps", std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
      {"float as string", 0.1f, std::string("0.1")},
      {"digits as int", std::string("12"), def},
      {"decimal as float", std::string("1.5"), static_cast<float>(def)},
      {"empty string as int", std::string(), def},
  };
  SettingsStore& s = Open();
  int notANumber = 0;
  for (auto& c : cases) {
    // The row's name is also its key, so each row has its own entry and its warnings can be
    // counted by that name.
    Write(s, c.what, c.stored);
    SCOPED_TRACE(c.what);
    if (auto* i = std::get_if<int32_t>(&c.expected)) { EXPECT_EQ(s.GetInt(c.what, def), *i); }
    if (auto* f = std::get_if<float>(&c.expected)) { EXPECT_EQ(s.GetFloat(c.what, def), *f); }
    if (auto* t = std::get_if<std::string>(&c.expected)) { EXPECT_EQ(s.GetString(c.what, "?"), *t); }
    if (std::holds_alternative<std::string>(c.stored)) {
      // The read above has already warned. For the text "1.5" that read was GetFloat and the next
      // is GetInt, so the limit of one warning holds across getters.
      ++notANumber;
      // Said once per key, not on every read of it.
      EXPECT_EQ(s.GetInt(c.what, def), def);
      EXPECT_EQ(Count(LogLevel::Warning, c.what), 1);
    }
  }
  // Three rows store text, so three warnings in all; rounding, clamping and turning numbers into
  // text log none.
  EXPECT_EQ(Count(LogLevel::Warning), notANumber);

  // The last write decides the type.
  s.SetInt("switch", 1);
  s.SetString("switch", "on");
  auto keys = s.Keys();
  auto it = std::find_if(keys.begin(), keys.end(), [](auto& e) { return e.key == "switch"; });
  ASSERT_NE(it, keys.end());
  EXPECT_EQ(it->type, SettingsStore::Type::String);
  EXPECT_EQ(it->ValueText(), "on");
}

TEST_F(SettingsStoreTest, NaNIsRefusedAndTheOldValueStays) {
  SettingsStore& s = Open();
  s.SetFloat("playerMoney", 3.0f);
  // The refusal shows in the return value as well as in the log, so a caller can notice it without
  // reading the log.
  EXPECT_FALSE(s.SetFloat("playerMoney", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(s.GetFloat("playerMoney", 0), 3.0f);
  EXPECT_EQ(Count(LogLevel::Error, "NaN"), 1);
}

// --- keys from outside ------------------------------------------------------------------------

TEST_F(SettingsStoreTest, KeysWithQuotesAndOddCharactersAreStoredVerbatim) {
  // These keys would go wrong if they were pasted into SQL or used as patterns: quotes, whole
  // statements, the LIKE wildcards % and _, SQLite's parameter markers, the empty key and bytes
  // that are not UTF-8. Each key's value is its position in the list, so a key that landed on
  // another's row would show up as a wrong number.
  const std::vector<std::string> keys = {
      "it's",
      "say \"hi\"",
      "back\\slash",
      "'; DROP TABLE settings; --",
      "x\"); DELETE FROM settings; --",
      "%",
      "_",
      "a%b_c",
      "?1",
      ":key",
      "@x",
      "$y",
      "",
      " spaced ",
      "new\nline\ttab",
      "Уровень 1_maxScore",
      "змея 🐍",
      "\xff\xfe not UTF-8",
  };
  SettingsStore& s = Open();
  for (size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(s.SetInt(keys[i], static_cast<int32_t>(i))) << keys[i];
  Open();
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_TRUE(store->HasKey(keys[i])) << keys[i];
    EXPECT_EQ(store->GetInt(keys[i], -1), static_cast<int32_t>(i)) << keys[i];
  }
  std::set<std::string> listed;
  for (auto& e : store->Keys()) listed.insert(e.key);
  EXPECT_EQ(listed, std::set<std::string>(keys.begin(), keys.end()));

  // A pattern character matches only itself.
  EXPECT_TRUE(store->DeleteKey("%"));
  // Exactly one entry fewer. Taken as a LIKE pattern, the percent sign would have matched every
  // key.
  EXPECT_EQ(store->Keys().size(), keys.size() - 1);
  EXPECT_EQ(Count(LogLevel::Error), 0);

  // A NUL inside a key is refused rather than cut short onto another key.
  EXPECT_FALSE(store->SetInt(std::string("it's\0x", 6), 99));
  EXPECT_EQ(store->GetInt("it's", -1), 0);
  EXPECT_EQ(Count(LogLevel::Error, "NUL"), 1);
}

// --- damaged files ----------------------------------------------------------------------------

// A healthy store file of a few pages, for the cases that damage a real one.
std::string RealStoreFile(const std::filesystem::path& scratch) {
  std::filesystem::create_directories(scratch);
  {
    SettingsStore s(scratch);
    // 400 values of 40 bytes make 16000 bytes before keys and page overhead, enough to fill
    // several pages.
    for (int i = 0; i < 400; ++i) s.SetString("key " + std::to_string(i), std::string(40, 'v'));
  }
  // Read after the inner scope has closed the store, so the file is complete.
  return ReadFile(scratch / "settings.db");
}

TEST_F(SettingsStoreTest, ADamagedFileIsMovedAsideAndAFreshStoreIsUsed) {
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string noise(8192, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  const std::string real = RealStoreFile(folder() / "scratch");
  // Over 16384 bytes, so page 2, at offsets 4096 to 8191, exists and the file cut in half still
  // reaches past page 1.
  ASSERT_GT(real.size(), 4 * 4096u);
  std::string scribbled = real;
  // Page 1 with the file's header stays whole, so a look at the header alone would miss this
  // damage.
  for (size_t i = 4096; i < 4096 + 800; ++i)  // page 2 from its header on
    scribbled[i] = static_cast<char>(rng());

  const struct {
    const char* what;
    std::string bytes;
    bool damaged;
  } cases[] = {
      {"random bytes", noise, true},
      {"a text file", "this is not a database\n", true},
      {"an SQLite header on noise", std::string("SQLite format 3\0", 16) + noise, true},
      {"truncated to half", real.substr(0, real.size() / 2), true},
      {"truncated inside the header", real.substr(0, 60), true},
      {"a page scribbled on", scribbled, true},
      {"empty (SQLite treats it as a new database)", std::string(), false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The last row's store has to let go of the file before it is overwritten, and the files moved
    // aside have to go so that the counts below start from zero.
    Close();
    for (auto& f : DamagedFiles()) std::filesystem::remove(f);
    lines.clear();
    WriteFile(dbPath(), c.bytes);

    SettingsStore& s = Open();
    // A damaged file must not push the store into memory: the replacement is on disk and saves.
    EXPECT_TRUE(s.persistent());
    EXPECT_TRUE(s.Keys().empty());
    auto aside = DamagedFiles();
    if (c.damaged) {
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_EQ(ReadFile(aside[0]), c.bytes);  // kept as found, for a look later
      EXPECT_EQ(Count(LogLevel::Error, "damaged"), 1);
      // The error has to name the file under its new path, so that the player's old data can be
      // found.
      EXPECT_EQ(Count(LogLevel::Error, aside[0].string()), 1);
    } else {
      EXPECT_TRUE(aside.empty());
      EXPECT_EQ(Count(LogLevel::Error), 0);
    }
    // The fresh store is a real one: it keeps what it is given.
    ASSERT_TRUE(s.SetInt("games_played", 3));
    Open();
    EXPECT_EQ(store->GetInt("games_played", 0), 3);
    // Still one file and one error after the reopen, so the replacement is not itself taken for
    // damaged.
    EXPECT_EQ(DamagedFiles().size(), c.damaged ? 1u : 0u);
    EXPECT_EQ(Count(LogLevel::Error), c.damaged ? 1 : 0);
  }
}

// Runs SQL on a database file with SQLite itself, as another program might have left it.
void RunSql(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  // The message is copied before SQLite frees it, and the connection is closed before the last
  // ASSERT, which returns at once on failure.
  std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// Files that read like a store but refuse or change its writes: each would lose the run's
// progress, so each is damaged.
TEST_F(SettingsStoreTest, AFileThatRefusesTheStoresWritesIsMovedAsideLikeADamagedOne) {
  // The table as the store accepts it. It ends in a semicolon so that a trigger or an INSERT can
  // be appended.
  const char* kTable = "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";
  // One trial insert would not find all of these. The CHECK on the value lets 3 through but not
  // -1.5, the CHECK on the type takes integers only, the TEXT column accepts 3 but hands back '3',
  // and the undo trigger leaves a first insert alone and empties the table on an update.
  const struct {
    const char* what;
    std::string sql;
  } cases[] = {
      {"another schema", "CREATE TABLE settings (name TEXT, data BLOB);"},
      {"a column of its own that must be filled",
       "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value, owner TEXT NOT NULL);"},
      {"a CHECK on the value", "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value CHECK (value >= 0));"},
      {"a CHECK on the type", "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value CHECK (typeof(value) = 'integer'));"},
      {"a text column that turns numbers into text", "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value TEXT);"},
      {"a trigger that refuses writes",
       std::string(kTable) + "CREATE TRIGGER frozen BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'frozen'); END;"},
      {"a trigger that undoes writes",
       std::string(kTable) + "CREATE TRIGGER undo AFTER UPDATE ON settings BEGIN DELETE FROM settings; END;"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Close();
    for (auto& f : DamagedFiles()) std::filesystem::remove(f);
    // RunSql must start from no file at all, or its CREATE TABLE would meet the table of the
    // previous row.
    std::filesystem::remove(dbPath());
    lines.clear();
    RunSql(dbPath(), c.sql);

    SettingsStore& s = Open();
    EXPECT_TRUE(s.persistent());
    ASSERT_EQ(DamagedFiles().size(), 1u);
    EXPECT_EQ(Count(LogLevel::Error, "damaged"), 1);
    // The fresh store keeps every kind of value, across a reopen.
    ASSERT_TRUE(s.SetInt("games_played", 3));
    // The first write of a key inserts its row and the second changes it, so both paths are
    // covered; -1.5 below does the same with a negative number.
    ASSERT_TRUE(s.SetInt("games_played", 4));
    ASSERT_TRUE(s.SetFloat("playerMoney", 2.5f));
    ASSERT_TRUE(s.SetFloat("playerMoney", -1.5f));
    ASSERT_TRUE(s.SetString("name", "x"));
    Open();
    EXPECT_EQ(store->GetInt("games_played", 0), 4);
    EXPECT_EQ(store->GetFloat("playerMoney", 0), -1.5f);
    EXPECT_EQ(store->GetString("name"), "x");
    EXPECT_EQ(DamagedFiles().size(), 1u);
    EXPECT_EQ(Count(LogLevel::Error), 1);
  }
  // The store's own table, with a row, is no such file; the check leaves nothing behind.
  Close();
  std::filesystem::remove(dbPath());
  RunSql(dbPath(), std::string(kTable) + "INSERT INTO settings VALUES ('games_played', 9);");
  lines.clear();
  Open();
  EXPECT_EQ(store->GetInt("games_played", 0), 9);
  EXPECT_EQ(store->Keys().size(), 1u);
  EXPECT_EQ(Count(LogLevel::Error), 0);
}

// What a child process found, as text: empty when everything held.
std::string InChild(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::string found = body();
    ssize_t n = write(fds[1], found.data(), found.size());
    // Ends the child without returning to the test runner. The code is 0 only if the whole text
    // went into the pipe.
    _exit(n == static_cast<ssize_t>(found.size()) ? 0 : 1);
  }
  // Closing this end lets the loop below see end of file. Reading comes before waitpid, because a
  // child with more text than the pipe holds would block in write and never exit.
  close(fds[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child that crashes in body sends no text, which would look like success, so its status is
  // added to keep the result from being empty.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += " (child status " + std::to_string(status) + ")";
  return out;
}

// In the child: the saved progress reads back, one warning says nothing will be saved, and the
// run's writes work in memory.
std::string ReadsTheSavedProgress(const std::filesystem::path& folder) {
  // Findings are gathered as text because a gtest failure recorded in the child would stay in its
  // copy of the runner and never reach the parent.
  std::vector<LogLine> seen;
  Log::SetQuiet(true);
  // Listening starts before the store is built, so lines logged while it opens are counted.
  Log::AddSink([&](const LogLine& l) { seen.push_back(l); });
  SettingsStore s(folder);
  std::string out;
  if (s.GetInt("current_scene_index", 0) != 4) out += "level index lost; ";
  if (s.GetFloat("playerMoney", 0) != 150.5f) out += "coins lost; ";
  if (s.GetString("name") != "Змей") out += "text lost; ";
  if (s.persistent()) out += "claims to save; ";
  int warnings = 0;
  for (auto& l : seen) {
    // Only a warning with this phrase counts. Another warning, or an error, falls to the branch
    // below and is reported as unexpected.
    if (l.level == LogLevel::Warning && l.text.find("nothing will be saved") != std::string::npos) ++warnings;
    else if (l.level != LogLevel::Info) out += "unexpected line: " + l.text + "; ";
  }
  if (warnings != 1) out += "warnings about saving: " + std::to_string(warnings) + "; ";
  if (!s.SetInt("current_scene_index", 5) || s.GetInt("current_scene_index", 0) != 5) out += "no writes for the run; ";
  return out;
}

TEST_F(SettingsStoreTest, AGoodFileThatCannotBeWrittenIsReadAndNothingIsSaved) {
  // The store lives only inside the lambda, so the file is closed and complete when its bytes are
  // read below.
  auto fill = [&] {
    SettingsStore s(folder());
    s.SetInt("current_scene_index", 4);
    s.SetFloat("playerMoney", 150.5f);
    s.SetString("name", "Змей");
  };
  fill();
  const std::string saved = ReadFile(dbPath());

  // A folder the player may not write (root writes anywhere, so the child gives that up).
  std::filesystem::permissions(folder(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                             std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  // The bits for others let a child that no longer owns the file read it, and the folder's execute
  // bit lets it reach the file by name.
  std::filesystem::permissions(dbPath(), std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
  std::string found = InChild([&] {
    if (getuid() == 0) {
      passwd* nobody = getpwnam("nobody");
      // The group is changed first, since after setuid the process has no right left to change it.
      if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) return std::string("cannot drop root");
    }
    return ReadsTheSavedProgress(folder());
  });
  // Write access comes back before the next case, which would otherwise test the folder's
  // permissions again instead of the size limit, and so that the temporary folder can be removed.
  std::filesystem::permissions(folder(), std::filesystem::perms::owner_all);
  std::filesystem::permissions(dbPath(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(found, "") << "read-only folder";
  EXPECT_EQ(ReadFile(dbPath()), saved);

  // A full disk: no file may grow by a byte.
  found = InChild([&] {
    // By default SIGXFSZ kills a process that writes past its limit. Ignored, it lets the write
    // fail with an error the store can handle.
    signal(SIGXFSZ, SIG_IGN);
    // The limit covers regular files but not pipes, so the child can still report what it found,
    // and it ends with the child.
    rlimit none{0, 0};
    if (setrlimit(RLIMIT_FSIZE, &none) != 0) return std::string("cannot limit file sizes");
    return ReadsTheSavedProgress(folder());
  });
  EXPECT_EQ(found, "") << "full disk";
  EXPECT_EQ(ReadFile(dbPath()), saved);
  EXPECT_TRUE(DamagedFiles().empty());

  // Writable again, the file is the store again, untouched by either run.
  Open();
  EXPECT_TRUE(store->persistent());
  EXPECT_EQ(store->GetInt("current_scene_index", 0), 4);
  // The children logged into their own copies of lines, so this counts only what the parent's
  // stores said.
  EXPECT_EQ(Count(LogLevel::Error) + Count(LogLevel::Warning), 0);
}

TEST_F(SettingsStoreTest, AFolderThatCannotHoldAFileGivesAStoreInMemory) {
  const struct {
    const char* what;
    std::filesystem::path folder;
    std::string logged;
  } cases[] = {
      {"a missing folder", folder() / "no" / "such" / "folder", (folder() / "no" / "such" / "folder").string()},
      {"no folder at all", {}, "no save folder"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    lines.clear();
    // A local store, since Open works only on the fixture's own folder.
    SettingsStore s(c.folder);
    EXPECT_FALSE(s.persistent());
    // The error must name the missing path, or say that there was no folder to use.
    EXPECT_EQ(Count(LogLevel::Error, c.logged), 1);
    EXPECT_TRUE(s.SetInt("games_played", 2));
    EXPECT_EQ(s.GetInt("games_played", 0), 2);
  }
  // The store does not create missing folders; the caller must have made the folder beforehand.
  EXPECT_FALSE(std::filesystem::exists(cases[0].folder));
  EXPECT_FALSE(std::filesystem::exists("settings.db"));  // nothing lands in the working folder
}

// --- the game's store -------------------------------------------------------------------------

TEST_F(SettingsStoreTest, CurrentIsTheNewestOpenStore) {
  // The current store is shared by the whole process, so a store left open by an earlier test
  // would fail here.
  ASSERT_FALSE(SettingsStore::HasCurrent());
  auto second = folder() / "second";
  std::filesystem::create_directories(second);
  {
    SettingsStore a(folder());
    EXPECT_EQ(&SettingsStore::Current(), &a);
    {
      SettingsStore b(second);
      EXPECT_EQ(&SettingsStore::Current(), &b);
      // The same key gets 2 here and 1 in the outer store, so a write sent to the wrong store
      // shows when both files are read back.
      SettingsStore::Current().SetInt("where", 2);
    }
    EXPECT_EQ(&SettingsStore::Current(), &a);
    SettingsStore::Current().SetInt("where", 1);
  }
  EXPECT_FALSE(SettingsStore::HasCurrent());
  // Each temporary store opens, reads and closes within its own statement, so none is current when
  // the fallback is asked for below.
  EXPECT_EQ(SettingsStore(folder()).GetInt("where", 0), 1);
  EXPECT_EQ(SettingsStore(second).GetInt("where", 0), 2);

  // With none open the game still gets a working store, and an error says nothing is saved.
  SettingsStore& fallback = SettingsStore::Current();
  EXPECT_FALSE(fallback.persistent());
  EXPECT_TRUE(fallback.SetInt("where", 3));
  // Current returns the same fallback on a second call, so the 3 is still there.
  EXPECT_EQ(SettingsStore::Current().GetInt("where", 0), 3);
  // One error for two calls of Current: it is logged when the fallback is first needed, not each
  // time.
  EXPECT_EQ(Count(LogLevel::Error, "none was opened"), 1);
}

}  // namespace
