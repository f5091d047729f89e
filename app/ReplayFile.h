// A recorded game: where it started (level, random state, the settings store's values), then
// every frame's time step and input, then what it ended with (result, coins, the snake's pose),
// so a playback can be checked against it. Little-endian binary:
//
//   "SERPREPL" (8 bytes)  u32 format version  str build version
//   u8 start (0: process start, 1: a level's scene load)  u8 sources (1: the autopilot played)
//   i32 level index  str level name
//   i32 challenge seed (0: a level)  str challenge track (the description that seed picked)
//   u32 x4 random state   f64 game time, real time, fixed time (the clocks at the start)
//   u32 store entries, each: str key  u8 type (0 int, 1 float, 2 string)  i32 | f32 | str
//   u32 frames, each: f32 time step  u8 flags (1: focused)  u16 events, each:
//       u8 kind  (keys, pad buttons: u16 code; pointers: i32 id, f32 x, f32 y reference pixels)
//   outcome: u8 present  str result  i32 segments  i32 coins  u32 pose floats, each f32
//   u32 FNV-1a of every byte before it
// A str is u16 length then bytes. Every count and length is bounded before anything is read or
// allocated; nothing in the file names a path.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class ReplayFile {
 public:
  static constexpr uint32_t kFormatVersion = 2;
  // Bounds a reader holds every file to.
  static constexpr uint32_t kMaxStoreEntries = 512, kMaxFrames = 4'000'000, kMaxEventsPerFrame = 256,
                            kMaxPoseFloats = 4096;
  static constexpr uint16_t kMaxText = 1024;
  static constexpr int32_t kMaxLevelIndex = 100000;

  enum class Start : uint8_t { Boot = 0, SceneLoad = 1 };
  struct StoreValue {
    std::string key;
    uint8_t type = 0;  // 0 int, 1 float, 2 string
    int32_t i = 0;
    float f = 0;
    std::string s;
  };
  struct Event {
    enum class Kind : uint8_t { KeyDown, KeyUp, PointerDown, PointerMove, PointerUp, PadDown, PadUp, Count };
    Kind kind = Kind::KeyDown;
    uint16_t code = 0;  // key or pad button
    int32_t pointerId = 0;
    float x = 0, y = 0;  // reference pixels, origin bottom left
  };
  struct Frame {
    float dt = 0;
    bool focused = true;
    std::vector<Event> events;
  };
  struct Outcome {
    bool present = false;
    std::string result;  // "win", "lose" or the game state when the recording stopped
    int32_t segments = 0, coins = 0;
    std::vector<float> pose;  // per segment: position xyz, rotation xyzw (world)
  };

  std::string buildVersion;
  Start start = Start::Boot;
  // The autopilot looks at the track through physics queries, which touch the physics world's
  // broadphase: a replay of its game looks the same way (its input dropped) to play to the bit.
  bool autopilot = false;
  int32_t levelIndex = 0;
  std::string levelName;
  // A challenge's replay plays that seed's track (the player's level index stays as recorded);
  // the track is named, never opened by its name: it must be the one the seed picks here.
  int32_t challengeSeed = 0;
  std::string challengeTrack;
  std::array<uint32_t, 4> random{};
  double gameTime = 0, realTime = 0, fixedTime = 0;
  std::vector<StoreValue> store;
  std::vector<Frame> frames;
  Outcome outcome;

  // The running build's version, which a replay must carry to be played.
  static const char* BuildVersion();

  std::string Encode() const;
  // Throws ReplayFile::Error "NAME: byte N: reason" for a file that is not a whole, undamaged
  // replay of this format and build.
  static ReplayFile Decode(const std::string& bytes, const std::string& name);
  static ReplayFile Load(const std::string& path);
  // Written whole to a temporary name, then renamed; false with `why` set when it cannot be.
  bool Save(const std::string& path, std::string& why) const;

  class Error : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };
};
