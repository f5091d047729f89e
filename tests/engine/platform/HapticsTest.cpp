/*
 * Checks that the installed haptics port is prepared once however often Prepare is called, first
 * with the desktop port and then with a counting stub. Each test installs its own port, since the
 * current port is shared by all callers, and calls Prepare twice to see that the second call adds
 * nothing.
 */
#include "engine/platform/Haptics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/DesktopHaptics.h"

using engine::Haptics;

namespace {

class CountingHaptics final : public Haptics {
 public:
  // The counter stays with the test and is held by reference, because ownership of the port passes
  // to Install; the int must outlive any Init call.
  explicit CountingHaptics(int& inits) : inits_(inits) {}
  bool Available() const override { return true; }
  void Vibrate(float) override {}

 protected:
  void Init() override { ++inits_; }

 private:
  int& inits_;
};

TEST(HapticsTest, DesktopPreparesOnceAndSaysVibrationIsNotAvailable) {
  engine::Log::SetQuiet(true);
  std::vector<engine::LogLine> lines;
  int sink = engine::Log::AddSink([&](const engine::LogLine& l) { lines.push_back(l); });

  Haptics::Install(std::make_unique<engine::DesktopHaptics>());
  EXPECT_FALSE(Haptics::Prepared());
  Haptics::Prepare();
  Haptics::Prepare();
  EXPECT_TRUE(Haptics::Prepared());
  EXPECT_FALSE(Haptics::Current().Available());
  Haptics::Current().Vibrate(0.1f);
  // One line in all, so neither the second Prepare nor Vibrate logs anything.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, engine::LogLevel::Info);
  EXPECT_EQ(lines[0].text, "Haptics: desktop build, vibration is not available");

  engine::Log::RemoveSink(sink);
  engine::Log::SetQuiet(false);
}

TEST(HapticsTest, PrepareBringsUpTheInstalledPortOnce) {
  int inits = 0;
  Haptics::Install(std::make_unique<CountingHaptics>(inits));
  Haptics::Prepare();
  Haptics::Prepare();
  EXPECT_EQ(inits, 1);
  EXPECT_TRUE(Haptics::Current().Available());

  // A port installed later is prepared afresh.
  int laterInits = 0;
  Haptics::Install(std::make_unique<CountingHaptics>(laterInits));
  Haptics::Prepare();
  EXPECT_EQ(laterInits, 1);
  Haptics::Install(nullptr);  // back to the desktop port for whoever runs next
}

}  // namespace
