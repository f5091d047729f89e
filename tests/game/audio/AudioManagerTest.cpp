// The manager itself: one instance, its music source, and the sources it cleans up.
#include <gtest/gtest.h>

#include "tests/game/audio/GameAudioFixture.h"

using namespace engine;

namespace gameaudio {
namespace {

// Exercises the audio manager with short generated tones instead of shipped sounds. A set's Play
// call adds a source to the manager's currentClips, and from there a source leaves either through
// the periodic cleanup, once it has finished, or through StopClip. The tests hold Ref handles to
// sources and objects, which turn empty on destruction, so they can tell a removed component from
// a removed object.
class AudioManagerTest : public GameAudioFixture {
 protected:
  ConfiguredAudioClips Set(const std::string& description, std::shared_ptr<AudioClip> clip) {
    ConfiguredAudioClips s;
    s.clipDescription = description;
    s.clips = {std::move(clip)};
    s.worldPlayType = ConfiguredAudioClips::EAudioPlayType::Play2D;
    return s;
  }
};

TEST_F(AudioManagerTest, ASecondManagerRemovesItself) {
  // The scene's name matters: it ends the error message that the second manager logs.
  LoadEmptyScene("Level");
  AudioManager* first = AddManager();
  ASSERT_EQ(AudioManager::instance.Get(), first);
  SceneObject* other = CreateObject("Other");
  other->AddComponent<AudioManager>();
  EXPECT_TRUE(Logged("Удали инстанс AudioMaanger когда закончишь со сцены : Level"));
  EXPECT_EQ(errorCount(), 1);
  // The surplus component is checked only after a frame, since its removal is not complete when
  // AddComponent returns.
  StepFrame();
  EXPECT_EQ(AudioManager::instance.Get(), first);
  EXPECT_EQ(other->GetComponent<AudioManager>(), nullptr);
  EXPECT_EQ(other->GetComponent<AudioSource>(), nullptr);  // it went before making a music source
  ASSERT_TRUE(first->m_audioSource);
  EXPECT_EQ(first->m_audioSource->gameObject(), first->gameObject());
  EXPECT_EQ(AudioManager::Get(), first);
}

TEST_F(AudioManagerTest, GetMakesAManagerWhenThereIsNone) {
  AudioManager* m = AudioManager::Get();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->gameObject()->name(), "AudioManager");
  EXPECT_NE(m->m_audioSource.Get(), nullptr);
  EXPECT_EQ(AudioManager::Get(), m);
  // A music source set in the data is kept.
  DestroyImmediate(m->gameObject());
  SceneObject* o = CreateObject("Rig");
  // Keeping the object inactive lets the test assign m_audioSource before the manager wakes; on an
  // active object it would wake without one and make its own.
  o->SetActive(false);
  auto* own = o->AddComponent<AudioSource>();
  auto* manager = o->AddComponent<AudioManager>();
  manager->m_audioSource = own;
  o->SetActive(true);
  EXPECT_EQ(AudioManager::Get(), manager);
  EXPECT_EQ(o->GetComponents<AudioSource>().size(), 1u);
}

TEST_F(AudioManagerTest, StoppedSourcesAreCleanedUpEachPhysicsStep) {
  AudioManager* m = AddManager();
  // Only the 0.1 s tone can end by itself during the test; the 5 s tones are still playing when
  // the cleanup runs.
  ConfiguredAudioClips shortSet = Set("Short", Tone(300, 0.1f)), longSet = Set("Long", Tone(400, 5));
  ConfiguredAudioClips goneSet = Set("Gone", Tone(500, 5));
  shortSet.Play();
  longSet.Play();
  goneSet.Play();
  ASSERT_EQ(m->currentClips.size(), 3u);
  // The list follows the order of the Play calls, so the three indexes match short, long and gone.
  Ref<AudioSource> finished = m->currentClips[0], playing = m->currentClips[1], gone = m->currentClips[2];
  Ref<SceneObject> finishedObject = finished->gameObject();
  Destroy(gone->gameObject());  // destroyed by someone else
  bool sawRemoval = false;
  // Stops at the first frame that shows a removal, because sOldAudio holds just the latest cleanup
  // and is empty again soon after. Twenty frames is the limit before the test gives up.
  for (int i = 0; i < 20 && !sawRemoval; ++i) {
    StepFrame();
    if (m->sOldAudio.size() == 1) {
      sawRemoval = true;
      EXPECT_EQ(m->sOldAudio[0].Get(), nullptr);  // the object went at the end of the frame
    }
  }
  ASSERT_TRUE(sawRemoval);
  EXPECT_FALSE(finishedObject);
  // The playing one stays; the one destroyed elsewhere stays too, as an empty reference.
  ASSERT_EQ(m->currentClips.size(), 2u);
  EXPECT_EQ(m->currentClips[0].Get(), playing.Get());
  EXPECT_FALSE(m->currentClips[1]);
  StepFrames(5);
  EXPECT_TRUE(m->sOldAudio.empty());  // only what the last cleanup removed
  EXPECT_EQ(m->currentClips.size(), 2u);
}

TEST_F(AudioManagerTest, StopClipStopsTheFirstSourceOfTheSet) {
  AudioManager* m = AddManager();
  ConfiguredAudioClips loop = Set("Loop", Tone(300, 5)), other = Set("Other", Tone(400, 5));
  loop.Play();
  loop.Play();
  struct StopCase {
    const ConfiguredAudioClips* set;
    bool stopped;
    size_t left;
  };
  // The cases run in order on the same two sources: a set that is not playing leaves 2, each stop
  // of the loop set takes one away, and a further stop finds nothing and returns false.
  const StopCase cases[] = {{&other, false, 2}, {&loop, true, 1}, {&loop, true, 0}, {&loop, false, 0}};
  for (const StopCase& c : cases) {
    // Cleared for each case, so a stop message from an earlier case cannot satisfy this one.
    logLines.clear();
    // Taken before StopClip, which drops the entry from the list.
    Ref<AudioSource> first = m->currentClips.empty() ? Ref<AudioSource>() : m->currentClips[0];
    Ref<SceneObject> object = first ? first->gameObject() : nullptr;
    EXPECT_EQ(AudioManager::StopClip(*c.set), c.stopped);
    EXPECT_EQ(m->currentClips.size(), c.left);
    EXPECT_EQ(Logged("Stop play source: audio_Loop"), c.stopped);
    StepFrame();
    if (c.stopped) {
      EXPECT_FALSE(first);   // the source went
      EXPECT_TRUE(object);  // its object stays
    }
  }
}

}  // namespace
}  // namespace gameaudio
