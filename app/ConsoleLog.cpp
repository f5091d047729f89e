/*
 * Takes over the engine's log while a ConsoleLog lives: it quiets the engine's own output and adds
 * a sink, and undoes both when destroyed. Each line goes to stderr if its level or verbose_
 * allows, and without colours to the file, or to early_ until OpenFile succeeds and writes those
 * lines out first.
 */
#include "app/ConsoleLog.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/PrintableText.h"
#include "engine/ui/RichText.h"

namespace {
const char* LevelName(engine::LogLevel level) {
  switch (level) {
    case engine::LogLevel::Info: return "info";
    case engine::LogLevel::Warning: return "warning";
    case engine::LogLevel::Error: return "error";
  }
  return "info";
}

// Builds a 24-bit foreground colour code. Clamping keeps each channel within 0 to 255: 0.5 becomes
// 128, 1.7 becomes 255.
std::string Ansi(const engine::Color& c) {
  auto byte = [](float v) { return std::to_string(static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255))); };
  return "\x1b[38;2;" + byte(c.r) + ";" + byte(c.g) + ";" + byte(c.b) + "m";
}

// Tags to colours: each run of tagged characters in its colour, the rest as the terminal draws it.
std::string Coloured(const std::string& text) {
  std::string out;
  bool inColour = false;
  engine::Color current;
  for (const engine::RichChar& ch : engine::RichText::Parse(text)) {
    // A code goes out only where the colour changes, not for each character. inColour is tested
    // first because current means nothing until a tagged character has set it.
    if (ch.tagged && (!inColour || ch.color != current)) {
      out += Ansi(ch.color);
      current = ch.color;
      inColour = true;
    } else if (!ch.tagged && inColour) {
      out += "\x1b[0m";
      inColour = false;
    }
    out += engine::RichText::EncodeUtf8(std::u32string(1, ch.codepoint));
  }
  if (inColour) out += "\x1b[0m";
  return out;
}
}  // namespace

ConsoleLog::ConsoleLog(bool verbose, bool colours) : verbose_(verbose), colours_(colours), wasQuiet_(engine::Log::Quiet()) {
  engine::Log::SetQuiet(true);  // every line comes through here instead
  sink_ = engine::Log::AddSink([this](const engine::LogLine& line) { OnLine(line); });
}

ConsoleLog::~ConsoleLog() {
  // The sink holds this object's address, so it goes before the file is closed.
  engine::Log::RemoveSink(sink_);
  engine::Log::SetQuiet(wasQuiet_);
  if (file_) std::fclose(file_);
}

bool ConsoleLog::TerminalHasColours() {
  const char* term = std::getenv("TERM");
  const char* noColour = std::getenv("NO_COLOR");
  // An empty NO_COLOR counts as unset.
  return isatty(STDERR_FILENO) && term && std::string(term) != "dumb" && !(noColour && *noColour);
}

std::string ConsoleLog::Format(const engine::LogLine& line, bool colours) {
  // What the game wrote may hold anything a data file held: made printable before colours go in.
  std::string text = PrintableText::Of(line.text);
  std::string body = colours ? Coloured(text) : engine::RichText::StripTags(text);
  std::string prefix = std::string("[") + LevelName(line.level) + "]";
  if (colours && line.level == engine::LogLevel::Warning) prefix = "\x1b[33m" + prefix + "\x1b[0m";
  if (colours && line.level == engine::LogLevel::Error) prefix = "\x1b[31;1m" + prefix + "\x1b[0m";
  std::string out = prefix + " " + body;
  if (!line.context.empty()) out += " (" + PrintableText::Of(line.context) + ")";
  return out;
}

// On failure early_ is kept, so a later call can still write those lines.
bool ConsoleLog::OpenFile(const std::filesystem::path& file) {
  if (file_) std::fclose(file_);
  file_ = std::fopen(file.c_str(), "w");
  if (!file_) return false;
  filePath_ = file;
  for (const std::string& l : early_) std::fprintf(file_, "%s\n", l.c_str());
  early_.clear();
  std::fflush(file_);
  return true;
}

void ConsoleLog::OnLine(const engine::LogLine& line) {
  if (verbose_ || line.level != engine::LogLevel::Info) std::fprintf(stderr, "%s\n", Format(line, colours_).c_str());
  std::string plain = Format(line, false);
  if (file_) {
    std::fprintf(file_, "%s\n", plain.c_str());
    // Warnings and errors reach the disk at once: they are what a crash report needs.
    if (line.level != engine::LogLevel::Info) std::fflush(file_);
  } else if (filePath_.empty() && early_.size() < 10000) {
    // Reached only while no file has ever been opened. Past 10000 lines the new ones are dropped
    // and the oldest stay.
    early_.push_back(std::move(plain));
  }
}
