/*
 * Checks the block cipher routines against known answers, a second implementation and their own
 * inverse. A key is first spread into a schedule of round keys and the substitution table into a
 * larger lookup table; the routines then work on whole blocks in place. Simple replacement treats
 * blocks independently, whereas the feedback and imitation modes keep a running value that the
 * caller passes in and gets back updated.
 */
#include "lib/crypto/gost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes FromHex(const std::string& hex) {
  Bytes out;
  // Digits are taken in pairs; a single digit left at the end is ignored.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// The published vectors write a block as one big-endian 64-bit number whose low
// half is N1, and the key as big-endian words K1..K8; here both are
// little-endian, so the block's bytes and each key word's bytes are reversed.
Bytes BlockFromPublished(const std::string& hex) {
  Bytes b = FromHex(hex);
  std::reverse(b.begin(), b.end());
  return b;
}

TGostKey KeyFromPublished(const std::string& hex) {
  const Bytes b = FromHex(hex);
  TGostKey key;
  // i / 4 * 4 is the start of the word and 3 - i % 4 counts backwards within it, so bytes 0 to 3
  // come from 3, 2, 1, 0 and byte 4 comes from 7. The published word ffeeddcc is stored as cc dd
  // ee ff.
  for (size_t i = 0; i < key.size(); ++i) key[i] = b[i / 4 * 4 + 3 - i % 4];
  return key;
}

const char kPublishedKey[] = "ffeeddccbbaa99887766554433221100f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff";

struct Cipher {
  TGostExpandedTab expanded;
  TGostSchedule encrypt;
  TGostSchedule decrypt;
  TGostSchedule imito;
  TGostKey key;

  // Builds all that the routines need from one key. The three schedules differ only in the order
  // and number of the key words, so a test picks the mode by picking the schedule.
  explicit Cipher(const TGostKey& k, const TGostCTab& table = kGostCTabParamZ) : key(k) {
    EXPANDCRYPTOTAB(expanded, table);
    GetCKey32(key, encrypt);
    Get32DKey(key, decrypt);
    Get16CKey(key, imito);
  }
};

// A direct reading of the standard, independent of the expanded table: nibble
// by nibble substitution, and an exchange of the halves after every round but
// the last round of a 32-round cycle.
void ReferenceCycle(uint8_t* block, const TGostCTab& table, const uint32_t* k, int rounds) {
  uint32_t n1 = 0;
  uint32_t n2 = 0;
  for (int i = 3; i >= 0; --i) {
    // Bytes are taken from the highest down, so block[0] ends up lowest in n1 and block[4] lowest
    // in n2.
    n1 = n1 << 8 | block[i];
    n2 = n2 << 8 | block[4 + i];
  }
  for (int r = 0; r < rounds; ++r) {
    // The sum wraps at 32 bits, as the cipher requires.
    const uint32_t sum = n1 + k[r];
    uint32_t s = 0;
    // Row g of the table replaces the g-th nibble counted from the lowest; a sum ending in 5 takes
    // entry 5 of row 0.
    for (int g = 0; g < 8; ++g) s |= uint32_t{table[g * 16 + ((sum >> (4 * g)) & 15)]} << (4 * g);
    const uint32_t f = (s << 11) | (s >> 21);
    // The last of 32 rounds changes n2 and leaves the halves in place. With that, running the
    // round keys in reverse order undoes the cycle. A 16-round cycle exchanges them every time.
    if (rounds == 32 && r == 31) {
      n2 ^= f;
    } else {
      const uint32_t next = n2 ^ f;
      n2 = n1;
      n1 = next;
    }
  }
  for (int i = 0; i < 4; ++i) {
    block[i] = static_cast<uint8_t>(n1 >> (8 * i));
    block[4 + i] = static_cast<uint8_t>(n2 >> (8 * i));
  }
}

TEST(Gost, SimpleReplacementKnownAnswers) {
  const Cipher c(KeyFromPublished(kPublishedKey));
  const std::pair<const char*, const char*> vectors[] = {
      {"fedcba9876543210", "4ee901e5c2d8ca3d"}, {"92def06b3c130a59", "2b073f0494f372a0"},
      {"db54c704f8189d20", "de70e715d3556e48"}, {"4a98fb2e67a8024c", "11d8d9e9eacfbc1e"},
      {"8912409b17b57e41", "7c68260996c67efb"},
  };
  Bytes all, allCipher;
  for (const auto& [plain, cipher] : vectors) {
    Bytes block = BlockFromPublished(plain);
    all.insert(all.end(), block.begin(), block.end());
    SIMPLE(1, block.data(), c.expanded, 32, c.encrypt);
    EXPECT_EQ(block, BlockFromPublished(cipher)) << plain;
    allCipher.insert(allCipher.end(), block.begin(), block.end());

    Bytes reference = BlockFromPublished(plain);
    ReferenceCycle(reference.data(), kGostCTabParamZ, c.encrypt.data(), 32);
    EXPECT_EQ(reference, block) << "reference cycle " << plain;

    // Decryption is the same routine; only the order of the round keys differs.
    SIMPLE(1, block.data(), c.expanded, 32, c.decrypt);
    EXPECT_EQ(block, BlockFromPublished(plain));
  }
  // Five blocks in one call must equal five single calls, which shows that no block affects the
  // next.
  SIMPLE(5, all.data(), c.expanded, 32, c.encrypt);
  EXPECT_EQ(all, allCipher);
}

TEST(Gost, KeySchedules) {
  TGostKey key;
  // All four bytes of a word are equal, so its low byte is enough to name it in the strings below.
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i / 4 + 1);  // K_i = i
  auto words = [](const TGostSchedule& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>('0' + (s[i] & 0xFF));
    return out;
  };
  TGostSchedule s{};
  GetCKey32(key, s);
  // Encryption takes the eight words forwards three times and then backwards. Decryption is this
  // sequence read from its end: once forwards, three times backwards.
  EXPECT_EQ(words(s, 32), "12345678123456781234567887654321");
  Get32DKey(key, s);
  EXPECT_EQ(words(s, 32), "12345678876543218765432187654321");
  Get16CKey(key, s);
  EXPECT_EQ(words(s, 16), "1234567812345678");
  EXPECT_EQ(s[0], 0x01010101u);
}

TEST(Gost, ExpandedTableLayout) {
  TGostCTab table{};
  // Entry c of row r is (r + c) & 15, so rows differ and a mix-up of two rows shows.
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>((i / 16 + i) & 15);
  TGostExpandedTab x{};
  EXPANDCRYPTOTAB(x, table);
  for (int j = 0; j < 4; ++j) {
    for (int h = 0; h < 16; ++h) {
      for (int l = 0; l < 16; ++l) {
        // Each section of 256 merges two rows: the odd one gives the high nibble, the even one the
        // low. For j = 0, h = 2, l = 5, entry 37 is 3 * 16 + 5 = 53.
        ASSERT_EQ(x[j * 256 + h * 16 + l],
                  table[(2 * j + 1) * 16 + h] * 16 + table[2 * j * 16 + l]);
      }
    }
  }
}

TEST(Gost, GammaWithFeedback) {
  const Cipher c(KeyFromPublished(kPublishedKey));
  const Bytes plain = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718");  // 3 blocks+
  const TGostSynchro iv = {1, 2, 3, 4, 5, 6, 7, 8};

  // Each cipher block is the plain block xor the encryption of the previous
  // cipher block (the synchro for the first).
  Bytes expected(plain.begin(), plain.begin() + 24);
  Bytes feedback(iv.begin(), iv.end());
  for (int b = 0; b < 3; ++b) {
    // The feedback is enciphered first and then xored into the plain block; the resulting cipher
    // block becomes the next feedback.
    SIMPLE(1, feedback.data(), c.expanded, 32, c.encrypt);
    for (int i = 0; i < 8; ++i) expected[b * 8 + i] ^= feedback[i];
    feedback.assign(expected.begin() + b * 8, expected.begin() + b * 8 + 8);
  }

  Bytes data(plain.begin(), plain.begin() + 24);
  TGostSynchro synchro = iv;
  GAMMALE(1, data.data(), c.expanded, synchro, 32, c.encrypt);
  GAMMALE(2, data.data() + 8, c.expanded, synchro, 32, c.encrypt);  // carried over
  EXPECT_EQ(data, expected);
  // After the call the synchro holds the last cipher block, which is what lets a later call
  // continue the chain.
  EXPECT_TRUE(std::equal(synchro.begin(), synchro.end(), data.begin() + 16));

  synchro = iv;
  // Decryption uses the encrypt schedule too, because both directions xor with the same enciphered
  // feedback. The synchro must be set back to the start first.
  GAMMALD(3, data.data(), c.expanded, synchro, 32, c.encrypt);
  EXPECT_EQ(data, Bytes(plain.begin(), plain.begin() + 24));
  EXPECT_TRUE(std::equal(synchro.begin(), synchro.end(), expected.begin() + 16));
}

TEST(Gost, ImitationInsert) {
  const Cipher c(KeyFromPublished(kPublishedKey));
  const Bytes data = FromHex("92def06b3c130a59db54c704f8189d204a98fb2e67a8024c");
  TGostSynchro expected{};
  for (int b = 0; b < 3; ++b) {
    // Each block is xored into the running value, which then passes through 16 rounds; the data
    // itself stays unchanged.
    for (int i = 0; i < 8; ++i) expected[i] ^= data[b * 8 + i];
    ReferenceCycle(expected.data(), kGostCTabParamZ, c.imito.data(), 16);
  }
  TGostSynchro value{};
  IMITO(3, data.data(), c.expanded, value, 16, c.imito);
  EXPECT_EQ(value, expected);

  // Chaining: the value after two blocks continues with the third.
  TGostSynchro chained{};
  IMITO(2, data.data(), c.expanded, chained, 16, c.imito);
  IMITO(1, data.data() + 16, c.expanded, chained, 16, c.imito);
  EXPECT_EQ(chained, value);
}

TEST(Gost, RandomKeyAndTable) {
  TGostKey a{}, b{};
  RandomCKey(a);
  RandomCKey(b);
  EXPECT_NE(a, b);

  TGostCTab t{}, u{};
  RandomCTab(t);
  RandomCTab(u);
  EXPECT_NE(t, u);
  for (int row = 0; row < 8; ++row) {
    // A usable row holds each value from 0 to 15 once, so after sorting, entry i must equal i. A
    // repeated value would fail even though the two tables differ.
    Bytes r(t.begin() + row * 16, t.begin() + row * 16 + 16);
    std::sort(r.begin(), r.end());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r[i], i) << "row " << row;
  }
}

}  // namespace
