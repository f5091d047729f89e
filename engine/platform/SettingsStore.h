// The settings store: the game's persistent key-value store of 32-bit integers, 32-bit floats
// and strings, kept in one SQLite database file, settings.db, in the save folder.
//
// Every setter commits before it returns (WAL journal, full sync), so a value written survives
// the process being killed right after, and a power cut too. The game never asks for a flush.
//
// Reads never fail: an absent key gives the caller's default. A key stored as another type is
// converted where that is sensible (int <-> float, a number read as a string gives its text);
// a string is never read as a number: the default comes back and a warning is logged once.
//
// Writes that belong together (a won level's index and its coins) go in one Transaction: they
// reach the disk together or not at all.
//
// A damaged database (not SQLite, truncated, corrupt pages, a foreign schema, a table that
// refuses the store's own writes through constraints or triggers) is moved aside as
// settings.db.damaged-<time>, an error line says so, and a fresh store is used. A sound file
// that cannot be written (a read-only folder, a full disk) is read once into memory: the saved
// progress shows, a warning says nothing will be saved, and the run goes on in memory. When no
// file can be used at all the store lives in memory for the run, with an error line.
//
// Access: SettingsStore::Current() is the newest store still open, which the app opens at start
// and tests open per test. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SettingsStore {
 public:
  enum class Type { Int, Float, String };

  struct Entry {
    std::string key;
    Type type = Type::Int;
    int32_t intValue = 0;      // Type::Int
    float floatValue = 0;      // Type::Float
    std::string stringValue;   // Type::String
    // The value as text: "12", "0.1", or the string itself.
    std::string ValueText() const;
  };

  // Opens (creating if needed) folder/settings.db. The folder must exist (SaveFolder::Prepare).
  // The new store becomes Current() until it is closed.
  explicit SettingsStore(const std::filesystem::path& folder);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // The newest open store. With none open, a store in memory (logged once as an error) so the
  // game goes on; nothing it holds outlives the process.
  static SettingsStore& Current();
  // A store that lives in memory only and is Current() until it is destroyed: a replay plays on
  // one, so the player's own file is never touched.
  static std::unique_ptr<SettingsStore> OpenInMemory();
  static bool HasCurrent();

  int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
  float GetFloat(const std::string& key, float defaultValue = 0);
  std::string GetString(const std::string& key, const std::string& defaultValue = {});

  // True once the value is committed (inside a Transaction: once it is part of it). False
  // (with an error line) if the disk refused it, or for a NaN, which has no place in the file;
  // the old value stays then.
  bool SetInt(const std::string& key, int32_t value);
  bool SetFloat(const std::string& key, float value);
  bool SetString(const std::string& key, const std::string& value);

  bool HasKey(const std::string& key);
  // True if the key was there.
  bool DeleteKey(const std::string& key);
  // Every key with its type and value, sorted by key (byte order).
  std::vector<Entry> Keys();

  // The database file; empty for a store in memory.
  const std::filesystem::path& filePath() const;
  bool persistent() const;

  static const char* TypeName(Type type);

  // Every write made while one is alive commits together when the outermost one ends; a kill
  // before that keeps none of them. Nested ones join the outer one. Reads inside see the writes.
  class Transaction {
   public:
    explicit Transaction(SettingsStore& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    SettingsStore& store_;
  };

 private:
  struct InMemory {};
  explicit SettingsStore(InMemory);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
