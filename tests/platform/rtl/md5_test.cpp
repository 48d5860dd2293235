/*
 * Computes digests through the init, update and final calls and compares them as lowercase hex
 * text. One test uses known digests, the other checks that the way a message is cut into updates
 * makes no difference.
 */
#include "platform/rtl/md5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The context must already have been through MD5Final, which fills in the digest.
std::string HexOf(const MD5Context& context) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const uint8_t byte : context.digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

std::string Digest(const std::string& message) {
  MD5Context context;
  MD5Init(context);
  MD5Update(context, message.data(), message.size());
  MD5Final(context);
  return HexOf(context);
}

// The reference suite of the MD5 definition, plus lengths around the padding
// boundaries (55, 56 and 64 bytes).
TEST(MD5, ReferenceSuiteAndPaddingBoundaries) {
  // Padding adds one marker byte and an 8-byte length to fill 64-byte blocks. 55 bytes fit
  // exactly, as 55 + 1 + 8 = 64; 56 bytes spill into a second block, and 64 need a further block
  // for the padding alone.
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {std::string("1234567890123456789012345678901234567890") +
           "1234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
      {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
  };
  for (const auto& c : cases) EXPECT_EQ(Digest(c.message), c.digest) << c.message.size();
}

TEST(MD5, FeedingInPiecesGivesTheSameDigest) {
  std::string message;
  // The values wrap at 256, and as 7 is odd the first 256 bytes all differ, so lost or swapped
  // input changes the message.
  for (int i = 0; i < 300; ++i) message += static_cast<char>(i * 7);
  // The sizes lie below, at and above the 64-byte block, so partial blocks are carried over
  // between updates.
  for (const size_t piece : {1u, 3u, 63u, 64u, 65u, 200u}) {
    MD5Context context;
    MD5Init(context);
    for (size_t at = 0; at < message.size(); at += piece) {
      // The last piece may be short: with 200, the 300 bytes go in as 200 and 100.
      MD5Update(context, message.data() + at, std::min(piece, message.size() - at));
    }
    MD5Final(context);
    EXPECT_EQ(HexOf(context), Digest(message)) << piece;
  }
}

}  // namespace
