// Fuzz target for the replay reader (--replay FILE, and the replays kept in a save folder): a
// recording or a ReplayFile::Error "f.rpl: ..."; any other exception escapes and is a fault. A
// file that reads writes back as one that reads the same, and its recorded store values seed
// a store in memory that reads each of them back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "app/ReplayFile.h"
#include "app/ReplayPlayer.h"
#include "engine/platform/SettingsStore.h"
#include "tools/fuzz/FuzzInput.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::ScratchDir();  // the log is quiet
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ReplayFile file;
  try {
    file = ReplayFile::Decode(bytes, "f.rpl");
  } catch (const ReplayFile::Error& e) {
    Check(std::string(e.what()).rfind("f.rpl: ", 0) == 0);
    return 0;
  }
  for (const ReplayFile::Frame& f : file.frames) Check(std::isfinite(f.dt) && f.dt >= 0);

  const std::string again = file.Encode();
  ReplayFile back;
  try {
    back = ReplayFile::Decode(again, "again.rpl");
  } catch (const ReplayFile::Error&) {
    std::abort();  // what the game writes, it must read
  }
  Check(back.Encode() == again);
  Check(back.frames.size() == file.frames.size() && back.store.size() == file.store.size());

  // The last value a key is given is the one the store holds.
  std::map<std::string, const ReplayFile::StoreValue*> last;
  for (const ReplayFile::StoreValue& v : file.store) last[v.key] = &v;
  ReplayPlayer player(std::move(file), {1920, 1080});
  player.SeedStore();
  engine::SettingsStore& store = player.store();
  for (const auto& [key, v] : last) {
    Check(store.HasKey(key));
    if (v->type == 0) Check(store.GetInt(key, v->i ^ 1) == v->i);
    else if (v->type == 1) Check(store.GetFloat(key, NAN) == v->f);
    else Check(store.GetString(key, v->s + "\x01") == v->s);
  }
  return 0;
}
