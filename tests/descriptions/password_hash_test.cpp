#include "descriptions/password_hash.h"

#include <gtest/gtest.h>

#include "core/exceptions/exceptions.h"
#include "descriptions/file_hash.h"
#include "descriptions/md5_digest.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(MD5Digest, TextsInHexadecimal) {
  EXPECT_EQ(MD5StrString(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(MD5StrString("abc"), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(MD5String("abc", 3), MD5StrString("abc"));
  EXPECT_EQ(MD5_Raw(MD5StrDigest("abc")),
            testsupport::Hex("90 01 50 98 3C D2 4F B0 D6 96 3F 7D 28 E1 7F 72"));
}

// Hashes made independently from the stored format: salt, then the unpadded
// Base64 of 1000 MD5 rounds over salt, upper-cased password and pepper
// interleaved character by character.
TEST(PasswordHash, KnownHashesOfFixedSalts) {
  const struct {
    const char* salt;
    const char* password;
    const char* hash;
  } cases[] = {
      {"ABCDEFGHIJ", "abc", "ABCDEFGHIJ4lAvj+sJKZlqyRDC4bqE/A"},
      {"ABCDEFGHIJ", "ABC", "ABCDEFGHIJ4lAvj+sJKZlqyRDC4bqE/A"},
      {"ABCDEFGHIJ", "", "ABCDEFGHIJ84prELgFbCtlLAPDWatwVg"},
      {"0123456789", "пароль", "0123456789RX2b9smXA6DcqxNKHbRu5w"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PasswordHashWithSalt(c.salt, c.password), c.hash) << c.password;
    EXPECT_TRUE(ComparePassword(c.password, c.hash)) << c.password;
  }
  EXPECT_TRUE(ComparePassword("ПАРОЛЬ", "0123456789RX2b9smXA6DcqxNKHbRu5w"));
}

TEST(PasswordHash, NewHashesAreSlowSaltedAndKeepLetterCase) {
  const std::string first = GetPasswordHash("Secret");
  const std::string second = GetPasswordHash("Secret");
  ASSERT_EQ(first.size(), 32u);
  EXPECT_EQ(first.substr(0, 2), "$A");
  EXPECT_EQ(first.substr(2).find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"),
            std::string::npos);
  EXPECT_NE(first, second);
  EXPECT_TRUE(IsCurrentPasswordHash(first));
  EXPECT_TRUE(ComparePassword("Secret", first));
  EXPECT_TRUE(ComparePassword("Secret", second));
  for (const char* wrong : {"secret", "SECRET", "Secret1", "Secre", ""}) {
    EXPECT_FALSE(ComparePassword(wrong, first)) << wrong;
  }
  const std::string cyrillic = GetPasswordHash("Пароль");
  EXPECT_TRUE(ComparePassword("Пароль", cyrillic));
  EXPECT_FALSE(ComparePassword("ПАРОЛЬ", cyrillic));
}

TEST(PasswordHash, EarlierFormVerifiesButIsNotCurrent) {
  const std::string old = PasswordHashWithSalt("ABCDEFGHIJ", "abc");
  EXPECT_TRUE(ComparePassword("abc", old));
  EXPECT_FALSE(IsCurrentPasswordHash(old));
  EXPECT_FALSE(IsCurrentPasswordHash(""));
  EXPECT_FALSE(IsCurrentPasswordHash("$A"));
}

TEST(PasswordHash, DamagedCurrentHashesNeverMatch) {
  const std::string good = GetPasswordHash("abc");
  std::string flipped = good;
  flipped[20] = flipped[20] == 'A' ? 'B' : 'A';
  std::string badChar = good;
  badChar[31] = '*';
  for (const std::string& stored : {good.substr(0, 31), good + "A", flipped, badChar,
                                    std::string("$B") + good.substr(2), std::string("$")}) {
    EXPECT_FALSE(ComparePassword("abc", stored)) << stored;
  }
  EXPECT_TRUE(ComparePassword("abc", good));
}

TEST(PasswordHash, DamagedStoredHashesNeverMatch) {
  const std::string good = "ABCDEFGHIJ4lAvj+sJKZlqyRDC4bqE/A";
  for (const std::string& stored :
       {std::string(), std::string("ABCDEFGHI"), good.substr(0, 10), good.substr(0, 31), good + "A",
        std::string("abcdefghij4lAvj+sJKZlqyRDC4bqE/A"),
        std::string("ABCDEFGHIJ4lAvj+sJKZlqyRDC4bqE/a")}) {
    EXPECT_FALSE(ComparePassword("abc", stored)) << stored;
  }
}

TEST(PasswordHash, PepperIsASettingCheckedOnChange) {
  const std::string saved = PasswordHashPepper();
  EXPECT_EQ(saved, "4QWTZK71M");
  for (const char* bad : {"", "4QWTZK71", "4QWTZK71MX", "4qwtzk71m", "4QWTZK71-"}) {
    EXPECT_THROW(SetPasswordHashPepper(bad), EError) << bad;
  }
  const std::string current = GetPasswordHash("abc");
  SetPasswordHashPepper("ZZZZZZZZ9");
  EXPECT_EQ(PasswordHashWithSalt("ABCDEFGHIJ", "abc"), "ABCDEFGHIJiJsXrjaSrhEJG/1YFCo9gw");
  EXPECT_FALSE(ComparePassword("abc", "ABCDEFGHIJ4lAvj+sJKZlqyRDC4bqE/A"));
  EXPECT_FALSE(ComparePassword("abc", current));
  SetPasswordHashPepper(saved);
  EXPECT_TRUE(ComparePassword("abc", current));
}

class TStoppingEvaluator : public TMD5FileHashEvaluator {
  KALO_CLASS(TStoppingEvaluator, TMD5FileHashEvaluator)
 protected:
  bool GetBreaked() override { return true; }
};

TEST(FileHash, FilesAroundTheBlockSize) {
  TempDir dir;
  for (const size_t size : {0u, 1u, 32767u, 32768u, 32769u, 100000u}) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + i / 7);
    const std::string name = dir / ("f" + std::to_string(size));
    testsupport::WriteFile(name, bytes);
    EXPECT_EQ(GetFileHash_Hex(name), MD5StrString(bytes)) << size;
  }
  EXPECT_EQ(GetFileHash_Hex(dir / "f0"), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(MakeOwned<TStoppingEvaluator>()->GetFileHash(dir / "f1"), "");
  EXPECT_THROW(GetFileHash_Hex(dir / "missing"), Exception);
}

}  // namespace
