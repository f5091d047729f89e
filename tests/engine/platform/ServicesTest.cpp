// The outside services as the desktop build has them: local analytics keeps every progression
// event (and, given a folder, one JSON line each in analytics.jsonl), the attribution key is
// checked for its form and never shown.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/data/DataValue.h"
#include "engine/platform/AttributionSdk.h"
#include "engine/platform/LocalAnalytics.h"
#include "engine/platform/LocalAttribution.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::ProgressionStatus;

class ServicesTest : public testsupport::EngineFixture {
 protected:
  std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    // getline splits at every newline, so a record with a raw newline in it would come back as two
    // entries.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
};

TEST_F(ServicesTest, ProgressionEventsAreKeptOneJsonLineEachWhateverTheName) {
  engine::LocalAnalytics local(saveDir());
  local.Initialize();
  const std::string odd = "Level \"7\"\n{\\}";  // a name that would break a hand-written line
  local.AddProgressionEvent(ProgressionStatus::Start, "Location01");
  local.AddProgressionEvent(ProgressionStatus::Complete, "Location01");
  local.AddProgressionEvent(ProgressionStatus::Fail, odd);
  ASSERT_EQ(local.events().size(), 3u);

  // A second back end on the same folder appends (as a later run does).
  engine::LocalAnalytics later(saveDir());
  // Initialize is not called on this object, and its event is still expected in the file.
  later.AddProgressionEvent(ProgressionStatus::Start, "Location02");

  auto lines = Lines(saveDir() / "analytics.jsonl");
  // Three lines from the first object and one from the second; truncating the file on opening
  // would leave fewer, and an unescaped newline in the odd name would give more.
  ASSERT_EQ(lines.size(), 4u);
  const char* statuses[] = {"start", "complete", "fail", "start"};
  const std::string names[] = {"Location01", "Location01", odd, "Location02"};
  for (size_t i = 0; i < lines.size(); ++i) {
    // Each line is parsed by itself, so each must be a complete JSON document.
    engine::DataValue v = engine::DataValue::Parse(lines[i], "analytics.jsonl");
    EXPECT_EQ(v["status"].AsString(), statuses[i]);
    EXPECT_EQ(v["progression"].AsString(), names[i]);
    // The clock's value can't be predicted, so only the length is checked: 10 characters of date,
    // the T, 8 of time and the Z make 20.
    EXPECT_EQ(v["time"].AsString().size(), 20u) << v["time"].AsString();  // 2026-12-23T00:41:07Z
  }
  EXPECT_TRUE(Logged("[Analytics] progression complete Location01"));
}

TEST_F(ServicesTest, AnUnwritableFolderCostsOneErrorAndTheEventsStillCount) {
  engine::LocalAnalytics local(saveDir() / "missing" / "folder");
  local.AddProgressionEvent(ProgressionStatus::Start, "Location01");
  local.AddProgressionEvent(ProgressionStatus::Fail, "Location01");
  EXPECT_EQ(local.events().size(), 2u);
  // Two events failed to reach the file but only one error is logged, so the failure is not
  // repeated for each event.
  EXPECT_EQ(errorCount(), 1);
  EXPECT_FALSE(std::filesystem::exists(local.filePath()));
}

TEST_F(ServicesTest, TheAttributionKeyIsCheckedForItsFormAndNeverShown) {
  // 26 letters and 6 digits make 32 characters. The bad keys are empty, one short, one too long,
  // in lower case, and of the right length but ending in a hyphen.
  EXPECT_TRUE(engine::AttributionSdk::WellFormedKey("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));
  const char* bad[] = {"", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456",
                       "abcdefghijklmnopqrstuvwxyz012345", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234-"};
  for (const char* k : bad) EXPECT_FALSE(engine::AttributionSdk::WellFormedKey(k)) << k;

  struct Case {
    std::string key;
    engine::LogLevel level;
    std::string says;
  } cases[] = {
      {"K3Y0F32CHARACTERS0FLETTER5DIGIT5", engine::LogLevel::Info, "[Attribution] connected offline"},
      {"not-a-key-but-a-secret-anyway-42", engine::LogLevel::Warning,
       "[Attribution] the API key is not 32 upper-case letters and digits; connected offline"},
      {"", engine::LogLevel::Info, "[Attribution] no API key is set"},
  };
  auto local = std::make_unique<engine::LocalAttribution>();
  // Taken before the move, because Install receives the ownership; the pointer is used only while
  // this port is still installed.
  engine::LocalAttribution* attribution = local.get();
  engine::AttributionSdk::Install(std::move(local));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    logLines.clear();
    engine::AttributionSdk::SharedInstance(c.key).Connect();
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0].level, c.level);
    // rfind starting at position 0 can match only there, so this is a prefix test and more text
    // may follow.
    EXPECT_EQ(logLines[0].text.rfind(c.says, 0), 0u) << logLines[0].text;
    // An empty key is skipped because find would report it at position 0 of any text.
    if (!c.key.empty()) EXPECT_EQ(logLines[0].text.find(c.key), std::string::npos);
  }
  // The malformed and the empty key are counted too, so a bad key changes what is logged, not
  // whether Connect goes through.
  EXPECT_EQ(attribution->connections(), 3);
  engine::AttributionSdk::Install(nullptr);
}

}  // namespace
