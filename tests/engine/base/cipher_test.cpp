// The table cipher.
#include "engine/base/cipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/exceptions.h"

namespace {

std::string Hex(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
    if (i + 1 < n) s += ' ';
  }
  return s;
}

tPSWD Prepared(const std::string& text) {
  tPSWD p;
  amPreparePswd(p, text);
  return p;
}

}  // namespace

// The expected bytes are worked out by hand from the word operations and the
// default tables: stored tables stay readable only while these hold.
TEST(Cipher, PreparedPasswordIsByteExact) {
  ASSERT_EQ(std::memcmp(&CipherTables(), &kDefaultCipherTables, sizeof(tCipherTables)), 0);
  const tPSWD p = Prepared("AB");
  // "AB" + pad bytes 2..7, words rotated right/left/right/left, XOR mask.
  EXPECT_EQ(Hex(p.bytes, 8), "87 9D B8 79 E2 D2 7A 96");
}

TEST(Cipher, PasswordImageAndItsInverse) {
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {"AB", std::string("AB") +
                 std::string(reinterpret_cast<const char*>(kDefaultCipherTables.pad) + 2, 6)},
      {"SECRET12", "SECRET12"},
      {"LONGPASSWORD", "LONGPASS"},  // cut to 8 characters
      {"\xCF\xE0\xF0\xEE\xEB\xFC",
       "\xCF\xE0\xF0\xEE\xEB\xFC" +
           std::string(reinterpret_cast<const char*>(kDefaultCipherTables.pad) + 6, 2)},
  };
  for (const Case& c : cases) {
    const tPSWD p = Prepared(c.text);
    std::string s;
    PwdToStr(&p, s);
    EXPECT_EQ(s, c.shown) << c.text;
    EXPECT_EQ(amPswdAddr(&p), &p);
  }
}

TEST(Cipher, EmptyPasswordMeansPlainData) {
  const tPSWD p = Prepared("");
  EXPECT_EQ(Hex(p.bytes, 8), "00 00 00 00 00 00 00 00");
  // A zero byte ends the password text.
  EXPECT_EQ(Hex(Prepared(std::string("\0XYZ", 4)).bytes, 8), Hex(p.bytes, 8));
  EXPECT_EQ(Hex(Prepared(std::string("AB\0Z", 4)).bytes, 8), "87 9D B8 79 E2 D2 7A 96");
  EXPECT_EQ(amPswdAddr(&p), nullptr);
  EXPECT_EQ(amPswdAddr(nullptr), nullptr);
  EXPECT_EQ(amCryptoChar(&p, 5), 0);
  EXPECT_EQ(amCryptoChar(nullptr, 5), 0);
  std::string s = "x";
  PwdToStr(&p, s);
  EXPECT_EQ(s, "");
}

TEST(Cipher, RecordKeysAreByteExact) {
  const tPSWD none{};
  struct Case {
    int32_t c1, c2;
    const char* key;
  } cases[] = {
      // E = 0x0123 + 0x4000 + 0x45 = 0x4168, B = 0x4545.
      {0x00012345, 0x40, "D3 FB 8B 3D BB BA F9 65"},
      // 0xFFFF + 0x0001 overflows: end-around carry gives E = 1.
      {0x00FFFF00, 0x0100, "01 00 02 00 00 00 00 80"},
  };
  for (const Case& c : cases) {
    PASS s;
    amInitPswd(none, c.c1, c.c2, s);
    EXPECT_EQ(Hex(s.key, 8), c.key) << std::hex << c.c1;
  }
  // With a password the key is XORed with its bytes.
  const tPSWD p = Prepared("AB");
  PASS s;
  amInitPswd(p, 0x00012345, 0x40, s);
  uint8_t expected[8] = {0xD3, 0xFB, 0x8B, 0x3D, 0xBB, 0xBA, 0xF9, 0x65};
  for (int i = 0; i < 8; ++i) expected[i] ^= p.bytes[i];
  EXPECT_EQ(Hex(s.key, 8), Hex(expected, 8));
}

TEST(Cipher, NextKeyEqualsInitWithTheNextNumber) {
  const tPSWD p = Prepared("pass");
  PASS a, b;
  amInitPswd(p, 77, 120, a);
  amInitPswd(p, 78, 120, b);
  EXPECT_NE(std::memcmp(a.key, b.key, 8), 0);
  amNextPswd(a);
  EXPECT_EQ(a.c1, 78);
  EXPECT_EQ(std::memcmp(a.key, b.key, 8), 0);
}

TEST(Cipher, DataRoundTripAndKeyOffset) {
  const tPSWD p = Prepared("pass");
  PASS s;
  amInitPswd(p, 1234, 40, s);
  std::string record =
      "\x01\x02\x03"
      "Some record text, 37 bytes long.....";
  const std::string plain = record;
  amCryptData(record.data() + 3, 3, static_cast<uint32_t>(record.size() - 3), s);
  EXPECT_EQ(record.substr(0, 3), plain.substr(0, 3));
  EXPECT_EQ(static_cast<uint8_t>(record[3]), static_cast<uint8_t>(plain[3]) ^ s.key[3]);
  EXPECT_EQ(static_cast<uint8_t>(record[8]), static_cast<uint8_t>(plain[8]) ^ s.key[0]);
  EXPECT_NE(record, plain);
  amCryptData(record.data() + 3, 3, static_cast<uint32_t>(record.size() - 3), s);
  EXPECT_EQ(record, plain);

  std::string page(64, 'q');
  amCryptAsso(page.data(), 64, 0x5A);
  EXPECT_EQ(page, std::string(64, 'q' ^ 0x5A));
  amCryptAsso(page.data(), 64, 0x5A);
  EXPECT_EQ(page, std::string(64, 'q'));
  // An unaligned stretch whose length is no multiple of a word: only its
  // bytes change.
  amCryptAsso(page.data() + 3, 13, 0x5A);
  EXPECT_EQ(page, std::string(3, 'q') + std::string(13, 'q' ^ 0x5A) + std::string(48, 'q'));
}

TEST(Cipher, PageByte) {
  const tPSWD p = Prepared("AB");  // 87 9D B8 79 E2 D2 7A 96
  // 0x0102: low byte 02 + 01 = 03, i = 3, k = 1: 0x79 rotated right by 1 is
  // 0xBC, XOR mask byte 0x91.
  EXPECT_EQ(amCryptoChar(&p, 0x0102), 0x2D);
  // A rotated byte equal to the mask byte is kept, so the result is not 0.
  tPSWD q = p;
  q.bytes[0] = kDefaultCipherTables.mask[0];
  EXPECT_EQ(amCryptoChar(&q, 0), kDefaultCipherTables.mask[0]);
  for (int n = -300; n < 3000; ++n) {
    ASSERT_NE(amCryptoChar(&p, static_cast<int16_t>(n)), 0) << n;
  }
}

TEST(Cipher, TablesAreASettingThatRefusesAZeroMaskByte) {
  tCipherTables other = kDefaultCipherTables;
  other.pad[7] = 'Z';
  SetCipherTables(other);
  std::string s;
  const tPSWD p = Prepared("ABCDEFG");
  PwdToStr(&p, s);
  EXPECT_EQ(s, "ABCDEFGZ");

  tCipherTables bad = kDefaultCipherTables;
  bad.mask[4] = 0;
  EXPECT_THROW(SetCipherTables(bad), EKSCException);
  EXPECT_EQ(CipherTables().pad[7], 'Z');  // unchanged
  SetCipherTables(kDefaultCipherTables);
}
