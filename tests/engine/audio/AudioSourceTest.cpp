// What a source sounds like through the loopback mix: heard or not, where, for how long.
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "tests/engine/audio/AudioFixture.h"

using namespace engine;
using audiotest::AudioFixture;
using audiotest::Tone;

namespace {

class AudioSourceTest : public AudioFixture {};

TEST_F(AudioSourceTest, PlayedClipIsHeardAndSilenceBeforeIt) {
  AddListener();
  auto* s = AddSource(Tone(440, 2.0f));
  StepFrames(10);
  EXPECT_EQ(meter.Peak(), 0.0f) << "nothing plays yet";
  s->Play();
  StepFrames(30);
  EXPECT_GT(meter.Peak(), 0.2f);
  // A centred 2D sound is as loud on both sides.
  EXPECT_NEAR(meter.Rms(0), meter.Rms(1), 1e-4);
}

TEST_F(AudioSourceTest, PlayPositionFollowsTheFrameClockExactly) {
  // The expected position is frames / fps * pitch: 100 frames at 50 fps and pitch 0.5 are 2 s of
  // game time but 1 s of clip. The longest case reaches 2 s, far from the end of the 10 s clip, so
  // none runs out.
  struct Case {
    float fps;
    float pitch;
    int frames;
  } cases[] = {{60, 1, 90}, {30, 1, 45}, {50, 0.5f, 100}, {60, 2, 60}, {144, 1, 144}};
  for (const Case& c : cases) {
    SCOPED_TRACE("fps " + std::to_string(c.fps) + " pitch " + std::to_string(c.pitch));
    fps = c.fps;
    // The clip's 48000 Hz differs from the 44100 Hz of the loopback device, so a position counted
    // in the wrong rate would show up.
    auto* s = AddSource(Tone(220, 10.0f, 48000));
    s->pitch = c.pitch;
    s->Play();
    EXPECT_EQ(s->time(), 0.0f);
    StepFrames(c.frames);
    const double expected = c.frames / c.fps * c.pitch;
    EXPECT_NEAR(s->time(), expected, 1e-4);
    EXPECT_TRUE(s->isPlaying());
    Destroy(s->gameObject());
  }
}

TEST_F(AudioSourceTest, ClipThatRunsOutStopsAndIsNotHeardAfter) {
  AddListener();
  auto* s = AddSource(Tone(440, 0.5f));
  s->Play();
  // At 60 fps this stops just inside the 0.5 s clip; the next step goes to 0.55 s, just past its
  // end.
  StepSeconds(0.45f);
  EXPECT_TRUE(s->isPlaying());
  StepSeconds(0.1f);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
  // Drops what was metered while the clip still played, so the peak below covers only the time
  // after the end.
  meter.Reset();
  StepSeconds(0.5f);
  EXPECT_EQ(meter.Peak(), 0.0f);
}

TEST_F(AudioSourceTest, LoopingClipWrapsAndKeepsPlaying) {
  auto* s = AddSource(Tone(440, 0.5f));
  s->loop = true;
  s->Play();
  // Two full passes of the 0.5 s clip take 1 s, which leaves the position at 0.25 s in the third.
  StepFrames(75);  // 1.25 s
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.25, 1e-3);
  meter.Reset();
  StepFrames(30);
  EXPECT_GT(meter.Peak(), 0.2f);
}

TEST_F(AudioSourceTest, StopPauseAndUnPause) {
  AddListener();
  auto* s = AddSource(Tone(440, 5.0f));
  s->Play();
  StepFrames(30);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  meter.Reset();
  StepFrames(30);
  EXPECT_EQ(meter.Peak(), 0.0f) << "paused sources are quiet";
  EXPECT_NEAR(s->time(), 0.5, 1e-4) << "and hold their place";
  s->UnPause();
  // Another 30 frames take the position from 0.5 to 1.0 s; the half second spent paused is not
  // counted.
  StepFrames(30);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 1.0, 1e-4);
  EXPECT_GT(meter.Peak(), 0.2f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
  // Two frames pass before the meter is cleared, so the silence check starts after the stop has
  // gone through the mix.
  StepFrames(2);
  meter.Reset();
  StepFrames(30);
  EXPECT_EQ(meter.Peak(), 0.0f);
}

TEST_F(AudioSourceTest, SeekingChangesWhatIsHeard) {
  // First half silent, second half loud: where we seek decides what comes out.
  std::vector<int16_t> pcm(22050, 0);
  // A square wave that flips its sign every 20 samples, starting at sample 11025, which is 0.5 s
  // into the clip.
  for (size_t i = 11025; i < pcm.size(); ++i) pcm[i] = (i / 20) % 2 ? 16000 : -16000;
  auto* s = AddSource(AudioClip::Create("half", 1, 22050, pcm));
  s->SetTime(0.6f);  // set while stopped: the start point
  s->Play();
  // Three frames are 0.05 s, so playback goes from 0.6 to 0.65 s, all in the loud half.
  StepFrames(3);
  EXPECT_GT(meter.Peak(), 0.2f);
  EXPECT_NEAR(s->time(), 0.65, 1e-4);
  // This seek happens while playing. No settling frames follow, so the very next mixed block must
  // already come from the silent half.
  s->SetTime(0.0f);
  meter.Reset();
  StepFrames(3);
  EXPECT_EQ(meter.Peak(), 0.0f);
  s->SetTime(100.0f);  // beyond the end: the clip is over
  StepFrames(1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, ChangingTheClipStopsIt) {
  auto* s = AddSource(Tone(440, 2.0f));
  s->Play();
  StepFrames(10);
  s->SetClip(Tone(660, 2.0f));
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, DisabledSourceDoesNotPlay) {
  auto* s = AddSource(Tone(440, 1.0f));
  s->SetEnabled(false);
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(Logged("Can not play a disabled audio source"));
  // No second Play call is made: enabling the component is what starts it.
  s->SetEnabled(true);
  EXPECT_TRUE(s->isPlaying()) << "play on awake, as the source comes back";
  // Deactivating the object stops the source just as disabling the component does. No frame is
  // stepped while it plays and the meter is never reset, so the zero peak below holds for the
  // whole test.
  s->gameObject()->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  StepFrames(5);
  EXPECT_EQ(meter.Peak(), 0.0f);
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipAndEndByThemselves) {
  // With no clip of its own, the source can only report that it is playing because of its
  // one-shots.
  auto* s = AddSource(nullptr);
  s->PlayOneShot(Tone(440, 0.25f));
  s->PlayOneShot(Tone(660, 0.5f), 0.5f);
  EXPECT_TRUE(s->isPlaying());
  StepFrames(10);
  EXPECT_GT(meter.Peak(), 0.2f);
  // Together with the 10 frames above this is about 0.67 s, past the longer one-shot's 0.5 s.
  StepSeconds(0.5f);
  EXPECT_FALSE(s->isPlaying());
  meter.Reset();
  StepFrames(10);
  EXPECT_EQ(meter.Peak(), 0.0f);
}

TEST_F(AudioSourceTest, VolumeMuteAndListenerVolumeScaleTheMix) {
  AddListener();
  auto* s = AddSource(Tone(440, 5.0f));
  s->loop = true;
  s->Play();
  StepFrames(2);
  // Gain changes glide over a few milliseconds; measure after they settle.
  auto level = [&] {
    StepFrames(2);
    meter.Reset();
    StepFrames(20);
    return meter.Rms(0);
  };
  const double full = level();
  ASSERT_GT(full, 0.05);
  s->volume = 0.5f;
  EXPECT_NEAR(level() / full, 0.5, 0.02);
  // The source's own 0.5 still applies, so the two factors multiply to 0.25 of the full level.
  AudioListener::SetVolume(0.5f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.5f);
  EXPECT_NEAR(level() / full, 0.25, 0.02);
  AudioListener::SetVolume(0);
  EXPECT_EQ(level(), 0.0);
  EXPECT_TRUE(s->isPlaying()) << "a silent listener does not stop anything";
  // The listener is turned up again first, so the silence that follows can only come from the
  // mute.
  AudioListener::SetVolume(1);
  s->mute = true;
  EXPECT_EQ(level(), 0.0);
}

TEST_F(AudioSourceTest, MixerGroupsScaleTheirSources) {
  auto mixer = std::make_shared<AudioMixer>();
  auto music = mixer->AddGroup("Music");
  auto sfx = mixer->AddGroup("SFX");
  mixer->ExposeVolume("Music", music);
  mixer->ExposeVolume("SFX", sfx);
  mixer->ExposeVolume("Master", mixer->master());
  auto* a = AddSource(Tone(440, 10.0f));
  auto* b = AddSource(Tone(550, 10.0f));
  a->outputAudioMixerGroup = sfx;
  // This source is routed now but not started until the end, so in the table only the effects tone
  // sounds and Music at -80 dB must leave the level unchanged.
  b->outputAudioMixerGroup = music;
  a->Play();
  // Gain changes glide over a few milliseconds; measure after they settle.
  auto level = [&] {
    StepFrames(2);
    meter.Reset();
    StepFrames(20);
    return meter.Rms(0);
  };
  StepFrames(2);
  const double full = level();
  ASSERT_GT(full, 0.05);
  struct Case {
    const char* parameter;
    // The level expected relative to all faders at 0 dB: -20 dB is 10^(-20/20) = 0.1. Master
    // counts because it is the parent of both groups.
    float dB;
    double ratio;
  } cases[] = {{"SFX", -6.0206f, 0.5}, {"SFX", -80, 0}, {"SFX", -200, 0}, {"SFX", 0, 1},
               {"Music", -80, 1}, {"Master", -80, 0}, {"Master", -20, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parameter) + " at " + std::to_string(c.dB) + " dB");
    // Settings last from one case to the next, so all three faders go back to 0 dB; otherwise an
    // earlier -80 on SFX would silence the later cases.
    mixer->SetFloat("Music", 0);
    mixer->SetFloat("SFX", 0);
    mixer->SetFloat("Master", 0);
    ASSERT_TRUE(mixer->SetFloat(c.parameter, c.dB));
    // Silence is compared exactly, because at -80 dB or below the gain is zero and not merely
    // small.
    if (c.ratio == 0)
      EXPECT_EQ(level(), 0.0);
    else
      EXPECT_NEAR(level() / full, c.ratio, 0.02);
  }
  // The music source next to a silenced effects group is still heard.
  mixer->SetFloat("Master", 0);
  mixer->SetFloat("SFX", -80);
  b->Play();
  StepFrames(2);
  EXPECT_GT(level(), 0.05);
}

TEST_F(AudioSourceTest, DistanceFadesThreeDimensionalSounds) {
  AddListener({0, 0, 0});
  struct Case {
    AudioRolloffMode mode;
    float distance;
    // With minDistance 1 and maxDistance 10, linear gain is 1 - (d - 1) / 9, so 5.5 gives 0.5, and
    // anything closer than 1 stays at full level. Logarithmic gain is 1 / d, so 4 gives 0.25.
    double expected;  // gain relative to the same sound at the listener
  } cases[] = {
      {AudioRolloffMode::Linear, 0.5f, 1.0},    {AudioRolloffMode::Linear, 5.5f, 0.5},
      {AudioRolloffMode::Linear, 10.0f, 0.0},   {AudioRolloffMode::Linear, 30.0f, 0.0},
      {AudioRolloffMode::Logarithmic, 4, 0.25}, {AudioRolloffMode::Logarithmic, 10, 0.1},
      {AudioRolloffMode::Logarithmic, 30, 0.1},  // held at its value from maxDistance on
  };
  auto levelAt = [&](AudioRolloffMode mode, float distance) {
    // Straight ahead, so panning does not change the level.
    auto* s = AddSource(Tone(440, 10.0f), {0, 0, distance}, 1.0f);
    s->rolloffMode = mode;
    s->minDistance = 1;
    s->maxDistance = 10;
    s->Play();
    StepFrames(2);
    meter.Reset();
    StepFrames(20);
    // The source is removed and a frame stepped so that its tone does not leak into the next
    // measurement.
    Destroy(s->gameObject());
    StepFrames(1);
    return meter.Rms(0) + meter.Rms(1);
  };
  // Distance 0 lies within minDistance, so this is the unattenuated level the others are divided
  // by.
  const double reference = levelAt(AudioRolloffMode::Linear, 0);
  ASSERT_GT(reference, 0.05);
  for (const Case& c : cases) {
    SCOPED_TRACE("distance " + std::to_string(c.distance));
    const double level = levelAt(c.mode, c.distance);
    if (c.expected == 0)
      EXPECT_EQ(level, 0.0);
    else
      EXPECT_NEAR(level / reference, c.expected, 0.02);
  }
}

TEST_F(AudioSourceTest, TwoDimensionalSoundsIgnoreDistance) {
  AddListener();
  auto* s = AddSource(Tone(440, 5.0f), {0, 0, 1000}, 0.0f);
  s->Play();
  StepFrames(20);
  EXPECT_GT(meter.Peak(), 0.2f);
}

TEST_F(AudioSourceTest, ThreeDimensionalSoundsArePannedByTheListenersPose) {
  // +x is the listener's right; turning the listener round swaps the sides.
  struct Case {
    Vector3 listenerEuler;
    Vector3 sourcePosition;
    int louder;  // channel, 0 = left
  } cases[] = {
      {{0, 0, 0}, {5, 0, 0}, 1},
      {{0, 0, 0}, {-5, 0, 0}, 0},
      {{0, 180, 0}, {5, 0, 0}, 0},
      {{0, 90, 0}, {0, 0, -5}, 1},  // facing +x, -z is on the right
  };
  auto* listener = AddListener();
  for (const Case& c : cases) {
    // One listener is turned from case to case, so its pose must be read anew and not kept from
    // when it was added.
    listener->transform()->SetEulerAngles(c.listenerEuler);
    auto* s = AddSource(Tone(440, 5.0f), c.sourcePosition, 1.0f);
    // Keeps sources 5 units away well within range, so the sides differ through panning and not
    // through one fading out.
    s->maxDistance = 100;
    s->Play();
    StepFrames(2);
    meter.Reset();
    StepFrames(10);
    // 1 - louder picks the opposite channel. Asking for twice its level rules out a pass on a
    // slight imbalance.
    EXPECT_GT(meter.Rms(c.louder), 2 * meter.Rms(1 - c.louder))
        << "source at " << c.sourcePosition.x << "," << c.sourcePosition.z << " turned " << c.listenerEuler.y;
    Destroy(s->gameObject());
    StepFrames(1);
  }
}

TEST_F(AudioSourceTest, ListenerFollowsItsTransform) {
  auto* listener = AddListener({0, 0, 0});
  auto* s = AddSource(Tone(440, 10.0f), {100, 0, 0}, 1.0f);
  s->rolloffMode = AudioRolloffMode::Linear;
  s->maxDistance = 10;
  s->Play();
  StepFrames(10);
  EXPECT_EQ(meter.Peak(), 0.0f);
  // Only the listener moves: the distance falls from 100 to 2, which is inside maxDistance, and
  // the source becomes audible without being touched.
  listener->transform()->SetPosition({98, 0, 0});
  StepFrames(2);
  meter.Reset();
  StepFrames(10);
  EXPECT_GT(meter.Peak(), 0.1f);
}

TEST_F(AudioSourceTest, SameRunTwiceMixesTheSameSamples) {
  auto run = [&] {
    // Set before Reset, which clears the samples but carries this flag over.
    meter.keep = true;
    meter.Reset();
    auto* a = AddSource(Tone(440, 1.0f), {3, 0, 2}, 1.0f);
    auto* b = AddSource(Tone(523, 1.0f), {-2, 0, 5}, 0.5f);
    b->pitch = 0.8f;
    a->Play();
    StepFrames(7);
    // The second source starts seven frames after the first, so the comparison also covers a start
    // in the middle of a running mix.
    b->Play();
    StepFrames(30);
    Destroy(a->gameObject());
    Destroy(b->gameObject());
    // Lets the destroyed sources leave the mix, so the second run begins from the same silence as
    // the first.
    StepFrames(1);
    return meter.samples;
  };
  // Added once outside the lambda, so both runs are heard by the same single listener.
  AddListener();
  auto first = run();
  auto second = run();
  ASSERT_FALSE(first.empty());
  // Exact equality of the floats, with no tolerance: the mix must depend only on the steps taken,
  // not on real time or on what played before.
  EXPECT_EQ(first, second);
}

class AudioVoiceLimitTest : public AudioFixture {
 protected:
  // SetUp copies maxVoices into the device settings, and it runs after the constructor. Setting it
  // in a test body would come too late.
  AudioVoiceLimitTest() { maxVoices = 2; }
};

TEST_F(AudioVoiceLimitTest, LeastImportantSourcesGoQuietButPlayOn) {
  // Three tones at different pitches, so any two of them are equally loud together; only the
  // two most important are heard.
  auto* low = AddSource(Tone(300, 3.0f, 22050, 0.3f));
  auto* mid = AddSource(Tone(410, 3.0f, 22050, 0.3f));
  auto* top = AddSource(Tone(530, 3.0f, 22050, 0.3f));
  // A lower number matters more: once all three play, top (0) and mid (100) hold the two voices
  // and low (200) loses its own.
  low->priority = 200;
  mid->priority = 100;
  top->priority = 0;
  mid->Play();
  low->Play();
  StepFrames(10);
  meter.Reset();
  StepFrames(10);
  const double two = meter.Rms(0);
  top->Play();
  StepFrames(2);
  meter.Reset();
  StepFrames(10);
  // The tones have equal amplitude and different pitches, so their energies add: a third voice
  // would raise the RMS by about sqrt(3/2), or 22%, far outside the 5% allowed.
  EXPECT_NEAR(meter.Rms(0), two, two * 0.05) << "still two voices";
  EXPECT_TRUE(low->isPlaying()) << "the outranked source plays on, unheard";
  // Counts every frame since low started, 10 + 10 + 2 + 10 = 32, so its clock ran on while it had
  // no voice.
  EXPECT_NEAR(low->time(), 32 / 60.0, 1e-4);
  top->Stop();
  // By the end of the test low and mid have played 82 frames, about 1.4 s of their 3 s, so both
  // are still there to be measured.
  StepFrames(40);
  meter.Reset();
  StepFrames(10);
  EXPECT_NEAR(meter.Rms(0), two, two * 0.05) << "and gets its voice back";
}

}  // namespace
