#include "lib/checksum/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Bytes 0, 1, 2, ... n-1 (mod 256).
std::string Bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i);
  return s;
}

TEST(Base64, Rfc4648Vectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF\xFE", "+//+"},
  };
  for (const auto& [plain, encoded] : cases) {
    std::string out = "junk";
    Base64Encode(plain, out);
    EXPECT_EQ(out, encoded);
    Base64Decode(encoded, out);
    EXPECT_EQ(out, plain);
  }
}

TEST(Base64, FlagsAndLineBreaks) {
  struct Case {
    std::string source;
    int flags;
    std::string expected;
  };
  const std::string line =
      "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4";
  ASSERT_EQ(line.size(), 76u);
  const Case cases[] = {
      {"f", kBase64NoPadding, "Zg"},
      {"fo", kBase64NoPadding | kBase64NoLineBreaks, "Zm8"},
      {Bytes(57), 0, line + "\r\n"},
      {Bytes(57), kBase64NoLineBreaks, line},
      {Bytes(58), 0, line + "\r\nOQ=="},
      {Bytes(58), kBase64NoPadding, line + "\r\nOQ"},
      {Bytes(56), 0, line.substr(0, 72) + "Njc="},
  };
  for (const Case& c : cases) {
    std::string out;
    Base64Encode(c.source, out, c.flags);
    EXPECT_EQ(out, c.expected) << c.source.size() << " " << c.flags;
    EXPECT_LE(out.size(), Base64EncodeGetRequiredLength(c.source.size(), c.flags));
  }
}

TEST(Base64, RoundTripsThroughLineBreaks) {
  for (size_t n : {0u, 1u, 2u, 3u, 56u, 57u, 58u, 114u, 1000u}) {
    for (int flags = 0; flags < 4; ++flags) {
      std::string encoded, decoded;
      Base64Encode(Bytes(n), encoded, flags);
      EXPECT_LE(encoded.size(), Base64EncodeGetRequiredLength(n, flags)) << n;
      Base64Decode(encoded, decoded);
      EXPECT_EQ(decoded, Bytes(n)) << n << " " << flags;
      EXPECT_LE(decoded.size(), Base64DecodeGetRequiredLength(encoded.size()));
    }
  }
}

TEST(Base64, DecodeSkipsForeignCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {" Zm9v\r\nYmFy ", "foobar"},
      {"Zm9vYg", "foob"},  // no padding
      {"Zm9vY", "foo"},    // a single trailing character gives nothing
      {"=Z=g=", "f"},
  };
  for (const auto& [encoded, plain] : cases) {
    std::string out;
    Base64Decode(encoded, out);
    EXPECT_EQ(out, plain) << encoded;
  }
}

TEST(Base64, DecodeChar) {
  const std::pair<char, int> cases[] = {{'A', 0},  {'Z', 25}, {'a', 26},  {'z', 51},
                                        {'0', 52}, {'9', 61}, {'+', 62},  {'/', 63},
                                        {'=', -1}, {'-', -1}, {'\r', -1}, {'\xC0', -1}};
  for (const auto& [c, value] : cases) EXPECT_EQ(DecodeBase64Char(c), value) << c;
}

}  // namespace
