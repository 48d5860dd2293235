/*
 * Checks the binary-data store files down to their bytes: check sums, file names, the lock file,
 * backups and the heads of resources. Files are either written by the functions under test and
 * compared with bytes built by hand, or built by hand, often with one fault, and then read by
 * those functions. The lock file and the volumes carry sums of their own, so a test that aims at a
 * later check first has to make the sums right, by sealing the head again or by forging the last
 * bytes.
 */
#include "dblayer/bindata/bindata_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "dblayer/bindata/bindata_format.h"
#include "platform/classes/handle_stream.h"
#include "tests/dblayer/bindata/bindata_fixture.h"

namespace {

using namespace bindatatest;
using testsupport::Hex;

// The tests share the folder, names and byte builders of StoreTest but run under a suite name of
// their own.
class BinDataFilesTest : public StoreTest {};

TEST(BinDataFormat, CheckSums) {
  // This is the usual CRC-32 of "abc", 0x352441C2, without the final inversion.
  EXPECT_EQ(BinDataCrc(kCrcStart, "abc", 3), 0xCADBBE3Du);
  // The head of the layout's example: start 14, length 100, CRC 0, flags 0.
  EXPECT_EQ(ResourceCheckByte(Hex("62 64 0E 00 00 00 64 00 00 00 00 00 00 00 00").data()), 178);
  // 0x80000000 is the one int32 without a positive counterpart and is stored as 0x80000001;
  // 0x7FFFFFFF stays as it is.
  EXPECT_EQ(ResourceCrc(0x80000000u), static_cast<int32_t>(0x80000001u));
  EXPECT_EQ(ResourceCrc(0x7FFFFFFFu), 0x7FFFFFFF);
  // A head whose own CRC is 0x80000000 keeps it: |-2147483648 rem 255| = 128.
  std::string head = "bd" + std::string(9, '\x11');
  // ForgeCrc gives the four bytes that bring the running sum to the wanted value. With the 11
  // bytes before them they make up the 15 that the check byte covers.
  head += ForgeCrc(BinDataCrc(kCrcStart, head.data(), head.size()), 0x80000000u);
  ASSERT_EQ(BinDataCrc(kCrcStart, head.data(), 15), 0x80000000u);
  EXPECT_EQ(ResourceCheckByte(head.data()), 128);
}

TEST(BinDataFormat, Names) {
  // The volume number becomes two hex digits, 10 giving "0a". Numbers outside 0 to 255 do not fit
  // and give an empty name.
  const struct {
    int32_t n;
    const char* name;
  } cases[] = {{-1, ""}, {0, "/d/T.k00"}, {10, "/d/T.k0a"}, {255, "/d/T.kff"}, {256, ""}};
  for (const auto& c : cases) EXPECT_EQ(GetPartName("/d/T.KVL", c.n), c.name) << c.n;
  // The dot in the folder's name must not be taken for the start of an extension.
  EXPECT_EQ(GetPartName("/d.x/T", 1), "/d.x/T.k01");
  // The first letter of the extension is replaced by "$". An extension that does not start as a
  // store file's does gives an empty name.
  EXPECT_EQ(BinDataBackupName("/d/T.KVL"), "/d/T.$VL");
  EXPECT_EQ(BinDataBackupName("/d/T.k07"), "/d/T.$07");
  EXPECT_EQ(BinDataBackupName("/d/T.~07"), "");
}

TEST_F(BinDataFilesTest, NewLockFileIsByteExact) {
  CreateBinDataLockFile(LockName());
  const std::string bytes = FileBytes(LockName());
  // The head takes 14 bytes and the 256 volume sizes take four each: 14 + 1024 = 1038.
  ASSERT_EQ(bytes.size(), 1038u);
  EXPECT_EQ(bytes.substr(0, 14), "Merid+" + Hex("03 00 00 00 D1 50 4A 10"));
  EXPECT_EQ(bytes.substr(14), std::string(1024, '\0'));
  EXPECT_TRUE(IsValidBinDataLockFile(LockName()));

  // Given sizes, including a table whose CRC comes out as 0x80000000: the
  // lock-file CRC is stored as it is.
  int32_t sizes[256] = {};
  sizes[0] = 196;
  std::string body;
  // The sum runs over the size table, so the first 255 sizes are summed and the last one is forged
  // to reach the wanted CRC.
  for (int i = 0; i < 255; ++i) body += Le32(static_cast<uint32_t>(sizes[i]));
  const std::string last = ForgeCrc(BinDataCrc(kCrcStart, body.data(), body.size()), 0x80000000u);
  sizes[255] = static_cast<int32_t>(DecodeFixed32(last.data()));
  CreateBinDataLockFile(LockName(), sizes);
  EXPECT_EQ(FileBytes(LockName()), LockFileBytes(sizes));
  EXPECT_EQ(FileBytes(LockName()).substr(10, 4), Hex("00 00 00 80"));
  Owned<TStream> s(OpenBinDataFile(LockName()));
  int32_t read[256];
  ReadBinDataLockSizes(s.get(), LockName(), read);
  EXPECT_EQ(read[0], 196);
  EXPECT_EQ(read[255], sizes[255]);
}

// Store files follow the umask as table files do: a station of another
// system user on the shared folder opens them too.
TEST_F(BinDataFilesTest, NewStoreFilesTakeTheModeOfTableFiles) {
  // The umask belongs to the whole process, so it is set to a known value and restored. Mode 0666
  // without 022 leaves the expected 0644.
  const mode_t saved = ::umask(022);
  for (const std::string& name : {LockName(), GetPartName(LockName(), 1)}) {
    ASSERT_TRUE(CreateBinDataFileWhole(name, "x")) << name;
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << name;
  }
  ::umask(saved);
}

TEST_F(BinDataFilesTest, DamagedLockFiles) {
  const std::string good = LockFileBytes(nullptr);
  std::string head = good;
  head[3] = 'X';
  std::string sizeByte = good;
  // Byte 42 is the lowest byte of size 7. The file length and the signature stay right, so only
  // the CRC of the size table can fail.
  sizeByte[14 + 4 * 7] = 1;
  const struct {
    const char* what;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"1037 bytes", good.substr(0, 1037), "некорректный размер - 1037, должен быть 1038."},
      {"1039 bytes", good + "x", "некорректный размер - 1039, должен быть 1038."},
      {"empty", "", "некорректный размер - 0, должен быть 1038."},
      {"head", head, "Заголовок в файле блокировок бинарных данных повреждён."},
      {"size byte", sizeByte, "Блок размеров в файле блокировок бинарных данных повреждён."},
  };
  for (const auto& c : cases) {
    WriteBytes(LockName(), c.bytes);
    Owned<TStream> s(OpenBinDataFile(LockName()));
    int32_t sizes[256];
    try {
      ReadBinDataLockSizes(s.get(), LockName(), sizes);
      ADD_FAILURE() << c.what;
    } catch (const EBinDataError& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.what << ": " << e.Message();
      EXPECT_NE(e.Message().find(LockName()), std::string::npos) << c.what;
    }
    // The stream is closed before the check opens the file by name. That check answers false for
    // the same damage that makes the reader throw.
    s.reset();
    EXPECT_FALSE(IsValidBinDataLockFile(LockName())) << c.what;
  }
  EXPECT_FALSE(IsValidBinDataLockFile(dir_ / "none.KVL"));
}

TEST_F(BinDataFilesTest, ExistingLockFileIsRewrittenInPlace) {
  CreateBinDataLockFile(LockName());
  std::filesystem::path p(LockName());
  const auto inode = [&] {
    struct stat st {};
    ::stat(LockName().c_str(), &st);
    return st.st_ino;
  };
  // An unchanged inode shows that the file was not replaced by a new one, so stations that already
  // have it open keep seeing the current file.
  const auto before = inode();
  int32_t sizes[256] = {};
  sizes[3] = 14;
  CreateBinDataLockFile(LockName(), sizes);
  EXPECT_EQ(inode(), before);
  EXPECT_EQ(FileBytes(LockName()), LockFileBytes(sizes));
}

TEST_F(BinDataFilesTest, BackupReturnsToService) {
  // A volume left under its backup name (any case) comes back on the first
  // existence test; a backup with another start stays where it is.
  WriteBytes(dir_ / "T.$07", VolumeHead(14));
  // The existence test is not a pure query: it renames a fitting backup to the name it was asked
  // for.
  EXPECT_TRUE(BinDataFileExists(Volume(7)));
  EXPECT_EQ(FileBytes(Volume(7)), VolumeHead(14));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "T.$07"));

  // Text after the common head is not examined here, so even a backup that is no complete lock
  // file returns.
  WriteBytes(dir_ / "t.$vl", BinDataCommonHead() + "rest");
  EXPECT_TRUE(BinDataFileExists(LockName()));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "t.$vl"));

  WriteBytes(dir_ / "T.$08", "Merid+" + Le32(2) + Le32(14));  // the older store's version
  EXPECT_FALSE(BinDataFileExists(Volume(8)));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "T.$08"));
  EXPECT_FALSE(IsBinDataFile(Volume(8)));

  // A file under its proper name exists whatever it holds; its head is examined only by
  // IsBinDataFile, which finds this one too short.
  WriteBytes(Volume(9), "Merid+");
  EXPECT_TRUE(BinDataFileExists(Volume(9)));
  EXPECT_FALSE(IsBinDataFile(Volume(9)));
  EXPECT_TRUE(IsBinDataFile(Volume(7)));
}

TEST_F(BinDataFilesTest, DamagedResourceHeads) {
  // A volume with one resource of 4 data bytes at 14, then damaged copies.
  tBinDataHeader h;
  h.Start = 14;
  // The length counts the head as well: 16 bytes of head and 4 of data. The resource ends at 14 +
  // 20 = 34, the number given to VolumeHead.
  h.Length = 20;
  SealResourceHeader(h);
  char bytes[16];
  EncodeResourceHeader(h, bytes);
  const std::string good = VolumeHead(34) + std::string(bytes, 16) + "data";
  // One byte is changed and the check byte is left as it was, so a changed length no longer fits
  // it.
  const auto with = [&](size_t at, char c) {
    std::string b = good;
    b[at] = c;
    return b;
  };
  // The check byte is computed anew, so these heads can be refused only for their values: a start
  // that is not the stream's position, length 21 ending at 35 in a file of 34 bytes, or length 15,
  // less than the head itself.
  const auto resealed = [&](uint32_t start, uint32_t length) {
    tBinDataHeader d = h;
    d.Start = start;
    d.Length = length;
    SealResourceHeader(d);
    char b[16];
    EncodeResourceHeader(d, b);
    return VolumeHead(34) + std::string(b, 16) + "data";
  };
  const char* noHead = "Не найден заголовок ресурса.";
  const char* badHead = "Некорректный заголовок ресурса.";
  const struct {
    const char* what;
    std::string bytes;
    const char* message;  // nullptr: the stream's read error
  } cases[] = {
      {"signature", with(14, 'x'), noHead},
      {"check byte", with(14 + 15, static_cast<char>(h.Check + 1)), badHead},
      {"length byte", with(14 + 6, 21), badHead},
      {"start elsewhere", resealed(15, 20), badHead},
      {"length past the file", resealed(14, 21), badHead},
      {"length below the head", resealed(14, 15), badHead},
      {"huge length", resealed(14, 0xFFFFFFF0u), badHead},
      {"cut head", good.substr(0, 14 + 9), nullptr},
  };
  for (const auto& c : cases) {
    WriteBytes(Volume(0), c.bytes);
    Owned<TStream> s(OpenBinDataFile(Volume(0)));
    // GetResourceHeader reads from the current position, so the stream has to stand at the start
    // of the resource.
    s->SetPosition(14);
    tBinDataHeader read;
    if (c.message == nullptr) {
      // Only 9 of the 16 head bytes are there, so the read fails before there is a head to judge,
      // and the stream's own error comes through.
      EXPECT_THROW(GetResourceHeader(s.get(), read), EReadError) << c.what;
      continue;
    }
    try {
      GetResourceHeader(s.get(), read);
      ADD_FAILURE() << c.what;
    } catch (const EBinDataError& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.what;
      EXPECT_FALSE(e.GetExceptionFlag(0)) << "not logged: " << c.what;
    }
  }
  WriteBytes(Volume(0), good);
  Owned<TStream> s(OpenBinDataFile(Volume(0)));
  s->SetPosition(14);
  tBinDataHeader read;
  GetResourceHeader(s.get(), read);
  EXPECT_EQ(read.Length, 20u);
  // The reader stops right behind the head, at 14 + 16 = 30, where the data begins.
  EXPECT_EQ(s->Position(), 30);
}

}  // namespace
