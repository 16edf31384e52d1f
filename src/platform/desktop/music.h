// The game's music on the desktop: the synthesized tune looped on one mixer channel.
#pragma once

#include <cstdint>
#include <vector>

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

}  // namespace desktop
}  // namespace platform
