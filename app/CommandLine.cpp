/*
 * Turns the program's arguments into an AppOptions and holds the version and help texts. One pass
 * from left to right fills the options, each number checked as it is read; the rules on options
 * that exclude each other run after that pass, so the order of the arguments makes no difference
 * to them. Refusals made here are thrown as std::invalid_argument, with the refused text quoted
 * through PrintableText. File and folder names are kept as given: whether they can be opened is
 * not tested here.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "app/PrintableText.h"
#include "app/SampleScene.h"
#include "app/SettingsKeys.h"
#include "engine/render/RenderPipelineSettings.h"

namespace {
// Bounds of the numeric options. Beyond them a value would not fit where the game keeps it, or
// would make a run that cannot end: a frame too short for the clock, a window no GL can hold.
constexpr long kMaxFrames = std::numeric_limits<long>::max();
// An int's limit held as a long: ParseWhole compares in long, so a number past it is refused
// before the cast to int could change it.
constexpr long kMaxInt = std::numeric_limits<int>::max();
// The shortest frame this allows is 1/1000 s, one millisecond.
constexpr long kMaxFps = 1000;
constexpr long kMinWindow = 64, kMaxWindow = 16384;

// Never returns, so the callers need no else: past the test that calls it, the value is known to
// be good. Only v is made printable; opt and expected go into the message as they are and have to
// be the program's own words.
[[noreturn]] void Refuse(const std::string& opt, const std::string& expected, const std::string& v) {
  throw std::invalid_argument(opt + " expects " + expected + ", got '" + PrintableText::Of(v) + "'");
}

// The whole text must be the number: no sign but '-', no spaces, nothing after it.
long ParseWhole(const std::string& opt, const std::string& v, long min, long max) {
  // Stays 0 when nothing could be read, which may itself be within the range; that is why the
  // error code is tested as well as the bounds.
  long n = 0;
  // from_chars stops at the first character that does not fit and says where: for "60fps" n is 60
  // and end points at the 'f', so the test on end refuses it. A number too large for a long comes
  // back as an error, not as a wrapped value.
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // Both bounds are themselves allowed: a window side of 64 or of 16384 passes, 63 does not.
  if (v.empty() || ec != std::errc() || end != v.data() + v.size() || n < min || n > max)
    Refuse(opt, "a whole number from " + std::to_string(min) + " to " + std::to_string(max), v);
  return n;
}

// Takes fractions and exponents ("2.5", "1e3" for 1000), but no unit after them: "2.5s" is
// refused. from_chars also reads "inf" and "nan" as numbers, so the isfinite test is what keeps
// them out; a time that never comes would otherwise pass.
double ParseSeconds(const std::string& opt, const std::string& v) {
  double d = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
  if (v.empty() || ec != std::errc() || end != v.data() + v.size() || !std::isfinite(d) || d < 0)
    Refuse(opt, "a number of seconds, 0 or more", v);
  return d;
}
}  // namespace

// Throws at the first thing wrong, so the caller never gets half-filled options. An option given
// twice keeps its later value, while --set and --screenshot add up in the order given. --help does
// not end the pass: a bad option after it still throws.
AppOptions CommandLine::Parse(int argc, char** argv) {
  AppOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i on to the value, so the loop's own step lands on the next option; call it once for
    // each value. Whatever comes next is taken, dashes or not: after "--record --fps" the file is
    // named "--fps".
    auto value = [&](const std::string& name) -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(name + " needs a value");
      return argv[++i];
    };
    // Options match as whole words: "--fps=60" is unknown, since the value has to be an argument
    // of its own.
    if (a == "--headless") o.headless = true;
    else if (a == "--frames") o.frames = ParseWhole(a, value(a), 0, kMaxFrames);
    else if (a == "--seconds") o.seconds = ParseSeconds(a, value(a));
    else if (a == "--fps") o.fps = static_cast<int>(ParseWhole(a, value(a), 1, kMaxFps));
    else if (a == "--level") o.level = static_cast<int>(ParseWhole(a, value(a), 1, kMaxInt));
    else if (a == "--challenge") o.challenge = static_cast<int>(ParseWhole(a, value(a), 1, kMaxInt));
    else if (a == "--autoplay") o.autoplay = true;
    else if (a == "--play-levels") o.playLevels = static_cast<int>(ParseWhole(a, value(a), 1, kMaxInt));
    else if (a == "--save-dir") o.saveDir = value(a);
    else if (a == "--assets") o.assetsDir = value(a);
    else if (a == "--input") o.inputFile = value(a);
    else if (a == "--report") o.reportFile = value(a);
    else if (a == "--record") o.recordFile = value(a);
    else if (a == "--replay") o.replayFile = value(a);
    else if (a == "--set") {
      std::string kv = value(a);
      // The first '=' splits, so the value may hold more of them: "K=a=b" gives key "K" and value
      // "a=b". An empty key is refused here; an empty value goes on to SettingsKeys::Check.
      auto eq = kv.find('=');
      if (eq == std::string::npos || eq == 0) Refuse(a, "KEY=VALUE", kv);
      // Runs before the pair is stored. Nothing is read back from it, so it can only refuse by
      // throwing.
      SettingsKeys::Check(kv.substr(0, eq), kv.substr(eq + 1));
      o.sets.push_back({kv.substr(0, eq), kv.substr(eq + 1)});
    } else if (a == "--window") {
      std::string v = value(a);
      // The first 'x' splits and ParseWhole catches the rest: "540x960" gives 540 and 960,
      // "540x960x2" leaves "960x2" as the height and is refused, and so is the empty width of
      // "x960".
      auto x = v.find('x');
      if (x == std::string::npos) Refuse(a, "WxH", v);
      // The half's name goes in with the option, so the message tells which one is wrong:
      // "--window height expects a whole number from 64 to 16384, got '20'".
      o.windowWidth = static_cast<int>(ParseWhole(a + " width", v.substr(0, x), kMinWindow, kMaxWindow));
      o.windowHeight = static_cast<int>(ParseWhole(a + " height", v.substr(x + 1), kMinWindow, kMaxWindow));
    } else if (a == "--screenshot") {
      std::string v = value(a);
      auto at = v.rfind('@');
      if (at == std::string::npos || at == 0) Refuse(a, "FILE@SECONDS", v);
      o.screenshots.push_back({v.substr(0, at), ParseSeconds(a + " time", v.substr(at + 1))});
    } else if (a == "--no-audio") o.noAudio = true;
    else if (a == "--audio-out") o.audioOut = value(a);
    else if (a == "--quality") {
      o.quality = value(a);
      // The parse serves only as a test here: its result is dropped and the text is what the
      // options keep.
      if (!engine::RenderPipelineSettings::ParseQuality(o.quality)) Refuse(a, "low, medium or high", o.quality);
    } else if (a == "--show-fps") o.showFps = true;
    else if (a == "--scene") {
      o.scene = value(a);
      if (!SampleScene::Known(o.scene)) Refuse(a, "a sample scene (" + SampleScene::Listing() + ")", o.scene);
    }
    else if (a == "--check-assets") o.checkAssets = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--verbose" || a == "-v") o.verbose = true;
    else throw std::invalid_argument("unknown option '" + PrintableText::Of(a) + "' (see --help)");
  }
  // A replay brings its own level, store values and input.
  if (!o.replayFile.empty())
    for (auto [given, name] : {std::pair{o.level.has_value(), "--level"}, {o.autoplay, "--autoplay"},
                               {!o.inputFile.empty(), "--input"}, {!o.sets.empty(), "--set"},
                               {o.playLevels.has_value(), "--play-levels"}, {o.challenge.has_value(), "--challenge"},
                               {!o.scene.empty(), "--scene"}})
      if (given) throw std::invalid_argument(std::string("--replay and ") + name + " exclude each other");
  // A sample scene has no levels to play through, leaves the saved level alone and is not
  // recorded (a replay plays a level).
  if (!o.scene.empty())
    for (auto [given, name] : {std::pair{o.level.has_value(), "--level"}, {o.playLevels.has_value(), "--play-levels"},
                               {o.challenge.has_value(), "--challenge"}, {!o.recordFile.empty(), "--record"}})
      if (given) throw std::invalid_argument(std::string("--scene and ") + name + " exclude each other");
  // Both are optionals, so this asks whether they were given, not what they hold: "--frames 0
  // --seconds 5" is refused too.
  if (o.frames && o.seconds) throw std::invalid_argument("--frames and --seconds exclude each other");
  // With no sound device there is no mix to write.
  if (o.noAudio && !o.audioOut.empty()) throw std::invalid_argument("--no-audio and --audio-out exclude each other");
  // What was not given keeps the defaults of AppOptions. An empty optional lets the caller tell an
  // option left out from one given a value.
  return o;
}

// Starts from a std::string so that each + joins text; two bare string literals cannot be added.
std::string CommandLine::VersionText() { return std::string("serpent ") + SERPENT_VERSION + "\n"; }

// Joins fixed text with the lists from SampleScene and SettingsKeys. The line for --check-assets
// follows straight after the settings keys, so that listing has to end with a line break of its
// own. The default window size repeats windowWidth and windowHeight of AppOptions: change them
// together.
std::string CommandLine::HelpText() {
  // Raw text: line breaks and spaces are printed exactly as they stand, so the columns have to be
  // lined up by hand, and a comment put inside would be shown to the user.
  return R"(Usage: serpent [options]

Serpent: guide a snake of hinged segments along a curved track. Hold to thin and speed up,
release to swell and smash walls.

Controls:
  mouse / touch         hold anywhere on the track to thin the snake, let go to swell
  Space                 held: thin, as a held finger (a game controller's A / cross button or its
                        right trigger does the same)
  Enter                 the screen's main control: tap to play, next level, retry, resume
                        (a controller's A / cross button too)
  Esc                   pause screen: resume, restart, settings, quit; Esc again resumes
                        (a controller's Start too); the game also pauses when the window loses focus
  F11                   full screen on / off
Debug keys (kept in the game):
  R restart the level   P +10000 coins   T slow motion on / off   W win the level
  left / right arrows   previous / next location
  A / Z                 add / remove a segment       B   the snake's bind pose
  left shift + W / P    characters stand up / fall as ragdolls   C   a segment on the test chain

Options:
  --headless            run without a window, on the virtual clock, as fast as possible; without
                        --frames, --seconds or --play-levels a headless run lasts 10 s
  --frames N            stop after N frames
  --seconds S           stop after S seconds of simulated real time (pauses included)
  --fps N               frames per second of the virtual clock (default: the game's target, 60)
  --level N             start at level N (1 is the first), saved as the level index; past the
                        last level the game goes on from the middle, and says which level it is
  --challenge SEED      play the challenge track of SEED (today's is the date, as 20261224) first;
                        the level index and progress stay as they are, a win goes back to them
  --autoplay            an autopilot plays, through the same input as a person
  --play-levels K       play K levels in a row (next level after a win, restart after a loss),
                        then stop once the K-th level's result screen is up
  --save-dir DIR        folder of the settings store and the log (default: $XDG_DATA_HOME/serpent,
                        else ~/.local/share/serpent)
  --assets DIR          the game's assets folder (default: share/serpent beside an installed game,
                        else the one beside the build)
  --input FILE          a timeline of input actions, one a line: <seconds> <action>, in game time
                        (its clock runs on while the game is paused);
                        actions: press [x y], release [x y], tap [x y], key <Name> (down for one
                        frame), keydown <Name>, keyup <Name>; points in UI reference pixels
                        (1080x1920) from the top left, the screen centre by default
  --record FILE         record the run (level or challenge, random state, the settings store's
                        values, every frame's time step and input) to FILE, to be played with
                        --replay
  --replay FILE         play a recording back as it was played, on a store in memory (the save is
                        never touched), the controls hidden; Esc ends it. A file from another build
                        or a damaged one plays nothing. Every finished level's replay is kept in
                        replays/ in the save folder (the last 20, each level's and each challenge
                        seed's best); the win and lose screens offer WATCH REPLAY
  --window WxH          window size in screen coordinates (default 540x960, portrait; shrunk to
                        fit the screen)
  --screenshot F@S      write the frame at S seconds of game time to the PNG file F (repeatable;
                        headless runs then render on the offscreen GL driver)
  --no-audio            no sound device (sounds play silently)
  --audio-out FILE      write the game's mix to a WAV file, rendered in step with the game clock
  --quality LEVEL       rendering quality: low, medium or high (default: the settings store's
                        "Quality", else low on a software GL driver and high otherwise)
  --scene NAME          run a sample scene instead of the game: )" + SampleScene::Listing() + R"(
                        (SkinnedChain: the stand-alone skinned chain; C grows it by a fragment)
  --show-fps            show the frame time, frame rate and CPU time per frame in the window
  --report FILE         write a JSON summary of the run
  --set KEY=VALUE       write a settings-store key before the game starts (repeatable); keys:
)" + SettingsKeys::Listing() + R"(  --check-assets        load every asset, print every error, and exit
  --verbose, -v         print the game's info lines too (the console shows warnings, errors and
                        a line per level; the full log of the last run is serpent.log in the
                        save folder)
  --version             the game's version
  --help                this text

Exit status: 0 on a finished run; 1 when the run failed: an output file could not be written, a
screenshot was not taken, a --replay did not play as recorded, the save folder cannot be used (headless), or (headless, with
--play-levels) a level made no progress for a minute of simulated time; 2 on bad usage (a
--replay file that is damaged, cut short, from another build or of an unknown level included); 3 on
asset errors; 4 when there is no display or no OpenGL 3.3 for the window.
)";
}
