// Tests of the class library's streams: the buffer helpers, copying, memory
// streams, and file streams with their share modes and write failures.
#include "platform/classes/stream.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/fault_fs.h"
#include "platform/os/file.h"

namespace {

std::string Contents(TMemoryStream& s) { return std::string(s.Memory(), s.Size()); }

TEST(MemoryStreamTest, WritesBeyondTheEndFillTheGapWithZeros) {
  Owned<TMemoryStream> s(new TMemoryStream());
  s->WriteBuffer("ab", 2);
  s->SetPosition(5);
  s->WriteBuffer("c", 1);
  EXPECT_EQ(Contents(*s), std::string("ab\0\0\0c", 6));
  s->SetPosition(4);
  s->SetSize(3);
  EXPECT_EQ(s->Position(), 3);
  s->SetSize(4);
  EXPECT_EQ(Contents(*s), std::string("ab\0\0", 4));
  EXPECT_THROW(s->Seek(-1, soBeginning), EStreamError);
}

TEST(StreamTest, BufferHelpersRaiseOnShortTransfers) {
  Owned<TMemoryStream> s(new TMemoryStream());
  s->WriteBuffer("abc", 3);
  s->SetPosition(1);
  char buf[4];
  EXPECT_THROW(s->ReadBuffer(buf, 4), EReadError);
  s->ReadBuffer(buf, 0);  // nothing asked, nothing raised
}

TEST(StreamTest, CopyFrom) {
  Owned<TMemoryStream> src(new TMemoryStream());
  std::string data(70000, 'q');
  data[69999] = 'e';
  src->WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
  Owned<TMemoryStream> dst(new TMemoryStream());
  EXPECT_EQ(dst->CopyFrom(src.get(), 0), 70000);  // 0: all of it, from the start
  EXPECT_EQ(Contents(*dst), data);
  src->SetPosition(69990);
  EXPECT_THROW(dst->CopyFrom(src.get(), 20), EReadError);
}

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/kalo-fs-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    name_ = dir_ + "/f.bin";
  }
  void TearDown() override {
    os::DefaultFileSystem()->Unlink(name_);
    os::DefaultFileSystem()->RemoveDir(dir_);
  }
  std::string dir_, name_;
};

TEST_F(FileStreamTest, CreateWriteReopenAndShareModes) {
  EXPECT_THROW(TFileStream(name_, fmOpenRead), EFOpenError);
  {
    Owned<TFileStream> f(new TFileStream(name_, fmCreate));
    f->WriteBuffer("hello", 5);
    EXPECT_EQ(f->Size(), 5);
    // fmCreate is exclusive: no other open gets in meanwhile.
    EXPECT_THROW(TFileStream(name_, fmOpenRead | fmShareDenyNone), EFOpenError);
  }
  Owned<TFileStream> reader(new TFileStream(name_, fmOpenRead | fmShareDenyWrite));
  Owned<TFileStream> second(new TFileStream(name_, fmOpenRead | fmShareDenyWrite));
  EXPECT_THROW(TFileStream(name_, fmOpenReadWrite | fmShareDenyNone), EFOpenError);
  char buf[5];
  second->ReadBuffer(buf, 5);
  EXPECT_EQ(std::string(buf, 5), "hello");
  EXPECT_EQ(reader->Read(buf, 5), 5);
  EXPECT_EQ(reader->Read(buf, 5), 0);
  EXPECT_THROW(reader->Write("x", 1), EWriteError);  // opened for reading only
}

// A failed or cut write raises; it never comes back as a short count that a
// caller could overlook.
TEST_F(FileStreamTest, FailedWritesRaise) {
  os::FaultFileSystem faults;
  os::ScopedFileSystem scoped(&faults);
  Owned<TFileStream> f(new TFileStream(name_, fmCreate));
  faults.FailWrite(1, ENOSPC);
  EXPECT_THROW(f->Write("abc", 3), EWriteError);
  faults.CutWrite(1, 1);
  EXPECT_THROW(f->Write("abc", 3), EWriteError);
  f->SetSize(0);
  EXPECT_EQ(f->Write("abc", 3), 3);
  f->Close();
}

}  // namespace
