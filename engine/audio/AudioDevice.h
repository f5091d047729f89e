// The running game's sound output, over OpenAL Soft: one per runtime, made on first use
// (Runtime::Module<AudioDevice>()), mixing once a frame at the end of the frame.
//
// Output, chosen before the device is made (SetSettings):
//   Device    the default (or named) sound device, mixed by OpenAL's own thread in real time.
//   Loopback  OpenAL Soft's loopback device: each frame renders exactly the frame's unscaled
//             delta worth of samples (a fractional remainder carries over), so 20 s of frames
//             make 20 s of sound however fast they run. Headless runs and tests use this; the
//             mix can be written to a WAV file and watched block by block.
//   None      no sound: sources still play, advance and end on the frame clock, silently.
// When the device cannot be opened the output falls back to None, with one warning line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"

namespace engine {

class AudioListener;
class AudioSource;

enum class AudioOutput { Device = 0, Loopback = 1, None = 2 };

struct AudioDeviceSettings {
  AudioOutput output = AudioOutput::Device;
  std::string deviceName{};       // Device output: empty for the system default
  int loopbackFrequency = 44100;  // Hz, stereo
  std::string captureFile{};      // Loopback output: the mix is also written here as 16-bit WAV
  int maxVoices = 64;             // sounds heard at once; the rest play on silently by priority
};

class AudioDevice : public RuntimeModule, public FrameHook {
 public:
  // Read when a device is made; later devices see later settings.
  static void SetSettings(const AudioDeviceSettings& settings);
  static const AudioDeviceSettings& settings();

  explicit AudioDevice(Runtime& runtime);
  ~AudioDevice() override;

  // What is in use (None when the device asked for could not be opened).
  AudioOutput output() const;
  // Output rate in Hz; 0 with no output.
  int frequency() const;
  // Loopback: every sample frame rendered so far.
  int64_t renderedFrames() const;

  // Loopback: sees each rendered block (interleaved stereo, -1..1) right after it is mixed.
  using BlockTap = std::function<void(const float* samples, int frames, int channels)>;
  void SetBlockTap(BlockTap tap);

  // Writes out the capture file now (it is also written when the device goes).
  void CloseCapture();

  float listenerVolume() const { return listenerVolume_; }
  void SetListenerVolume(float v);

  // Sources and listeners sign in while enabled.
  void AddSource(AudioSource* source);
  void RemoveSource(AudioSource* source);
  void AddListener(AudioListener* listener);
  void RemoveListener(AudioListener* listener);

  void OnFrameEnd() override;

 private:
  struct Impl;
  // Hands `voice` a sound-library voice, or takes it back; see AudioDevice.cpp.
  void ReleaseVoices(AudioSource* source);

  Runtime& runtime_;
  std::unique_ptr<Impl> impl_;
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
  float listenerVolume_ = 1;
};

}  // namespace engine
