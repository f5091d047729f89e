/*
 * Turns a text script of timed actions into pointer and key events for the input system. Load
 * reads the file, and Parse turns its text into a list sorted by time, giving up with an exception
 * at the first bad line. Each call of OnInput then queues whatever has come due, and next_ marks
 * the first action not yet fed. That index only moves forward, so no action is fed twice.
 */
#include "app/InputTimeline.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/PrintableText.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyCode.h"

namespace {
[[noreturn]] void Bad(const std::string& file, int line, const std::string& why) {
  // The file's own bytes may be anything: they are shown escaped.
  throw std::runtime_error(PrintableText::Of(file) + ":" + std::to_string(line) + ": " + PrintableText::Of(why));
}

// Takes one whole word and accepts it only if stod uses every character and the result is finite:
// "1.5s" (3 of 4 characters used), "nan" and "inf" all fail. The word is consumed even on failure,
// so a caller that wants it back must rewind.
bool ReadNumber(std::istringstream& in, double& out) {
  std::string tok;
  if (!(in >> tok)) return false;
  size_t used = 0;
  try {
    // stod throws for text that is no number and for a value beyond double's range, such as 1e999;
    // both count as a failed read.
    out = std::stod(tok, &used);
  } catch (...) {
    return false;
  }
  return used == tok.size() && std::isfinite(out);
}
}  // namespace

InputTimeline InputTimeline::Parse(const std::string& text, const std::string& file) {
  InputTimeline t;
  std::istringstream lines(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(lines, raw)) {
    ++lineNo;
    auto hash = raw.find('#');
    // A carriage return left by Windows line endings does no harm, as >> skips it as white space.
    std::string line = hash == std::string::npos ? raw : raw.substr(0, hash);
    std::istringstream in(line);
    std::string first;
    if (!(in >> first)) continue;  // blank
    std::istringstream timeIn(first);
    double time = 0;
    if (!ReadNumber(timeIn, time) || time < 0) Bad(file, lineNo, "expected a time in seconds, got '" + first + "'");
    std::string verb;
    if (!(in >> verb)) Bad(file, lineNo, "expected an action after the time");
    Action a;
    a.time = time;
    a.line = lineNo;
    // A word where a point may stand: an error here, or (wordIsExtra) left for the end-of-line check.
    auto readPoint = [&](Action& act, bool wordIsExtra = false) {
      double x, y;
      std::streampos pos = in.tellg();
      if (!ReadNumber(in, x)) {
        // The failed read took the word and may have set the end-of-stream flag. The state is
        // cleared before seeking back, so the word can be read again, for the message here or for
        // the end-of-line check.
        in.clear();
        in.seekg(pos);
        std::string rest;
        if (!wordIsExtra && in >> rest) Bad(file, lineNo, "expected a point 'x y' in reference pixels, got '" + rest + "'");
        return;
      }
      if (!ReadNumber(in, y)) Bad(file, lineNo, "expected the y of the point");
      act.point = {static_cast<float>(x), static_cast<float>(y)};
      // A double beyond float's range would become an infinite point.
      if (!std::isfinite(act.point.x) || !std::isfinite(act.point.y))
        Bad(file, lineNo, "the point is out of range");
      act.hasPoint = true;
    };
    if (verb == "press" || verb == "tap") {
      a.kind = Action::Kind::Press;
      readPoint(a);
      t.actions_.push_back(a);
      if (verb == "tap") {
        Action r = a;
        r.kind = Action::Kind::Release;
        // A tap at 2 s is released at 2.05 s, which may fall after actions on later lines; the
        // sort at the end puts it in its place.
        r.time = time + 0.05;
        t.actions_.push_back(r);
      }
    } else if (verb == "release") {
      a.kind = Action::Kind::Release;
      readPoint(a, true);
      t.actions_.push_back(a);
    } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
      std::string name;
      if (!(in >> name)) Bad(file, lineNo, "expected a key name after '" + verb + "'");
      std::string more;
      while (in >> more) name += " " + more;  // "left shift"
      auto code = engine::KeyCodeFromName(name);
      if (!code) Bad(file, lineNo, "unknown key '" + name + "'");
      a.kind = verb == "keyup" ? Action::Kind::KeyUp : Action::Kind::KeyDown;
      a.key = static_cast<int>(*code);
      a.tapKey = verb == "key";
      t.actions_.push_back(a);
      // The name loop has already read to the end of the line, so the check for extra words has
      // nothing left to look at.
      continue;
    } else {
      Bad(file, lineNo, "unknown action '" + verb + "' (expected press, release, tap, key, keydown or keyup)");
    }
    std::string extra;
    if (in >> extra) Bad(file, lineNo, "unexpected '" + extra + "' at the end of the line");
  }
  // Stable, so actions with equal times keep the order of the file: a keydown written before a
  // press at the same second is still queued first.
  std::stable_sort(t.actions_.begin(), t.actions_.end(), [](const Action& x, const Action& y) { return x.time < y.time; });
  return t;
}

InputTimeline InputTimeline::Load(const std::string& path) {
  const std::string shown = PrintableText::Of(path);
  std::error_code ec;
  // A folder opens as a stream on some systems and reads as empty: that would be a run with no input.
  if (std::filesystem::is_directory(path, ec)) throw std::runtime_error(shown + ": a folder, not an input file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(shown + ": cannot open the input file");
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw std::runtime_error(shown + ": cannot read the input file");
  // The path goes on unescaped because Bad escapes it when it builds a message.
  return Parse(ss.str(), path);
}

void InputTimeline::OnInput() {
  engine::Runtime* r = engine::Runtime::Current();
  if (!r) return;
  auto& input = r->Module<engine::InputSystem>();
  // After 10 s of game time and 4 s paused the timeline stands at 14 s.
  double now = engine::Time::timeAsDouble() + paused_;
  // Keys pressed by the timeline are down for exactly one frame.
  for (int k : pendingUps_) input.QueueKeyUp(static_cast<engine::KeyCode>(k));
  // These releases are queued before this frame's actions, so a key tapped on two frames running
  // goes up before it goes down again.
  pendingUps_.clear();
  // The small tolerance keeps rounding in the summed clock from delaying an action by a frame. A
  // long frame can make several due at once; they are queued in time order.
  while (next_ < actions_.size() && actions_[next_].time <= now + 1e-9) {
    const Action& a = actions_[next_++];
    // The file counts y down from the top, as screen coordinates do; the UI counts it up.
    engine::Vector2 ref = a.hasPoint ? engine::Vector2(a.point.x, reference_.y - a.point.y) : reference_ * 0.5f;
    // With the default 1080 by 1920 reference, a point 300 below the top has y 1620 here, and one
    // left out is (540, 960).
    engine::Vector2 win = input.ReferenceToWindow(ref, reference_);
    switch (a.kind) {
      case Action::Kind::Press:
        input.QueuePointerDown(0, win);
        pointer_ = win;
        pointerSet_ = true;
        break;
      case Action::Kind::Release:
        // Without a point, the release reuses the window position of the last press; before any
        // press it falls back to the screen centre held in win.
        input.QueuePointerUp(0, a.hasPoint || !pointerSet_ ? win : pointer_);
        break;
      case Action::Kind::KeyDown: {
        input.QueueKeyDown(static_cast<engine::KeyCode>(a.key));
        if (a.tapKey) pendingUps_.push_back(a.key);
        break;
      }
      case Action::Kind::KeyUp: input.QueueKeyUp(static_cast<engine::KeyCode>(a.key)); break;
    }
  }
}
