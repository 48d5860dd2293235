#include "platform/os/tone.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace os {

namespace {

constexpr int kFadeMs = 5;
constexpr double kAmplitude = 16383;
// The device may buffer this much ahead (microseconds).
constexpr unsigned kLatencyUs = 100000;

// The device's handle closed on every road, and the configuration ALSA read
// for it freed again: it would otherwise stay cached for the process's life.
class Pcm {
 public:
  ~Pcm() {
    if (pcm_ != nullptr) snd_pcm_close(pcm_);
    snd_config_update_free_global();
  }
  snd_pcm_t** Out() { return &pcm_; }
  snd_pcm_t* Get() const { return pcm_; }

 private:
  snd_pcm_t* pcm_ = nullptr;
};

}  // namespace

std::vector<int16_t> ToneSamples(int Hz, int Ms, unsigned Rate) {
  if (Hz <= 0 || Ms <= 0 || Rate == 0) return {};
  const size_t count = static_cast<size_t>(Rate) * static_cast<size_t>(Ms) / 1000;
  const size_t fade = std::min(count / 2, static_cast<size_t>(Rate) * kFadeMs / 1000);
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) {
    double gain = 1;
    if (fade > 0)
      gain =
          std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(count - 1 - i) / fade});
    const double phase = 2 * std::numbers::pi * Hz * static_cast<double>(i) / Rate;
    samples[i] = static_cast<int16_t>(std::lround(kAmplitude * gain * std::sin(phase)));
  }
  return samples;
}

// ALSA's own complaints would go to standard error; the caller reports
// the code it gets instead.
void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

int PlayTone(int Hz, int Ms, const std::string& Device) {
  const std::vector<int16_t> samples = ToneSamples(Hz, Ms);
  if (samples.empty()) return 0;
  static const bool quiet = snd_lib_error_set_handler(&QuietAlsaError) == 0;
  (void)quiet;
  Pcm pcm;
  int err = snd_pcm_open(pcm.Out(), Device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (err < 0) return err;
  err = snd_pcm_set_params(pcm.Get(), SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           kToneSampleRate, 1, kLatencyUs);
  if (err < 0) return err;
  size_t done = 0;
  while (done < samples.size()) {
    snd_pcm_sframes_t n = snd_pcm_writei(pcm.Get(), samples.data() + done, samples.size() - done);
    if (n < 0) {
      // An underrun or a suspended device is recovered once; anything else
      // ends the tone.
      n = snd_pcm_recover(pcm.Get(), static_cast<int>(n), 1);
      if (n < 0) return static_cast<int>(n);
      continue;
    }
    done += static_cast<size_t>(n);
  }
  err = snd_pcm_drain(pcm.Get());
  return err < 0 ? err : 0;
}

std::string ToneErrorText(int Error) { return snd_strerror(Error); }

}  // namespace os
