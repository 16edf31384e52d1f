// The game's music and sounds on the desktop: the synthesized tune looped on one mixer channel,
// and the sounds of play on the others.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "front/desktop/sound_effects.h"
#include "engine/feedback.h"

struct Mix_Chunk;

namespace platform {

class Services;

namespace desktop {

// Opens the audio device and plays the tune while the game wants music. Without an audio device
// (a machine with no sound card) it logs one line and stays silent; the game plays on all the same.
class MusicPlayer {
 public:
  // Opens the audio device and makes the tune; problems are logged to `services`.
  explicit MusicPlayer(Services& services);
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // Starts the tune (fading in) or stops it (fading out) when the wish changes; cheap to call
  // every frame.
  void setWanted(bool wanted);
  // Whether an audio device is open, so that music can be heard at all.
  bool available() const { return chunk_ != nullptr; }
  // Whether the tune is meant to be playing now.
  bool playing() const { return playing_; }

 private:
  bool audioOpen_ = false;
  bool subsystemStarted_ = false;
  // The tune in the device's own sample format; the chunk points into it, so it lives as long.
  std::vector<std::uint8_t> buffer_;
  Mix_Chunk* chunk_ = nullptr;
  bool playing_ = false;
};

// Plays the sounds of play through the audio device that a MusicPlayer opened, on channels of
// their own; silent without a device.
class SoundPlayer {
 public:
  // Makes every sound in the device's format; problems are logged to `services`.
  explicit SoundPlayer(Services& services);
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // Plays each cue reported since the last call when `wanted`; forgets them otherwise.
  void play(const Feedback& feedback, bool wanted);

 private:
  struct Sound {
    std::vector<std::uint8_t> buffer;  // the samples the chunk points into
    Mix_Chunk* chunk = nullptr;
  };
  std::vector<Sound> sounds_;  // by cue, in the order of kHeardCues
  HeardCues heard_;
};

}  // namespace desktop
}  // namespace platform
