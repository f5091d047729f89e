// SQLite behind the settings store. One table, settings(key, value), where the value column
// has no declared type so SQLite keeps each value's own storage class: INTEGER for ints, REAL
// for floats (a double holds every float exactly), TEXT for strings. The type of a key is the
// type of its last write. Keys reach SQL only as bound parameters.
#include "engine/platform/SettingsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <set>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/WallClock.h"

namespace engine {

namespace {

constexpr const char* kFileName = "settings.db";
// The one table, after its name. The value column has no declared type, so each value keeps
// its own storage class.
constexpr const char* kTableBody = " (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

std::vector<SettingsStore*>& OpenStores() {
  static std::vector<SettingsStore*> stores;
  return stores;
}

std::unique_ptr<SettingsStore>& Fallback() {
  static std::unique_ptr<SettingsStore> store;
  return store;
}

std::string Quoted(const std::string& key) { return "\"" + key + "\""; }

std::string FloatText(float v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest text that reads back the same
  return std::string(buf, r.ptr);
}

int32_t ClampToInt(double v) {
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::llround(v));
}

int32_t ClampToInt(sqlite3_int64 v) {
  return static_cast<int32_t>(std::clamp<sqlite3_int64>(v, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
}

// Why opening failed decides what to do: a damaged file is moved aside, a file we merely cannot
// use (no permission, disk full, locked) is left alone for the user to sort out.
enum class OpenStatus { Ok, Damaged, Unusable };

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

// Resets the statement however the step ended, so bound text is never held past the call.
struct ResetOnExit {
  sqlite3_stmt* stmt;
  ~ResetOnExit() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

std::string StampNow() { return WallClock::Now("%Y%m%d-%H%M%S", false); }

}  // namespace

struct SettingsStore::Impl {
  sqlite3* db = nullptr;
  Statement get, set, has, del, list;
  std::filesystem::path file;  // empty in memory
  std::set<std::string> warnedKeys;
  int transactionDepth = 0;
  bool transactionOpen = false;  // BEGIN succeeded for the outermost Transaction

  ~Impl() { Close(); }

  struct Value {
    SettingsStore::Type type;
    sqlite3_int64 i = 0;
    double f = 0;
    std::string s;
  };

  static std::optional<Value> ColumnValue(sqlite3_stmt* stmt, int col) {
    Value v;
    switch (sqlite3_column_type(stmt, col)) {
      case SQLITE_INTEGER:
        v.type = Type::Int;
        v.i = sqlite3_column_int64(stmt, col);
        return v;
      case SQLITE_FLOAT:
        v.type = Type::Float;
        v.f = sqlite3_column_double(stmt, col);
        return v;
      case SQLITE_TEXT:
      case SQLITE_BLOB: {  // a blob only gets here by hand editing; read its bytes as text
        v.type = Type::String;
        const void* p = sqlite3_column_blob(stmt, col);
        int n = sqlite3_column_bytes(stmt, col);
        if (p) v.s.assign(static_cast<const char*>(p), static_cast<size_t>(n));
        return v;
      }
      default:  // NULL: as good as absent
        return std::nullopt;
    }
  }

  struct Row {
    std::string key;
    Value value;
  };

  // Every row of the list statement; rc ends as SQLITE_DONE when all were read.
  std::vector<Row> ReadAll(int& rc) {
    std::vector<Row> out;
    ResetOnExit reset{list.stmt};
    while ((rc = sqlite3_step(list.stmt)) == SQLITE_ROW) {
      auto v = ColumnValue(list.stmt, 1);
      if (!v) continue;
      Row r;
      const char* k = reinterpret_cast<const char*>(sqlite3_column_text(list.stmt, 0));
      if (k) r.key.assign(k, static_cast<size_t>(sqlite3_column_bytes(list.stmt, 0)));
      r.value = std::move(*v);
      out.push_back(std::move(r));
    }
    return out;
  }

  void Close() {
    for (Statement* s : {&get, &set, &has, &del, &list}) {
      sqlite3_finalize(s->stmt);
      s->stmt = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  static OpenStatus Classify(int rc) {
    switch (rc & 0xff) {
      case SQLITE_NOTADB:
      case SQLITE_CORRUPT:
      case SQLITE_FORMAT:
      case SQLITE_ERROR:  // SQL that must work failed on this file's schema
        return OpenStatus::Damaged;
      default:
        return OpenStatus::Unusable;
    }
  }

  bool Exec(const char* sql, int& rc) {
    rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
  }

  bool Prepare(Statement& s, const char* sql, int& rc) {
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s.stmt, nullptr);
    return rc == SQLITE_OK;
  }

  // Opens `name` (a path or ":memory:") and checks it is a sound store. On failure leaves the
  // connection closed and the reason in `reason`.
  OpenStatus TryOpen(const std::string& name, bool inMemory, std::string& reason) {
    int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    OpenStatus status = OpenStatus::Ok;
    if (rc != SQLITE_OK) {
      status = OpenStatus::Unusable;
    } else {
      sqlite3_extended_result_codes(db, 1);
      // Another copy of the game on the same folder waits rather than failing at once.
      sqlite3_busy_timeout(db, 2000);
      // WAL: a commit is one append and one sync, and a kill mid-write leaves the last commit
      // intact. FULL: that sync happens on every commit, so the setter's return means on disk.
      bool ok = (inMemory || Exec("PRAGMA journal_mode=WAL", rc)) &&
                Exec("PRAGMA synchronous=FULL", rc) && IntegrityCheck(rc, reason) &&
                Exec((std::string("CREATE TABLE IF NOT EXISTS settings") + kTableBody).c_str(), rc) &&
                SchemaIsOurs(rc, reason) &&
                Prepare(get, "SELECT value FROM settings WHERE key = ?1", rc) &&
                Prepare(set,
                        "INSERT INTO settings(key, value) VALUES(?1, ?2)"
                        " ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                        rc) &&
                Prepare(has, "SELECT 1 FROM settings WHERE key = ?1", rc) &&
                Prepare(del, "DELETE FROM settings WHERE key = ?1", rc) &&
                Prepare(list, "SELECT key, value FROM settings ORDER BY key", rc);
      if (!ok) status = reason.empty() ? Classify(rc) : OpenStatus::Damaged;
    }
    if (status != OpenStatus::Ok) {
      if (reason.empty()) reason = Error();
      Close();
    }
    return status;
  }

  // Reads every page's structure; a truncated or scribbled-on file fails here, before any of
  // the game's reads could hand back half a store. The full check, not quick_check: only it
  // finds keys out of order, which a listing shows but a lookup by key never finds (the file
  // is a few pages, so the cost is nothing).
  bool IntegrityCheck(int& rc, std::string& reason) {
    Statement s;
    if (!Prepare(s, "PRAGMA integrity_check(1)", rc)) return false;
    rc = sqlite3_step(s.stmt);
    if (rc != SQLITE_ROW) return false;
    const char* result = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
    std::string text = result ? result : "";
    rc = SQLITE_OK;
    if (text == "ok") return true;
    reason = "integrity check: " + text;
    return false;
  }

  // A file whose table takes the store's reads but not all its writes (a CHECK or NOT NULL of
  // its own, a column type that turns one kind of value into another, a trigger, a unique
  // index) would lose the run's changes, so the table must be exactly the store's own, with
  // nothing attached to it. Spacing and letter case of the SQL do not count.
  bool SchemaIsOurs(int& rc, std::string& reason) {
    auto squeezed = [](std::string text) {
      std::string out;
      for (unsigned char c : text)
        if (!std::isspace(c)) out += static_cast<char>(std::tolower(c));
      return out;
    };
    static const std::string ours = squeezed(std::string("CREATE TABLE settings") + kTableBody);
    Statement s;
    if (!Prepare(s, "SELECT type, name, sql FROM sqlite_master WHERE tbl_name = 'settings' OR type = 'trigger'", rc))
      return false;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
      auto text = [&](int col) {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, col));
        return std::string(t ? t : "");
      };
      const std::string type = text(0), name = text(1), sql = text(2);
      if (type == "table" && name == "settings" && squeezed(sql) == ours) continue;
      reason = type == "table" ? "a settings table of another shape: " + sql : "a " + type + " of its own (" + name + ")";
      return false;
    }
    return rc == SQLITE_DONE;
  }

  // The rows of a sound file this run cannot write (a read-only folder, a full disk), read
  // without writing anything next to it. mode=ro needs the -shm beside a -wal left by a kill;
  // with neither there (a clean close) the file is complete on its own and is read as immutable.
  OpenStatus ReadSnapshot(const std::filesystem::path& path, std::vector<Row>& rows, std::string& reason) {
    OpenStatus status = OpenStatus::Unusable;
    for (const char* mode : {"?mode=ro", "?immutable=1"}) {
      Impl reader;
      std::string uri = "file:" + UriPath(path) + mode;
      int rc = sqlite3_open_v2(uri.c_str(), &reader.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
      std::string why;
      if (rc == SQLITE_OK && reader.IntegrityCheck(rc, why) &&
          reader.Prepare(reader.list, "SELECT key, value FROM settings ORDER BY key", rc)) {
        rows = reader.ReadAll(rc);
        if (rc == SQLITE_DONE) return OpenStatus::Ok;
      }
      status = why.empty() ? (reader.db ? Classify(rc) : OpenStatus::Unusable) : OpenStatus::Damaged;
      reason = why.empty() ? reader.Error() : why;
      if (status == OpenStatus::Damaged) break;
    }
    return status;
  }

  // A path as an SQLite URI path: percent-escapes what a URI gives meaning to.
  static std::string UriPath(const std::filesystem::path& path) {
    std::string out;
    for (unsigned char c : std::filesystem::absolute(path).string()) {
      if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%%%02X", c);
        out += buf;
      } else {
        out += static_cast<char>(c);
      }
    }
    return out;
  }

  // settings.db -> settings.db.damaged-<time>; its journal files travel with it (so the pair
  // can still be opened for a look), and a stale -wal never meets the fresh database.
  bool MoveAside(const std::filesystem::path& path, std::filesystem::path& aside, std::string& why) {
    std::string base = path.string() + ".damaged-" + StampNow();
    aside = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
    std::filesystem::rename(path, aside, ec);
    if (ec) {
      why = ec.message();
      return false;
    }
    for (const char* suffix : {"-wal", "-journal"}) {
      std::filesystem::path side = path.string() + suffix;
      if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, aside.string() + suffix, ec);
    }
    std::filesystem::remove(path.string() + "-shm", ec);
    return true;
  }

  void OpenFile(const std::filesystem::path& folder) {
    if (folder.empty()) {  // SaveFolder::Prepare found nowhere to save; never fall back to the cwd
      Log::Error("Settings store: no save folder; settings are kept in memory for this run");
      OpenMemory();
      return;
    }
    std::filesystem::path path = folder / kFileName;
    std::string reason;
    OpenStatus status = TryOpen(path.string(), false, reason);
    if (status == OpenStatus::Damaged) {
      std::filesystem::path aside;
      std::string why;
      if (MoveAside(path, aside, why)) {
        Log::Error("Settings store: " + path.string() + " is damaged (" + reason + "); moved it to " +
                   aside.string() + " and started a fresh store");
        reason.clear();
        status = TryOpen(path.string(), false, reason);
      } else {
        Log::Error("Settings store: " + path.string() + " is damaged (" + reason +
                   ") and cannot be moved aside (" + why + ")");
        status = OpenStatus::Unusable;
        reason = "damaged";
      }
    }
    if (status == OpenStatus::Ok) {
      file = path;
      return;
    }
    std::error_code ec;
    if (status == OpenStatus::Unusable && std::filesystem::is_regular_file(path, ec)) {
      std::vector<Row> rows;
      std::string why;
      if (ReadSnapshot(path, rows, why) == OpenStatus::Ok) {
        Log::Warning("Settings store: cannot write " + path.string() + " (" + reason +
                     "); the saved progress is read, but nothing will be saved this run");
        OpenMemory();
        for (const Row& r : rows) Put(r);
        return;
      }
      reason += "; reading it: " + why;
    }
    Log::Error("Settings store: cannot use " + path.string() + " (" + reason +
               "); settings are kept in memory for this run");
    OpenMemory();
  }

  // A row copied as it was stored: no value is narrowed on the way.
  void Put(const Row& r) {
    const Value& v = r.value;
    Write(r.key, [&](sqlite3_stmt* st) {
      switch (v.type) {
        case Type::Int: sqlite3_bind_int64(st, 2, v.i); break;
        case Type::Float: sqlite3_bind_double(st, 2, v.f); break;
        case Type::String: sqlite3_bind_text(st, 2, v.s.data(), static_cast<int>(v.s.size()), SQLITE_STATIC); break;
      }
    });
  }

  void OpenMemory() {
    std::string reason;
    if (TryOpen(":memory:", true, reason) != OpenStatus::Ok)
      Log::Error("Settings store: cannot open a store in memory either (" + reason + ")");
  }

  bool KeyUsable(const std::string& key) {
    // SQLite leaves text with a NUL inside undefined; such a key can only be a bug.
    if (key.find('\0') == std::string::npos) return true;
    if (warnedKeys.insert(key).second)
      Log::Error("Settings store: a key with a NUL byte in it is refused (" + Quoted(key.c_str()) + "...)");
    return false;
  }

  std::optional<Value> Read(const std::string& key) {
    if (!db || !KeyUsable(key)) return std::nullopt;
    ResetOnExit reset{get.stmt};
    sqlite3_bind_text(get.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(get.stmt);
    if (rc == SQLITE_ROW) return ColumnValue(get.stmt, 0);
    if (rc != SQLITE_DONE) Log::Error("Settings store: cannot read " + Quoted(key) + ": " + Error());
    return std::nullopt;
  }

  template <class Bind>
  bool Write(const std::string& key, Bind&& bindValue) {
    if (!db || !KeyUsable(key)) return false;
    ResetOnExit reset{set.stmt};
    sqlite3_bind_text(set.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    bindValue(set.stmt);
    int rc = sqlite3_step(set.stmt);
    if (rc == SQLITE_DONE) return true;
    Log::Error("Settings store: cannot write " + Quoted(key) + ": " + Error());
    return false;
  }

  void WarnNotANumber(const std::string& key) {
    if (warnedKeys.insert(key).second)
      Log::Warning("Settings store: " + Quoted(key) + " holds a string, not a number; using the default");
  }
};

std::string SettingsStore::Entry::ValueText() const {
  switch (type) {
    case Type::Int: return std::to_string(intValue);
    case Type::Float: return FloatText(floatValue);
    case Type::String: return stringValue;
  }
  return {};
}

const char* SettingsStore::TypeName(Type type) {
  switch (type) {
    case Type::Int: return "int";
    case Type::Float: return "float";
    case Type::String: return "string";
  }
  return "?";
}

SettingsStore::SettingsStore(const std::filesystem::path& folder) : impl_(std::make_unique<Impl>()) {
  impl_->OpenFile(folder);
  OpenStores().push_back(this);
}

SettingsStore::SettingsStore(InMemory) : impl_(std::make_unique<Impl>()) { impl_->OpenMemory(); }

std::unique_ptr<SettingsStore> SettingsStore::OpenInMemory() {
  std::unique_ptr<SettingsStore> store(new SettingsStore(InMemory{}));
  OpenStores().push_back(store.get());
  return store;
}

SettingsStore::~SettingsStore() {
  auto& open = OpenStores();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

SettingsStore& SettingsStore::Current() {
  auto& open = OpenStores();
  if (!open.empty()) return *open.back();
  auto& fallback = Fallback();
  if (!fallback) {
    Log::Error("Settings store: none was opened; settings are kept in memory for this run");
    fallback.reset(new SettingsStore(InMemory{}));
  }
  return *fallback;
}

bool SettingsStore::HasCurrent() { return !OpenStores().empty(); }

int32_t SettingsStore::GetInt(const std::string& key, int32_t defaultValue) {
  auto v = impl_->Read(key);
  if (!v) return defaultValue;
  switch (v->type) {
    case Type::Int: return ClampToInt(v->i);
    case Type::Float: return std::isnan(v->f) ? defaultValue : ClampToInt(v->f);
    case Type::String: impl_->WarnNotANumber(key); return defaultValue;
  }
  return defaultValue;
}

float SettingsStore::GetFloat(const std::string& key, float defaultValue) {
  auto v = impl_->Read(key);
  if (!v) return defaultValue;
  switch (v->type) {
    case Type::Int: return static_cast<float>(v->i);
    case Type::Float: return static_cast<float>(v->f);
    case Type::String: impl_->WarnNotANumber(key); return defaultValue;
  }
  return defaultValue;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& defaultValue) {
  auto v = impl_->Read(key);
  if (!v) return defaultValue;
  switch (v->type) {
    case Type::Int: return std::to_string(ClampToInt(v->i));
    case Type::Float: return FloatText(static_cast<float>(v->f));
    case Type::String: return v->s;
  }
  return defaultValue;
}

bool SettingsStore::SetInt(const std::string& key, int32_t value) {
  return impl_->Write(key, [&](sqlite3_stmt* s) { sqlite3_bind_int(s, 2, value); });
}

bool SettingsStore::SetFloat(const std::string& key, float value) {
  if (std::isnan(value)) {
    // SQLite would store NULL, and the key would read as absent: refuse instead.
    Log::Error("Settings store: refused to store NaN under " + Quoted(key));
    return false;
  }
  return impl_->Write(key, [&](sqlite3_stmt* s) { sqlite3_bind_double(s, 2, value); });
}

bool SettingsStore::SetString(const std::string& key, const std::string& value) {
  return impl_->Write(key, [&](sqlite3_stmt* s) {
    sqlite3_bind_text(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  });
}

bool SettingsStore::HasKey(const std::string& key) {
  Impl& m = *impl_;
  if (!m.db || !m.KeyUsable(key)) return false;
  ResetOnExit reset{m.has.stmt};
  sqlite3_bind_text(m.has.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  int rc = sqlite3_step(m.has.stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) Log::Error("Settings store: cannot read " + Quoted(key) + ": " + m.Error());
  return rc == SQLITE_ROW;
}

bool SettingsStore::DeleteKey(const std::string& key) {
  Impl& m = *impl_;
  if (!m.db || !m.KeyUsable(key)) return false;
  ResetOnExit reset{m.del.stmt};
  sqlite3_bind_text(m.del.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  int rc = sqlite3_step(m.del.stmt);
  if (rc != SQLITE_DONE) {
    Log::Error("Settings store: cannot delete " + Quoted(key) + ": " + m.Error());
    return false;
  }
  return sqlite3_changes(m.db) > 0;
}

std::vector<SettingsStore::Entry> SettingsStore::Keys() {
  std::vector<Entry> out;
  Impl& m = *impl_;
  if (!m.db) return out;
  int rc;
  for (Impl::Row& r : m.ReadAll(rc)) {
    Entry e;
    e.key = std::move(r.key);
    e.type = r.value.type;
    if (e.type == Type::Int) e.intValue = ClampToInt(r.value.i);
    if (e.type == Type::Float) e.floatValue = static_cast<float>(r.value.f);
    if (e.type == Type::String) e.stringValue = std::move(r.value.s);
    out.push_back(std::move(e));
  }
  if (rc != SQLITE_DONE) Log::Error("Settings store: cannot list the keys: " + m.Error());
  return out;
}

SettingsStore::Transaction::Transaction(SettingsStore& store) : store_(store) {
  Impl& m = *store_.impl_;
  if (!m.db || m.transactionDepth++ > 0) return;
  int rc;
  m.transactionOpen = m.Exec("BEGIN IMMEDIATE", rc);
  // Without it each write still commits on its own; only the all-or-nothing is lost.
  if (!m.transactionOpen) Log::Error("Settings store: cannot start a transaction: " + m.Error());
}

SettingsStore::Transaction::~Transaction() {
  Impl& m = *store_.impl_;
  if (!m.db || --m.transactionDepth > 0 || !m.transactionOpen) return;
  m.transactionOpen = false;
  int rc;
  if (m.Exec("COMMIT", rc)) return;
  Log::Error("Settings store: cannot commit the last writes: " + m.Error());
  // A failed COMMIT may leave the transaction open; the next write must not join it.
  if (!sqlite3_get_autocommit(m.db)) sqlite3_exec(m.db, "ROLLBACK", nullptr, nullptr, nullptr);
}

const std::filesystem::path& SettingsStore::filePath() const { return impl_->file; }
bool SettingsStore::persistent() const { return !impl_->file.empty(); }

}  // namespace engine
