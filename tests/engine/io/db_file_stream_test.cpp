// Streams over engine files: base offset, the block cipher byte for byte,
// the page byte of associator streams, failed writes and temp streams.
#include "engine/io/db_file_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/exceptions.h"
#include "engine/io/am_files.h"
#include "platform/os/fault_fs.h"
#include "tests/engine/io/io_fixture.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
  return s;
}

class DBFileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(io_.Activate(), 0);
    amPreparePswd(password_, "secret");
  }
  tDBFile* Create(const std::string& name) {
    tDBFile* f = nullptr;
    EXPECT_EQ(amCreate(dir_ / name, f), 0);
    return f;
  }

  TempDir dir_;
  IoContext io_{dir_.path()};
  tPSWD password_;
};

TEST_F(DBFileStreamTest, BaseOffsetShiftsPositions) {
  tDBFile* f = Create("BASE");
  amWriteFile(f, 0, std::string(512, 'h').data(), false, 512);
  amWriteFile(f, 512, "body", false, 4);
  Owned<tDBFileStream> s(new tDBFileStream(f, true, 512));
  EXPECT_EQ(s->Seek(0, soFromBeginning), 0);
  char buf[4];
  s->ReadBuffer(buf, 4);
  EXPECT_EQ(std::string(buf, 4), "body");
  EXPECT_EQ(s->Position(), 4);
  EXPECT_EQ(s->Size(), 4);
  EXPECT_EQ(s->Seek(-1, soFromEnd), 3);
  s->SetSize(2);
  EXPECT_EQ(ReadFile(dir_ / "BASE").size(), 514u);
  EXPECT_THROW(s->ReadBuffer(buf, 4), EDBFileStream);
}

// The bytes on disk are the plain bytes XORed with the key of their 4096-byte
// block at key offset (position mod 8), whatever pieces they were written in.
TEST_F(DBFileStreamTest, CipherByBlockOfStreamPosition) {
  const std::string plain = Pattern(10000);
  tDBFile* f = Create("CIPHER");
  {
    Owned<tDBFileStream> s(new tDBFileStream(f, false, 100, &password_));
    s->Seek(0, soFromBeginning);
    s->WriteBuffer(plain.data(), 4001);  // pieces crossing block ends
    s->WriteBuffer(plain.data() + 4001, 5999);
  }
  const std::string disk = ReadFile(dir_ / "CIPHER").substr(100);
  ASSERT_EQ(disk.size(), plain.size());
  for (size_t pos :
       {size_t{0}, size_t{5}, size_t{4095}, size_t{4096}, size_t{4100}, size_t{9999}}) {
    PASS state;
    amInitPswd(password_, static_cast<int32_t>(pos / 4096), 4096, state);
    const auto expected = static_cast<char>(plain[pos] ^ state.key[pos % 8]);
    EXPECT_EQ(disk[pos], expected) << pos;
  }
  Owned<tDBFileStream> s(new tDBFileStream(f, true, 100, &password_));
  std::string back(plain.size(), '\0');
  s->Seek(4090, soFromBeginning);
  s->ReadBuffer(back.data() + 4090, 10);
  s->Seek(0, soFromBeginning);
  s->ReadBuffer(back.data(), 4090);
  s->Seek(4100, soFromBeginning);
  s->ReadBuffer(back.data() + 4100, 5900);
  EXPECT_EQ(back, plain);
}

TEST_F(DBFileStreamTest, EmptyPasswordStoresPlain) {
  tPSWD none;
  amPreparePswd(none, "");
  tDBFile* f = Create("PLAIN");
  Owned<tDBFileStream> s(new tDBFileStream(f, true, 0, &none));
  s->WriteBuffer("plain", 5);
  EXPECT_EQ(ReadFile(dir_ / "PLAIN"), "plain");
}

TEST_F(DBFileStreamTest, PageByteXorsAssociatorPages) {
  tDBFile* f = Create("KAS");
  Owned<tKASFileStream> s(new tKASFileStream(f, true));
  s->SetPageByte(0x5A);
  const std::string plain = "page";
  std::string caller = plain;
  s->WriteBuffer(caller.data(), 4);
  EXPECT_EQ(caller, plain);
  const std::string disk = ReadFile(dir_ / "KAS");
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(disk[i], static_cast<char>(plain[i] ^ 0x5A));
  char buf[4];
  s->Seek(0, soFromBeginning);
  s->ReadBuffer(buf, 4);
  EXPECT_EQ(std::string(buf, 4), plain);
}

TEST_F(DBFileStreamTest, FailedWriteLeavesTheCallersBufferPlain) {
  tDBFile* f = Create("FAIL");
  ASSERT_EQ(f->FileClose(), 0);  // reopened through the faulty layer
  os::FaultFileSystem faults;
  os::ScopedFileSystem scope(&faults);
  Owned<tDBFileStream> s(new tDBFileStream(f, true, 0, &password_));
  const std::string plain = Pattern(300);
  std::string caller = plain;
  faults.SetFreeSpace(0);  // the whole write and the second try in pieces fail
  EXPECT_THROW(s->WriteBuffer(caller.data(), 300), EDBFileStream);
  EXPECT_EQ(caller, plain);
  EXPECT_EQ(io_.Error().Operation, 3);
  EXPECT_EQ(io_.Error().OsCode, 112);
}

TEST_F(DBFileStreamTest, TempStreamIsDeletedWithIt) {
  std::string name;
  {
    Owned<tDBTempFileStream> s(new tDBTempFileStream);
    name = s->File()->FileName();
    s->WriteBuffer("tmp", 3);
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_EQ(name.rfind(io_.Manager().TempFolder(), 0), 0u);
  }
  EXPECT_FALSE(std::filesystem::exists(name));
}

}  // namespace
