/*
 * Turns a recorded game into bytes and back, and moves those bytes to and from disk. Encode
 * appends the fields through Writer and closes with a checksum; Decode walks the same fields in
 * the same order through Reader, testing counts and ranges as it goes and throwing Error with a
 * byte offset at the first thing it refuses. The format has no field tags, so the two must change
 * together. Load checks the file's kind and size before handing its bytes to Decode, while Save
 * writes Encode's bytes to a side file and renames it into place.
 */
#include "app/ReplayFile.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/PrintableText.h"
#include "engine/input/GamepadButton.h"
#include "engine/input/KeyCode.h"

namespace {
constexpr char kMagic[8] = {'S', 'E', 'R', 'P', 'R', 'E', 'P', 'L'};

// Each byte is XORed in before the multiply, and the product wraps modulo 2^32 by unsigned
// arithmetic. No bytes at all give the starting value 2166136261.
uint32_t Fnv1a(const char* data, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<uint8_t>(data[i])) * 16777619u;
  return h;
}

class Writer {
 public:
  std::string out;
  template <class T>
  void Raw(T v) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));  // the formats' machines are little-endian, as this one
    out.append(reinterpret_cast<const char*>(b), sizeof(T));
  }
  void Str(const std::string& s) {
    // Text is cut to kMaxText bytes because Reader::Str refuses more: a 1500-byte name is stored
    // as length 1024 and its first 1024 bytes.
    const size_t n = std::min<size_t>(s.size(), ReplayFile::kMaxText);
    Raw(static_cast<uint16_t>(n));
    out.append(s, 0, n);
  }
};

// Reads forward through bytes it does not own: the byte string and the name are held by reference
// and must outlive the reader. pos_ never passes end_, so the unsigned `end_ - pos_` in the size
// tests cannot wrap.
class Reader {
 public:
  Reader(const std::string& bytes, size_t end, const std::string& name) : b_(bytes), end_(end), name_(name) {}
  [[noreturn]] void Fail(const std::string& why) const { FailAt(pos_, why); }
  // The name is escaped here, so callers pass it raw. `at` lets a caller blame the start of a
  // field it has already read past; Fail blames the current position.
  [[noreturn]] void FailAt(size_t at, const std::string& why) const {
    throw ReplayFile::Error(PrintableText::Of(name_) + ": byte " + std::to_string(at) + ": " + why);
  }
  template <class T>
  T Raw(const char* what) {
    if (end_ - pos_ < sizeof(T)) Fail(std::string("the file ends inside ") + what + " (truncated)");
    T v;
    std::memcpy(&v, b_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;
  }
  // Checks the count before the caller sizes a vector by it, and reports the count's own offset,
  // not the one after it.
  uint32_t Count(const char* what, uint32_t max) {
    const size_t at = pos_;
    uint32_t n = Raw<uint32_t>(what);
    if (n > max) FailAt(at, std::string(what) + " " + std::to_string(n) + " is over the limit of " + std::to_string(max));
    return n;
  }
  std::string Str(const char* what) {
    const size_t at = pos_;
    uint16_t n = Raw<uint16_t>(what);
    if (n > ReplayFile::kMaxText) FailAt(at, std::string(what) + " is " + std::to_string(n) + " bytes, over the limit");
    if (end_ - pos_ < n) Fail(std::string("the file ends inside ") + what + " (truncated)");
    std::string s = b_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  // NaN and infinity are stopped here, which the range tests on the result depend on: a comparison
  // with NaN is false, so it would pass `f.dt < 0 || f.dt > 10`.
  float Finite(const char* what) {
    const size_t at = pos_;
    float f = Raw<float>(what);
    if (!std::isfinite(f)) FailAt(at, std::string(what) + " is not a finite number");
    return f;
  }
  size_t pos() const { return pos_; }

 private:
  const std::string& b_;
  size_t end_;
  const std::string& name_;
  size_t pos_ = 0;
};
}  // namespace

const char* ReplayFile::BuildVersion() { return SERPENT_VERSION; }

// The order of these writes is the file format. Decode finds a field only by having read
// everything before it, so a field added, moved or resized here needs the same change there.
std::string ReplayFile::Encode() const {
  Writer w;
  w.out.append(kMagic, sizeof kMagic);
  w.Raw(kFormatVersion);
  w.Str(buildVersion);
  w.Raw(static_cast<uint8_t>(start));
  w.Raw(static_cast<uint8_t>(autopilot ? 1 : 0));
  w.Raw(levelIndex);
  w.Str(levelName);
  w.Raw(challengeSeed);
  w.Str(challengeTrack);
  for (uint32_t r : random) w.Raw(r);
  w.Raw(gameTime), w.Raw(realTime), w.Raw(fixedTime);
  w.Raw(static_cast<uint32_t>(store.size()));
  for (const StoreValue& v : store) {
    w.Str(v.key);
    w.Raw(v.type);
    // Only the member that the type selects is written, so an entry's size depends on its type
    // byte and a reader must know the type to find the next entry.
    if (v.type == 0) w.Raw(v.i);
    else if (v.type == 1) w.Raw(v.f);
    else w.Str(v.s);
  }
  w.Raw(static_cast<uint32_t>(frames.size()));
  for (const Frame& f : frames) {
    w.Raw(f.dt);
    w.Raw(static_cast<uint8_t>(f.focused ? 1 : 0));
    w.Raw(static_cast<uint16_t>(f.events.size()));
    for (const Event& e : f.events) {
      w.Raw(static_cast<uint8_t>(e.kind));
      switch (e.kind) {
        case Event::Kind::PointerDown:
        case Event::Kind::PointerMove:
        case Event::Kind::PointerUp: w.Raw(e.pointerId), w.Raw(e.x), w.Raw(e.y); break;
        // Keys and pad buttons share this form, a 16-bit code; the kind byte before it tells which
        // table the code belongs to.
        default: w.Raw(e.code); break;
      }
    }
  }
  w.Raw(static_cast<uint8_t>(outcome.present ? 1 : 0));
  w.Str(outcome.result);
  w.Raw(outcome.segments), w.Raw(outcome.coins);
  w.Raw(static_cast<uint32_t>(outcome.pose.size()));
  for (float f : outcome.pose) w.Raw(f);
  // The hash is computed before Raw appends it, so it covers everything from the magic to the last
  // pose float but not itself.
  w.Raw(Fnv1a(w.out.data(), w.out.size()));
  return w.out;
}

// Uses two readers: `head` sees the whole file, so that a foreign format or build is named before
// anything else is judged, and `in` stops four bytes short, so that no body field can be read out
// of the checksum.
ReplayFile ReplayFile::Decode(const std::string& bytes, const std::string& name) {
  ReplayFile r;
  Reader head(bytes, bytes.size(), name);
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    head.FailAt(0, "not a serpent replay (no \"SERPREPL\" at the start)");
  // Steps over the magic already compared above, which puts the format version at byte 8 and the
  // build version at byte 12 in error messages.
  for (size_t i = 0; i < sizeof kMagic; ++i) head.Raw<char>("the magic");
  const size_t versionAt = head.pos();
  const uint32_t format = head.Raw<uint32_t>("the format version");
  if (format != kFormatVersion)
    head.FailAt(versionAt, "replay format version " + std::to_string(format) + ", this build reads version " +
                               std::to_string(kFormatVersion));
  const size_t buildAt = head.pos();
  r.buildVersion = head.Str("the build version");
  // A build's physics need not match another's step for step: its replays are not played.
  if (r.buildVersion != SERPENT_VERSION)
    head.FailAt(buildAt, "recorded by serpent " + PrintableText::Of(r.buildVersion) + ", this is serpent " +
                             SERPENT_VERSION + "; replays play only on the build that made them");
  // Ensures bodyEnd is not before the end of the header, so the skip that brings `in` level with
  // `head` stays within its range.
  if (bytes.size() < head.pos() + 4) head.Fail("the file ends before its checksum (truncated)");
  const size_t bodyEnd = bytes.size() - 4;
  uint32_t stored;
  std::memcpy(&stored, bytes.data() + bodyEnd, 4);
  Reader in(bytes, bodyEnd, name);
  // Starting from byte 0 and skipping the header keeps the offsets `in` reports equal to offsets
  // in the file.
  for (size_t i = 0; i < head.pos(); ++i) in.Raw<char>("the header");
  // The checksum is tested last: a cut or oversized file says where it went wrong first.
  const size_t startAt = in.pos();
  const uint8_t start = in.Raw<uint8_t>("the start kind");
  // Tested as a plain number before the cast, so r.start only takes a value that Start names.
  if (start > 1) in.FailAt(startAt, "unknown start kind " + std::to_string(start));
  r.start = static_cast<Start>(start);
  const size_t sourcesAt = in.pos();
  const uint8_t sources = in.Raw<uint8_t>("the input sources");
  if (sources > 1) in.FailAt(sourcesAt, "unknown input sources " + std::to_string(sources));
  r.autopilot = sources == 1;
  const size_t levelAt = in.pos();
  r.levelIndex = in.Raw<int32_t>("the level index");
  if (r.levelIndex < 0 || r.levelIndex > kMaxLevelIndex)
    in.FailAt(levelAt, "level index " + std::to_string(r.levelIndex) + " is out of range");
  r.levelName = in.Str("the level name");
  const size_t seedAt = in.pos();
  r.challengeSeed = in.Raw<int32_t>("the challenge seed");
  if (r.challengeSeed < 0)
    in.FailAt(seedAt, "challenge seed " + std::to_string(r.challengeSeed) + " is not a positive number");
  const size_t trackAt = in.pos();
  r.challengeTrack = in.Str("the challenge track");
  // Seed and track come together or not at all, and the error points at the odd one: seed 7 with
  // an empty track is blamed on the track's offset, a track with seed 0 on the seed's.
  if (r.challengeSeed > 0 && r.challengeTrack.empty())
    in.FailAt(trackAt, "the replay of challenge " + std::to_string(r.challengeSeed) + " names no challenge track");
  if (r.challengeSeed == 0 && !r.challengeTrack.empty())
    in.FailAt(seedAt, "a challenge track is named without a challenge seed");
  for (uint32_t& v : r.random) v = in.Raw<uint32_t>("the random state");
  r.gameTime = in.Raw<double>("the start clocks");
  r.realTime = in.Raw<double>("the start clocks");
  r.fixedTime = in.Raw<double>("the start clocks");
  if (!std::isfinite(r.gameTime) || !std::isfinite(r.realTime) || !std::isfinite(r.fixedTime) || r.gameTime < 0 ||
      r.realTime < 0 || r.fixedTime < 0)
    in.Fail("the start clocks are not finite times");
  const uint32_t entries = in.Count("the store entry count", kMaxStoreEntries);
  r.store.resize(entries);
  for (StoreValue& v : r.store) {
    v.key = in.Str("a store key");
    if (v.key.empty() || v.key.find('\0') != std::string::npos) in.Fail("a store key is empty or holds a NUL byte");
    const size_t typeAt = in.pos();
    v.type = in.Raw<uint8_t>("a store value type");
    if (v.type == 0) v.i = in.Raw<int32_t>("a store value");
    else if (v.type == 1) v.f = in.Finite("a store value");
    else if (v.type == 2) v.s = in.Str("a store value");
    else in.FailAt(typeAt, "unknown store value type " + std::to_string(v.type));
  }
  // The 7 bytes are 4 of time step, 1 of flags and 2 of event count, the size of a frame with no
  // events. A claim of 1000 frames therefore needs at least 7000 bytes left before the checksum.
  const uint32_t frames = in.Count("the frame count", kMaxFrames);
  // Each frame takes at least 7 bytes: a count past what the file holds is refused before the
  // vector is sized by it.
  if (static_cast<uint64_t>(frames) * 7 > bodyEnd - in.pos())
    in.Fail(std::to_string(frames) + " frames cannot fit in the rest of the file (truncated)");
  r.frames.resize(frames);
  for (Frame& f : r.frames) {
    const size_t dtAt = in.pos();
    f.dt = in.Finite("a frame's time step");
    // Both ends are allowed: a step of 0 and one of exactly 10 s pass.
    if (f.dt < 0 || f.dt > 10) in.FailAt(dtAt, "a frame's time step of " + std::to_string(f.dt) + " s is out of range");
    // Only the lowest bit counts; the other seven are ignored.
    f.focused = (in.Raw<uint8_t>("a frame's flags") & 1) != 0;
    const size_t countAt = in.pos();
    const uint16_t n = in.Raw<uint16_t>("a frame's event count");
    if (n > kMaxEventsPerFrame)
      in.FailAt(countAt, "a frame's event count " + std::to_string(n) + " is over the limit of " +
                             std::to_string(kMaxEventsPerFrame));
    f.events.resize(n);
    for (Event& e : f.events) {
      const size_t kindAt = in.pos();
      const uint8_t kind = in.Raw<uint8_t>("an event");
      // Kind::Count is the first number that is not an event, so with the present seven kinds 0 to
      // 6 pass and 7 is refused. Testing before the cast keeps the switch below to real kinds.
      if (kind >= static_cast<uint8_t>(Event::Kind::Count)) in.FailAt(kindAt, "unknown event kind " + std::to_string(kind));
      e.kind = static_cast<Event::Kind>(kind);
      switch (e.kind) {
        case Event::Kind::PointerDown:
        case Event::Kind::PointerMove:
        case Event::Kind::PointerUp:
          e.pointerId = in.Raw<int32_t>("a pointer event");
          if (e.pointerId < 0 || e.pointerId > 64) in.Fail("pointer id " + std::to_string(e.pointerId) + " is out of range");
          e.x = in.Finite("a pointer event");
          e.y = in.Finite("a pointer event");
          break;
        default: {
          const size_t codeAt = in.pos();
          e.code = in.Raw<uint16_t>("a key or button event");
          const bool key = e.kind == Event::Kind::KeyDown || e.kind == Event::Kind::KeyUp;
          // The two tables have their own sizes, so the kind must be known before the code can be
          // judged.
          const int count = key ? static_cast<int>(engine::KeyCode::Count) : static_cast<int>(engine::GamepadButton::Count);
          if (e.code >= count) in.FailAt(codeAt, std::string("unknown ") + (key ? "key" : "button") + " code " + std::to_string(e.code));
          break;
        }
      }
    }
  }
  // The remaining outcome fields are read even when this is 0, because Encode writes them either
  // way.
  r.outcome.present = in.Raw<uint8_t>("the outcome") != 0;
  r.outcome.result = in.Str("the outcome");
  r.outcome.segments = in.Raw<int32_t>("the outcome");
  r.outcome.coins = in.Raw<int32_t>("the outcome");
  const uint32_t pose = in.Count("the pose size", kMaxPoseFloats);
  r.outcome.pose.resize(pose);
  // Read with Raw, not Finite: the pose comes back with the bits that were stored, whatever they
  // are.
  for (float& f : r.outcome.pose) f = in.Raw<float>("the pose");
  // A body shorter than bodyEnd means extra bytes. `in` cannot run past bodyEnd, so the difference
  // is never negative.
  if (in.pos() != bodyEnd) in.Fail(std::to_string(bodyEnd - in.pos()) + " bytes follow the outcome where the checksum should be");
  if (Fnv1a(bytes.data(), bodyEnd) != stored) in.FailAt(bodyEnd, "the checksum does not match: the file is damaged");
  return r;
}

// Every failure leaves as an Error. The filesystem calls take `ec` so that they report through it
// instead of throwing their own exception type.
ReplayFile ReplayFile::Load(const std::string& path) {
  const std::string shown = PrintableText::Of(path);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw Error(shown + ": no such replay file (or not a file)");
  const auto size = std::filesystem::file_size(path, ec);
  // Far over what the frame limit allows: not read into memory at all.
  constexpr uintmax_t kMaxBytes = 256u << 20;
  if (ec || size > kMaxBytes) throw Error(shown + ": byte 0: the file is larger than any replay can be");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(shown + ": cannot open the replay file");
  std::stringstream ss;
  // An empty file leaves the string empty, and Decode then refuses it at byte 0 for lacking the
  // magic.
  ss << in.rdbuf();
  if (in.bad()) throw Error(shown + ": cannot read the replay file");
  // Passes the raw path, since FailAt escapes it; passing `shown` would double its backslashes
  // twice.
  return Decode(ss.str(), path);
}

bool ReplayFile::Save(const std::string& path, std::string& why) const {
  // Sits beside the target, so the rename stays in one folder. ReplayFolder::Parse does not accept
  // the longer name, so a leftover is neither listed nor pruned.
  const std::string tmp = path + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    const std::string bytes = Encode();
    // The flush is part of the test because a write may only fill the stream's buffer, and a full
    // disk can show up first when that is emptied.
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
      why = "cannot write " + PrintableText::Of(path);
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  // Runs after the block above has closed the stream. An existing file at `path` is replaced, and
  // until then it keeps its old content.
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    // The message is taken before the remove below reuses `ec` and overwrites the reason.
    why = "cannot write " + PrintableText::Of(path) + " (" + ec.message() + ")";
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}
