// A timeline of input actions read from a file: "<seconds> <action>" a line, in game time (while
// the game is paused the timeline's clock goes on in real time, so a pause can be ended).
// Actions: press [x y], release [x y], tap [x y] (a press and its release 0.05 s later),
// key <Name> (that key goes down for one frame), keydown <Name> and keyup <Name> (held between).
// Points are UI reference pixels counted from the top left, the screen centre when left out; a
// release without a point lets go where the pointer is. Blank lines and # comments are skipped.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/math/Math.h"

class InputTimeline : public engine::FrameHook {
 public:
  struct Action {
    double time = 0;
    enum class Kind { Press, Release, KeyDown, KeyUp } kind = Kind::Press;
    engine::Vector2 point{0, 0};
    bool hasPoint = false;
    int key = 0;
    bool tapKey = false;  // "key": up again on the next frame
    int line = 0;
  };

  // Throws std::runtime_error "FILE:LINE: reason" on a bad line.
  static InputTimeline Parse(const std::string& text, const std::string& fileName);
  static InputTimeline Load(const std::string& path);

  // Feeds the actions that are due at the current game time into the input system. Register
  // before the input system so its frame sees them.
  void OnInput() override;
  void SetReferenceResolution(engine::Vector2 r) { reference_ = r; }
  // Real seconds the game spent paused: the timeline's clock is game time plus these.
  void AddPausedTime(double seconds) { paused_ += seconds; }
  const std::vector<Action>& actions() const { return actions_; }

 private:
  std::vector<Action> actions_;
  size_t next_ = 0;
  std::vector<int> pendingUps_;
  engine::Vector2 reference_{1080, 1920};
  double paused_ = 0;
  engine::Vector2 pointer_{0, 0};  // window pixels of the last press
  bool pointerSet_ = false;
};
