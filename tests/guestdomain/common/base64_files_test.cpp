#include "guestdomain/common/base64_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/exceptions/exceptions.h"
#include "lib/checksum/base64.h"
#include "platform/os/fault_fs.h"
#include "platform/rtl/exception.h"
#include "tests/support/damaged_copies.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = char(random());
  return bytes;
}

TEST(Base64FilesTest, RoundTripsAcrossBlockBoundaries) {
  TempDir dir;
  fs::create_directory(dir / "tmp");
  for (size_t size : {size_t(0), size_t(1), size_t(3072), size_t(3073), size_t(10) << 20}) {
    const std::string plain = RandomBytes(size, unsigned(size));
    WriteFile(dir / "a.zip", plain);
    WriteFile(dir / "a.b64", "old target");
    FileToBase64(dir / "a.zip", dir / "a.b64", dir / "tmp");
    std::string expected;
    Base64Encode(plain, expected, kBase64NoLineBreaks);
    ASSERT_EQ(ReadFile(dir / "a.b64"), expected) << size;
    FileFromBase64(dir / "a.b64", dir / "b.zip", "");
    ASSERT_EQ(ReadFile(dir / "b.zip"), plain) << size;
    EXPECT_FALSE(fs::exists(dir / "tmp/a.b64.tmp"));
    EXPECT_FALSE(fs::exists(dir / "b.zip.tmp"));
  }
}

TEST(Base64FilesTest, WrappedTextAndStaleTemporaryFiles) {
  TempDir dir;
  const std::string plain = RandomBytes(100000, 7);
  std::string wrapped;
  Base64Encode(plain, wrapped);  // CR LF after every 76 characters
  ASSERT_NE(wrapped.find("\r\n"), std::string::npos);
  WriteFile(dir / "in.b64", " " + wrapped + "\r\n\t\r\n");
  WriteFile(dir / "out.bin.tmp", "left by a dead run");
  FileFromBase64(dir / "in.b64", dir / "out.bin", "");
  EXPECT_EQ(ReadFile(dir / "out.bin"), plain);
  EXPECT_FALSE(fs::exists(dir / "out.bin.tmp"));
}

TEST(Base64FilesTest, DamagedTextFailsAndLeavesNoTarget) {
  TempDir dir;
  std::string good;
  Base64Encode("Регистрация ИГ, 3 строк", good, kBase64NoLineBreaks);
  ASSERT_EQ(good.back(), '=');
  int failures = 0;
  ForEachDamagedCopy(good, {0x01, 0x40, 0x80}, [&](const std::string& bad) {
    WriteFile(dir / "bad.b64", bad);
    fs::remove(dir / "out.bin");
    try {
      FileFromBase64(dir / "bad.b64", dir / "out.bin", "");
      std::string decoded;
      Base64Decode(bad, decoded);
      EXPECT_EQ(ReadFile(dir / "out.bin"), decoded) << bad;
      EXPECT_EQ(bad.size() % 4, 0u) << bad;
    } catch (const EError& e) {
      ++failures;
      EXPECT_NE(std::string(e.what()).find("не является текстом Base64"), std::string::npos);
      EXPECT_FALSE(fs::exists(dir / "out.bin")) << bad;
    }
    EXPECT_FALSE(fs::exists(dir / "out.bin.tmp")) << bad;
  });
  EXPECT_GT(failures, int(good.size()));
  for (const char* bad : {"QUJD=", "QU=D", "QUI=QUJD", "QQ==QQ==", "QUJD!", "Q"}) {
    WriteFile(dir / "bad.b64", bad);
    EXPECT_THROW(FileFromBase64(dir / "bad.b64", dir / "out.bin", ""), EError) << bad;
  }
}

TEST(Base64FilesTest, FailuresKeepTheOldTargetAndRemoveTheTemporaryFile) {
  TempDir dir;
  const std::string plain = RandomBytes(200000, 3);
  WriteFile(dir / "a.zip", plain);
  for (uint64_t nth = 1;; ++nth) {
    WriteFile(dir / "a.b64", "old");
    os::FaultFileSystem faults;
    faults.FailWrite(nth, ENOSPC);
    bool failed = false;
    {
      os::ScopedFileSystem scoped(&faults);
      try {
        FileToBase64(dir / "a.zip", dir / "a.b64", "");
      } catch (const EOSError&) {
        failed = true;
      }
    }
    EXPECT_FALSE(fs::exists(dir / "a.b64.tmp")) << nth;
    if (!failed) break;
    EXPECT_EQ(ReadFile(dir / "a.b64"), "old") << nth;
  }
  EXPECT_THROW(FileToBase64(dir / "absent.zip", dir / "a.b64", ""), EOSError);
  EXPECT_FALSE(fs::exists(dir / "a.b64.tmp"));
}

}  // namespace
