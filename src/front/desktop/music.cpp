// Music and sound playback over SDL_mixer: the synthesized tune and sounds, converted once into
// the sample format the device was opened in (Mix_QuickLoad_RAW takes samples as they are); the
// tune loops on channel 0, which is kept for it, and the sounds take the other channels.
#include "front/desktop/music.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "front/desktop/melody.h"
#include "front/desktop/sound_effects.h"
#include "store/services.h"

namespace platform::desktop {

namespace {

constexpr int kMusicChannel = 0;
constexpr int kFadeInMilliseconds = 900;
constexpr int kFadeOutMilliseconds = 500;
constexpr int kMusicVolume = MIX_MAX_VOLUME * 3 / 5;

constexpr int kSoundChannels = 6;
constexpr int kSoundVolume = MIX_MAX_VOLUME * 4 / 5;

void logSilence(Services& services, const std::string& reason) {
  services.warn("Music is off: " + reason + "; the game plays on without sound.");
}

// Interleaved float samples in the device's own format, or an empty buffer (with `problem` set)
// when SDL cannot convert them.
std::vector<std::uint8_t> toDeviceFormat(const std::vector<float>& samples, int frequency,
                                         Uint16 format, int channels, std::string& problem) {
  std::vector<std::uint8_t> buffer;
  SDL_AudioCVT conversion;
  if (SDL_BuildAudioCVT(&conversion, AUDIO_F32SYS, static_cast<Uint8>(channels), frequency, format,
                        static_cast<Uint8>(channels), frequency) < 0) {
    problem = SDL_GetError();
    return buffer;
  }
  const std::size_t floatBytes = samples.size() * sizeof(float);
  buffer.resize(floatBytes * static_cast<std::size_t>(std::max(1, conversion.len_mult)));
  std::memcpy(buffer.data(), samples.data(), floatBytes);
  if (conversion.needed) {
    conversion.buf = buffer.data();
    conversion.len = static_cast<int>(floatBytes);
    if (SDL_ConvertAudio(&conversion) != 0) {
      problem = SDL_GetError();
      buffer.clear();
      return buffer;
    }
    buffer.resize(static_cast<std::size_t>(conversion.len_cvt));
  } else {
    buffer.resize(floatBytes);
  }
  return buffer;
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
  std::string problem;
  buffer_ = toDeviceFormat(samples, frequency, format, channels, problem);
  if (buffer_.empty()) {
    logSilence(services, "the tune cannot be converted (" + problem + ")");
    return;
  }
  chunk_ = Mix_QuickLoad_RAW(buffer_.data(), static_cast<Uint32>(buffer_.size()));
  if (chunk_ == nullptr) {
    logSilence(services, std::string("the tune cannot be loaded (") + Mix_GetError() + ")");
    return;
  }
  if (Mix_AllocateChannels(-1) < kMusicChannel + 1 + kSoundChannels) {
    Mix_AllocateChannels(kMusicChannel + 1 + kSoundChannels);
  }
  // The sounds never take the tune's channel.
  Mix_ReserveChannels(kMusicChannel + 1);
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
    // A tune still fading in stops at once: it has only just begun (a scene that switches the
    // music off as it starts asks for it one frame after the fade-in), and the mixer starts no
    // fade-out on a channel whose volume is still 0, so the tune would fade in all the same.
    // Whether that volume is still 0 depends on how far the audio thread has got, so the fade's
    // state decides, not the volume.
    if (Mix_FadingChannel(kMusicChannel) == MIX_FADING_IN) {
      Mix_HaltChannel(kMusicChannel);
    } else {
      Mix_FadeOutChannel(kMusicChannel, kFadeOutMilliseconds);
    }
  }
}

SoundPlayer::SoundPlayer(Services& services) {
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  // Without the music's device there is nothing to play on; that was logged already.
  if (Mix_QuerySpec(&frequency, &format, &channels) == 0) return;
  for (Cue cue : kHeardCues) {
    const std::vector<float> mono = synthesizeSound(cue, frequency);
    std::vector<float> samples(mono.size() * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < mono.size(); ++i) {
      for (int channel = 0; channel < channels; ++channel)
        samples[i * channels + channel] = mono[i];
    }
    Sound sound;
    std::string problem;
    sound.buffer = toDeviceFormat(samples, frequency, format, channels, problem);
    if (!sound.buffer.empty()) {
      sound.chunk =
          Mix_QuickLoad_RAW(sound.buffer.data(), static_cast<Uint32>(sound.buffer.size()));
    }
    if (sound.chunk == nullptr) {
      services.warn("The sounds of play are off: they cannot be made (" +
                    (problem.empty() ? std::string(Mix_GetError()) : problem) + ").");
      for (Sound& made : sounds_) Mix_FreeChunk(made.chunk);
      sounds_.clear();
      return;
    }
    Mix_VolumeChunk(sound.chunk, kSoundVolume);
    sounds_.push_back(std::move(sound));
  }
}

SoundPlayer::~SoundPlayer() {
  if (sounds_.empty()) return;
  for (int channel = kMusicChannel + 1; channel < Mix_AllocateChannels(-1); ++channel) {
    Mix_HaltChannel(channel);
  }
  for (Sound& sound : sounds_) Mix_FreeChunk(sound.chunk);
}

void SoundPlayer::play(const Feedback& feedback, bool wanted) {
  const std::vector<Cue> cues = heard_.take(feedback);
  if (!wanted || sounds_.empty()) return;
  for (Cue cue : cues) {
    // A cue that is seen only has no sound.
    const Cue* heard = std::find(std::begin(kHeardCues), std::end(kHeardCues), cue);
    const auto index = static_cast<std::size_t>(heard - std::begin(kHeardCues));
    // A free channel, or none: a sound that finds every channel busy is not missed much.
    if (index < sounds_.size()) Mix_PlayChannel(-1, sounds_[index].chunk, 0);
  }
}

}  // namespace platform::desktop
