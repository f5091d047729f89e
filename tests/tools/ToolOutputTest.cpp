// What our asset tools write must be valid for any reader, not only for our own loaders:
// glTF passes the Khronos validator (run when Node and tools/gltf-validator are installed) and
// loads through the importer; PNG decodes with stb_image and every chunk's CRC holds.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/GltfImporter.h"
#include "tests/support/TempDir.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC  // our own copy, apart from the engine's
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace fs = std::filesystem;

namespace {

std::vector<unsigned char> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t BigEndian(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Empty when the file is a clean PNG: signature, IHDR first, every chunk whole with its CRC
// right, IEND last, and stb_image decodes it at the size IHDR gives.
std::string PngProblem(const fs::path& file) {
  const std::vector<unsigned char> b = ReadFile(file);
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (b.size() < 8 || !std::equal(kSignature, kSignature + 8, b.begin())) return "no PNG signature";
  size_t at = 8;
  std::string last;
  uint32_t width = 0, height = 0;
  while (at < b.size()) {
    if (b.size() - at < 12) return "a chunk is cut short at byte " + std::to_string(at);
    const uint32_t length = BigEndian(&b[at]);
    if (length > b.size() - at - 12) return "a chunk runs past the end at byte " + std::to_string(at);
    const std::string type(reinterpret_cast<const char*>(&b[at + 4]), 4);
    if (last.empty() && type != "IHDR") return "the first chunk is " + type + ", not IHDR";
    if (type == "IHDR") width = BigEndian(&b[at + 8]), height = BigEndian(&b[at + 12]);
    const uLong crc = crc32(0, &b[at + 4], length + 4);
    if (crc != BigEndian(&b[at + 8 + length])) return "chunk " + type + " at byte " + std::to_string(at) + " has a wrong CRC";
    last = type;
    at += 12 + length;
  }
  if (last != "IEND") return "the last chunk is " + last + ", not IEND";
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load_from_memory(b.data(), static_cast<int>(b.size()), &w, &h, &channels, 4);
  if (!pixels) return std::string("stb_image cannot decode it: ") + stbi_failure_reason();
  stbi_image_free(pixels);
  if (static_cast<uint32_t>(w) != width || static_cast<uint32_t>(h) != height) return "decodes at another size than IHDR says";
  return "";
}

std::vector<fs::path> FilesEndingIn(const fs::path& root, const std::string& extension) {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().extension() == extension) out.push_back(e.path());
  return out;
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

bool ValidatorInstalled() {
  return Shell("node --version >/dev/null 2>&1") == 0 &&
         fs::exists(fs::path(SERPENT_SOURCE_DIR) / "tools/gltf-validator/node_modules/gltf-validator");
}

// Runs the validator over `files`; its output (errors and warnings, one a line) in `report`.
bool GltfValid(const std::vector<fs::path>& files, const fs::path& reportFile, std::string& report) {
  std::string command = "node " + Quoted(fs::path(SERPENT_SOURCE_DIR) / "tools/gltf-validator/validate.js");
  for (const auto& f : files) command += " " + Quoted(f);
  const int status = Shell(command + " >" + Quoted(reportFile) + " 2>&1");
  const std::vector<unsigned char> text = ReadFile(reportFile);
  report.assign(text.begin(), text.end());
  return status == 0;
}

// One kind of file from one source: a tool run into a temporary folder, or the shipped assets.
struct Output {
  std::string name;
  std::string command;    // with {out} for the folder; empty: the shipped assets
  std::string needs;      // a program that must be on PATH, or empty
  std::string extension;  // ".png" or ".gltf"
};
void PrintTo(const Output& o, std::ostream* os) { *os << o.name; }

class ToolOutputTest : public ::testing::TestWithParam<Output> {
 protected:
  testsupport::TempDir out;
};

TEST_P(ToolOutputTest, FilesAreValidForOutsideReaders) {
  const Output& o = GetParam();
  fs::path root = SERPENT_SOURCE_DIR "/assets";
  if (!o.command.empty()) {
    if (!o.needs.empty() && Shell("command -v " + o.needs + " >/dev/null 2>&1") != 0)
      GTEST_SKIP() << o.needs << " is not installed";
    std::string command = o.command;
    command.replace(command.find("{out}"), 5, Quoted(out.path()));
    ASSERT_EQ(Shell(command + " >/dev/null"), 0) << command;
    root = out.path();
  }
  const std::vector<fs::path> files = FilesEndingIn(root, o.extension);
  ASSERT_FALSE(files.empty()) << "no " << o.extension << " file under " << root;
  if (o.extension == ".png") {
    for (const auto& f : files) EXPECT_EQ(PngProblem(f), "") << f;
    return;
  }
  for (const auto& f : files) {
    std::string error;
    EXPECT_FALSE(engine::GltfImporter::TryLoadMeshes(f.string(), error).empty()) << f << ": " << error;
    // Buffers live in a .bin beside the file: a base64 data URI is a third larger and slow to parse.
    EXPECT_LT(fs::file_size(f), 64u << 10) << f << " holds its buffers";
  }
  if (!ValidatorInstalled()) GTEST_SKIP() << "the glTF validator is not installed (scripts/setup installs it)";
  std::string report;
  EXPECT_TRUE(GltfValid(files, out.path() / "validator-report.txt", report)) << report;
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolOutputTest,
    ::testing::Values(
        Output{"shipped_gltf", "", "", ".gltf"}, Output{"shipped_png", "", "", ".png"},
        Output{"levelgen_gltf", SERPENT_LEVELGEN " {out}", "", ".gltf"},
        Output{"uisprites_png", SERPENT_UISPRITES " {out}", "", ".png"},
        Output{"worldtextures_png", "python3 " SERPENT_SOURCE_DIR "/tools/worldtextures/make_world_textures.py {out}", "python3", ".png"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
