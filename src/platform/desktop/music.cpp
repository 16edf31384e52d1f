// Music playback over SDL_mixer: the synthesized tune, converted once into the sample format the
// device was opened in (Mix_QuickLoad_RAW takes samples as they are), looped on one channel.
#include "platform/desktop/music.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/desktop/melody.h"
#include "platform/services.h"

namespace platform::desktop {

namespace {

constexpr int kMusicChannel = 0;
constexpr int kFadeInMilliseconds = 900;
constexpr int kFadeOutMilliseconds = 500;
constexpr int kMusicVolume = MIX_MAX_VOLUME * 3 / 5;

void logSilence(Services& services, const std::string& reason) {
  services.warn("Music is off: " + reason + "; the game plays on without sound.");
}

}  // namespace

MusicPlayer::MusicPlayer(Services& services) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    logSilence(services, std::string("no audio (") + SDL_GetError() + ")");
    return;
  }
  subsystemStarted_ = true;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) != 0) {
    logSilence(services, std::string("the audio device cannot be opened (") + Mix_GetError() + ")");
    return;
  }
  audioOpen_ = true;

  // The mixer may have been given another rate or channel count than asked for; the tune is made
  // for the device as it was opened.
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
    logSilence(services, std::string("the audio format is unknown (") + Mix_GetError() + ")");
    return;
  }
  const std::vector<float> samples = synthesizeMelody(frequency, channels);
  SDL_AudioCVT conversion;
  if (SDL_BuildAudioCVT(&conversion, AUDIO_F32SYS, static_cast<Uint8>(channels), frequency, format,
                        static_cast<Uint8>(channels), frequency) < 0) {
    logSilence(services, std::string("the tune cannot be converted (") + SDL_GetError() + ")");
    return;
  }
  const std::size_t floatBytes = samples.size() * sizeof(float);
  buffer_.resize(floatBytes * static_cast<std::size_t>(std::max(1, conversion.len_mult)));
  std::memcpy(buffer_.data(), samples.data(), floatBytes);
  if (conversion.needed) {
    conversion.buf = buffer_.data();
    conversion.len = static_cast<int>(floatBytes);
    if (SDL_ConvertAudio(&conversion) != 0) {
      logSilence(services, std::string("the tune cannot be converted (") + SDL_GetError() + ")");
      buffer_.clear();
      return;
    }
    buffer_.resize(static_cast<std::size_t>(conversion.len_cvt));
  } else {
    buffer_.resize(floatBytes);
  }
  chunk_ = Mix_QuickLoad_RAW(buffer_.data(), static_cast<Uint32>(buffer_.size()));
  if (chunk_ == nullptr) {
    logSilence(services, std::string("the tune cannot be loaded (") + Mix_GetError() + ")");
    return;
  }
  if (Mix_AllocateChannels(-1) <= kMusicChannel) Mix_AllocateChannels(kMusicChannel + 1);
  Mix_Volume(kMusicChannel, kMusicVolume);
}

MusicPlayer::~MusicPlayer() {
  if (chunk_ != nullptr) {
    Mix_HaltChannel(kMusicChannel);
    // A chunk made by Mix_QuickLoad_RAW does not own its samples: buffer_ frees them after this.
    Mix_FreeChunk(chunk_);
  }
  if (audioOpen_) Mix_CloseAudio();
  if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MusicPlayer::setWanted(bool wanted) {
  if (chunk_ == nullptr || wanted == playing_) return;
  playing_ = wanted;
  if (wanted) {
    // Music wanted again while it still fades out starts afresh rather than dying at the fade's
    // end.
    Mix_HaltChannel(kMusicChannel);
    Mix_FadeInChannel(kMusicChannel, chunk_, -1, kFadeInMilliseconds);
  } else {
    Mix_FadeOutChannel(kMusicChannel, kFadeOutMilliseconds);
  }
}

}  // namespace platform::desktop
