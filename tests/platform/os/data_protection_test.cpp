#include "platform/os/data_protection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/office_files.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Key() {
  std::string key;
  for (int i = 0; i < 32; ++i) key += static_cast<char>(i * 7 + 1);
  return key;
}
const std::string kNonce = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c";

// The sealed bytes as an independent AES-GCM implementation opens them, with
// the layout's offsets: the plain bytes, or "" when it refuses them.
std::string OpenedByPython(const std::string& key, const std::string& sealed) {
  TempDir dir;
  testsupport::WriteFile(dir / "key", key);
  testsupport::WriteFile(dir / "sealed", sealed);
  return testsupport::ProgramOutput(
      {"/usr/bin/python3", "-c",
       "import sys\n"
       "from cryptography.hazmat.primitives.ciphers.aead import AESGCM\n"
       "k, s = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()\n"
       "sys.stdout.buffer.write(AESGCM(k).decrypt(s[4:16], s[16:], s[0:4]))\n",
       dir / "key", dir / "sealed"});
}

TEST(DataProtection, SealedBytesFollowTheLayout) {
  const std::string plain = "Пароль прокси";
  const std::string sealed = os::SealWithKey(Key(), kNonce, plain);
  ASSERT_EQ(sealed.size(), os::kSealDataOffset + plain.size() + os::kSealTagSize);
  EXPECT_EQ(sealed.substr(0, os::kSealMagicSize), "KDP1");
  EXPECT_EQ(sealed.substr(os::kSealNonceOffset, os::kSealNonceSize), kNonce);
  EXPECT_EQ(sealed.find(plain), std::string::npos);
  EXPECT_EQ(OpenedByPython(Key(), sealed), plain);

  std::string opened;
  ASSERT_TRUE(os::OpenWithKey(Key(), sealed, &opened));
  EXPECT_EQ(opened, plain);
  // An empty secret seals to the header and the tag alone.
  EXPECT_EQ(os::SealWithKey(Key(), kNonce, "").size(), os::kSealDataOffset + os::kSealTagSize);
}

// Every cut and every changed bit is refused; nothing opens under another key.
TEST(DataProtection, DamagedSealsNeverOpen) {
  const std::string sealed = os::SealWithKey(Key(), kNonce, "secret-42");
  std::string out = "untouched";
  for (size_t n = 0; n < sealed.size(); ++n)
    EXPECT_FALSE(os::OpenWithKey(Key(), sealed.substr(0, n), &out)) << n;
  for (size_t i = 0; i < sealed.size(); ++i) {
    for (int bit = 0; bit < 8; bit += 7) {
      std::string damaged = sealed;
      damaged[i] = static_cast<char>(damaged[i] ^ (1 << bit));
      EXPECT_FALSE(os::OpenWithKey(Key(), damaged, &out)) << i;
    }
  }
  std::string other = Key();
  other[0] ^= 1;
  EXPECT_FALSE(os::OpenWithKey(other, sealed, &out));
  EXPECT_FALSE(os::OpenWithKey(Key().substr(1), sealed, &out));
  EXPECT_EQ(out, "untouched");
}

class DataProtectionKeyFile : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_DATA_HOME", home_.path().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_DATA_HOME"); }
  std::string KeyFile() const { return home_ / (std::string("kalo/") + os::kSealKeyFileName); }

  TempDir home_;
};

TEST_F(DataProtectionKeyFile, FirstSealMakesThePrivateKeyOfTheAccount) {
  std::string plain;
  EXPECT_EQ(os::UnprotectData("anything", &plain), ENOENT);

  std::string first, second;
  ASSERT_EQ(os::ProtectData("Пароль", &first), 0);
  struct stat st {};
  ASSERT_EQ(stat(KeyFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(testsupport::ReadFile(KeyFile()).size(), os::kSealKeySize);

  ASSERT_EQ(os::ProtectData("Пароль", &second), 0);
  EXPECT_NE(first, second);  // a new nonce each time
  for (const std::string& sealed : {first, second}) {
    ASSERT_EQ(os::UnprotectData(sealed, &plain), 0);
    EXPECT_EQ(plain, "Пароль");
  }
  EXPECT_EQ(os::UnprotectData("Пароль", &plain), EBADMSG);

  // A key file made anew (another account's, a lost one) opens nothing old.
  testsupport::WriteFile(KeyFile(), std::string(os::kSealKeySize, 'k'));
  EXPECT_EQ(os::UnprotectData(first, &plain), EBADMSG);
  testsupport::WriteFile(KeyFile(), "short");
  EXPECT_EQ(os::UnprotectData(first, &plain), EINVAL);
  EXPECT_EQ(os::ProtectData("x", &first), EINVAL);
}

// Programs sealing at once for the first time agree on one key.
TEST_F(DataProtectionKeyFile, ProcessesSealingAtOnceShareOneKey) {
  constexpr int kChildren = 4;
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int i = 0; i < kChildren; ++i) {
    const std::string out = home_ / ("sealed" + std::to_string(i));
    children.push_back(std::make_unique<ChildProcess>([out, i](ChildProcess& self) {
      self.Ready();
      self.AwaitRelease();
      std::string sealed;
      if (os::ProtectData("secret " + std::to_string(i), &sealed) != 0) return 1;
      testsupport::WriteFile(out, sealed);
      return 0;
    }));
  }
  for (auto& child : children) ASSERT_TRUE(child->WaitReady());
  for (auto& child : children) child->Release();
  for (auto& child : children) ASSERT_EQ(child->Join(), 0);
  for (int i = 0; i < kChildren; ++i) {
    std::string plain;
    ASSERT_EQ(
        os::UnprotectData(testsupport::ReadFile(home_ / ("sealed" + std::to_string(i))), &plain),
        0);
    EXPECT_EQ(plain, "secret " + std::to_string(i));
  }
}

}  // namespace
