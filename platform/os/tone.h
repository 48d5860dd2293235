// A tone of a given pitch and length on the sound card, for the warnings a
// user must hear even when the desktop's bell is off: the countdown before
// the program ends, a clock that could not be set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace os {

inline constexpr unsigned kToneSampleRate = 22050;

// A sine tone of Hz for Ms milliseconds as signed 16-bit mono samples at
// Rate per second (Rate * Ms / 1000 of them, at most half the full scale);
// its first and last 5 ms rise and fall so that the speaker does not click.
// Hz or Ms at or below 0 give no samples.
std::vector<int16_t> ToneSamples(int Hz, int Ms, unsigned Rate = kToneSampleRate);

// Plays ToneSamples(Hz, Ms) on the ALSA device and returns once it has been
// played: 0, or ALSA's negative error code (no sound card, a busy device).
int PlayTone(int Hz, int Ms, const std::string& Device = "default");

// ALSA's text for an error code of PlayTone.
std::string ToneErrorText(int Error);

}  // namespace os
