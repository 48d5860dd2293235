/*
 * Judges generated samples by their count, zero crossings and peaks, then plays a short tone on
 * ALSA's null device and on a device name that must fail.
 */
#include "platform/os/tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

int Peak(const std::vector<int16_t>& s, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  return peak;
}

TEST(Tone, ASineOfThePitchForTheLengthThatRisesAndFalls) {
  const std::vector<int16_t> s = os::ToneSamples(659, 310);
  ASSERT_EQ(s.size(), 22050u * 310 / 1000);
  int crossings = 0;
  for (size_t i = 1; i < s.size(); ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
  // A sine crosses zero twice in each cycle: 2 * 659 * 0.310 is about 408.6, with a margin of 2.
  EXPECT_NEAR(crossings, 2 * 659 * 0.310, 2);
  EXPECT_EQ(s.front(), 0);
  EXPECT_EQ(s.back(), 0);
  // At 22050 samples a second, 22 samples are just under one millisecond.
  EXPECT_LT(Peak(s, 0, 22), 16383 / 4) << "the first millisecond is still rising";
  EXPECT_GT(Peak(s, 1000, 2000), 16300);
  EXPECT_LE(Peak(s, 0, s.size()), 16383);
  for (auto [hz, ms] : {std::pair{0, 310}, {659, 0}, {-5, 10}})
    EXPECT_TRUE(os::ToneSamples(hz, ms).empty()) << hz << " Hz, " << ms << " ms";
}

TEST(Tone, PlaysOnAnAlsaDeviceOrSaysWhyNot) {
  EXPECT_EQ(os::PlayTone(659, 40, "null"), 0);
  const int err = os::PlayTone(659, 40, "kalo_no_such_device");
  EXPECT_LT(err, 0);
  EXPECT_FALSE(os::ToneErrorText(err).empty());
}

}  // namespace
