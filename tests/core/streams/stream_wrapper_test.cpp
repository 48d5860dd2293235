// Tests of the wrapper base, windows on other streams, temporary-file
// streams, the routines that act through a stack of wrappers, and the text
// and search helpers.
#include "core/streams/stream_wrapper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/streams/cache_routines.h"
#include "core/streams/part_stream.h"
#include "core/streams/stream_routines.h"
#include "core/streams/temp_file_stream.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/file.h"
#include "platform/os/lock.h"
#include "tests/support/child_process.h"

namespace {

TMemoryStream* MemoryWith(const std::string& bytes) {
  auto* s = new TMemoryStream();
  s->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  s->SetPosition(0);
  return s;
}

// A wrapper that can read and write but not seek.
class TNoSeekWrapper : public TStreamWrapper {
  KALO_CLASS(TNoSeekWrapper, TStreamWrapper)

 public:
  using TStreamWrapper::TStreamWrapper;
  uint8_t GetFeatures() override { return FeatureBit(sfRead) | FeatureBit(sfWrite); }
};

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/kalo-wrap-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    std::vector<os::DirEntry> entries;
    os::DefaultFileSystem()->ListDir(dir_, &entries);
    for (const auto& e : entries) os::DefaultFileSystem()->Unlink(dir_ + "/" + e.name);
    os::DefaultFileSystem()->RemoveDir(dir_);
  }
  std::string FileBytes(const std::string& name) {
    std::unique_ptr<os::File> file;
    EXPECT_EQ(os::DefaultFileSystem()->Open(name, os::kOpenRead, 0, &file), 0);
    uint64_t size = 0;
    file->Size(&size);
    std::string bytes(size, '\0');
    os::ReadAll(*file, 0, bytes.data(), size);
    return bytes;
  }
  std::string dir_;
};

TEST(StreamWrapperTest, WithoutABase) {
  Owned<TStreamWrapper> w(new TStreamWrapper(nullptr));
  for (TSeekOrigin origin : {soBeginning, soCurrent, soEnd}) EXPECT_EQ(w->Seek(0, origin), 0);
  try {
    w->Seek(1, soBeginning);
    FAIL();
  } catch (const EStreamWrapperError& e) {
    EXPECT_EQ(e.Message(), "Базовый поток не установлен.");
  }
  char c;
  EXPECT_THROW(w->Read(&c, 1), EStreamWrapperError);
}

TEST(StreamWrapperTest, WithoutSeekOnlyQueriesAndStayingPass) {
  Owned<TNoSeekWrapper> w(new TNoSeekWrapper(MemoryWith("0123456789")));
  char buf[4];
  w->ReadBuffer(buf, 4);
  EXPECT_EQ(w->Position(), 4);
  w->SetPosition(4);
  EXPECT_EQ(w->Seek(0, soEnd), 10);
  w->SetPosition(10);
  try {
    w->SetPosition(11);
    FAIL();
  } catch (const EStreamFeatureUnsupported& e) {
    EXPECT_EQ(e.Message(),
              "Поток класса \"TNoSeekWrapper\" не поддерживает операцию \"позиционирование\".");
  }
}

TEST(StreamWrapperTest, FreesItsBaseUnlessKept) {
  TMemoryStream* base = MemoryWith("x");
  auto* keeper = new TStreamWrapper(base);
  keeper->SetKeepBase(true);
  FreeObject(keeper);
  EXPECT_EQ(base->Size(), 1);  // still alive (ASan would object otherwise)
  FreeObject(new TStreamWrapper(base));
}

TEST(PartStreamTest, WindowOnABase) {
  std::string bytes(105, '\0');
  for (int i = 0; i < 105; ++i) bytes[i] = static_cast<char>(i);
  Owned<TMemoryStream> base(MemoryWith(bytes));
  base->SetPosition(42);
  Owned<TPartStream> part(new TPartStream(base.get(), 100, 10));
  char buf[10];
  EXPECT_EQ(part->Read(buf, 10), 5);
  EXPECT_EQ(std::string(buf, 5), bytes.substr(100, 5));
  EXPECT_EQ(base->Position(), 42);
  EXPECT_EQ(part->Position(), 5);
  EXPECT_EQ(part->Size(), 10);

  struct Case {
    int64_t offset;
    TSeekOrigin origin;
    int64_t result;
  };
  for (const Case& c : {Case{-3, soEnd, 7}, Case{20, soBeginning, 10}, Case{-5, soBeginning, 0},
                        Case{3, soCurrent, 3}}) {
    EXPECT_EQ(part->Seek(c.offset, c.origin), c.result);
  }
  try {
    part->Seek(0, static_cast<TSeekOrigin>(7));
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), "Неожиданное значение SeekOrigin: 7.");
  }
  try {
    part->Write("x", 1);
    FAIL();
  } catch (const EStreamFeatureUnsupported& e) {
    EXPECT_EQ(e.Message(), "Поток класса \"TPartStream\" не поддерживает операцию \"запись\".");
  }
}

TEST(PartStreamTest, WindowOfAWindow) {
  std::string bytes(200, 'a');
  bytes.replace(130, 3, "xyz");
  Owned<TMemoryStream> base(MemoryWith(bytes));
  Owned<TPartStream> outer(new TPartStream(base.get(), 100, 50));
  Owned<TPartStream> inner(new TPartStream(outer.get(), 30, 3));
  EXPECT_EQ(ReadLine(inner.get()), "xyz");
}

// Forks a child that opens `name` on its own and tells whether byte
// `offset` is locked by another open.
bool LockedElsewhere(const std::string& name, uint64_t offset) {
  ChildProcess child([&] {
    std::unique_ptr<os::File> file;
    if (os::DefaultFileSystem()->Open(name, os::kOpenReadWrite, 0, &file) != 0) return 2;
    bool conflict = false;
    if (os::TestRange(file->Fd(), offset, 1, os::LockKind::kExclusive, &conflict) != 0) return 3;
    return conflict ? 1 : 0;
  });
  const int code = child.Join();
  EXPECT_LE(code, 1);
  EXPECT_GE(code, 0);
  return code == 1;
}

TEST_F(TempDir, LockThroughWindowsTranslatesTheOffset) {
  std::string name = dir_ + "/locked.bin";
  Owned<TFileStream> file(new TFileStream(name, fmCreate));
  file->SetSize(1000);
  auto* outer = new TPartStream(file.get(), 100, 500);
  Owned<TStreamWrapper> top(new TStreamWrapper(new TPartStream(outer, 20, 50)));
  Lock(top.get(), 5, 1);
  EXPECT_TRUE(LockedElsewhere(name, 125));
  EXPECT_FALSE(LockedElsewhere(name, 124));
  EXPECT_FALSE(LockedElsewhere(name, 5));
  Unlock(top.get(), 5, 1);
  EXPECT_FALSE(LockedElsewhere(name, 125));
  top.reset();
  FreeObject(outer);
  // A stack without a file locks nothing and reports nothing.
  Owned<TStream> memory(MemoryWith("abc"));
  Lock(memory.get(), 0, 1);
}

TEST_F(TempDir, FlushWritesCachedPagesThroughTheStack) {
  std::string name = dir_ + "/flushed.bin";
  Owned<TStreamWrapper> top(new TStreamWrapper(CreateFileStream(name, fmOpenReadWrite, true)));
  WriteLine(top.get(), "line");
  EXPECT_EQ(FileBytes(name), "");  // still in the cache
  Flush(top.get());
  EXPECT_EQ(FileBytes(name), "line\r\n");
}

TEST_F(TempDir, ClosingAFileStreamReportsThroughClose) {
  std::string name = dir_ + "/closed.bin";
  Owned<TFileStream> file(new TFileStream(name, fmCreate));
  file->WriteBuffer("ab", 2);
  file->Close();
  EXPECT_EQ(FileBytes(name), "ab");
  EXPECT_THROW(file->Write("c", 1), EWriteError);
}

TEST(TempFileStreamTest, NoFileUntilTheFirstWrite) {
  Owned<TTempFileStream> temp(new TTempFileStream());
  EXPECT_EQ(temp->Size(), 0);
  EXPECT_EQ(temp->Seek(0, soEnd), 0);
  temp->SetSize(100);
  EXPECT_TRUE(temp->FileName().empty());
  char c;
  try {
    temp->Read(&c, 1);
    FAIL();
  } catch (const EStreamWrapperError& e) {
    EXPECT_EQ(e.Message(), "Базовый поток не установлен.");
  }
}

TEST(TempFileStreamTest, FileLivesUntilFreedEvenWhenMadeReadOnly) {
  Owned<TTempFileStream> temp(new TTempFileStream());
  temp->WriteBuffer("data", 4);
  std::string name = temp->FileName();
  ASSERT_FALSE(name.empty());
  os::FileStat stat;
  ASSERT_EQ(os::CurrentFileSystem()->Stat(name, &stat), 0);
  EXPECT_EQ(stat.mode & 077, 0u);  // nobody else may read it
  temp->SetPosition(0);
  char buf[4];
  temp->ReadBuffer(buf, 4);
  EXPECT_EQ(std::string(buf, 4), "data");
  ASSERT_EQ(os::CurrentFileSystem()->Chmod(name, 0400), 0);
  temp.reset();
  EXPECT_EQ(os::CurrentFileSystem()->Stat(name, &stat), ENOENT);
}

TEST(ReadLineTest, Lines) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;  // followed by one empty read at the end
  };
  const std::string x254(254, 'x');
  for (const Case& c : {
           Case{"ab\r\ncd", {"ab", "cd"}},
           Case{"a\rb\r\n", {"a\rb"}},
           Case{"a\nb\r\n\r\nc", {"a\nb", "", "c"}},
           Case{x254 + "\r\ny", {x254, "y"}},  // CR LF split by the 255-byte chunk
           Case{std::string(600, 'z') + "\r\n", {std::string(600, 'z')}},
       }) {
    Owned<TStream> s(MemoryWith(c.bytes));
    for (const std::string& line : c.lines) EXPECT_EQ(ReadLine(s.get()), line);
    EXPECT_EQ(ReadLine(s.get()), "");
    EXPECT_EQ(s->Position(), s->Size());
  }
}

TEST(WriteLineTest, TextAndLineEnds) {
  Owned<TMemoryStream> s(new TMemoryStream());
  WriteLine(s.get(), "");
  WriteLine(s.get(), "ab");
  Print(s.get(), "c");
  EXPECT_EQ(std::string(s->Memory(), s->Size()), "\r\nab\r\nc");
}

TEST(FindStringTest, Search) {
  const std::string text = "0123456789abcdefghij";
  struct Case {
    int64_t from;
    std::string what;
    int64_t bound;
    int32_t buffer;
    int64_t result;
  };
  for (const Case& c : {
           Case{0, "abc", -1, 4096, 10},
           Case{0, "789a", -1, 8, 7},  // straddles two reads of 8 bytes
           Case{0, "hij", -1, 5, 17},  // a buffer too small is replaced
           Case{11, "abc", -1, 4096, -1},
           Case{0, "abc", 12, 4096, -1},  // would end beyond the bound
           Case{0, "abc", 13, 4096, 10},
           Case{3, "", -1, 4096, 3},
       }) {
    Owned<TStream> s(MemoryWith(text));
    s->SetPosition(c.from);
    std::vector<char> buffer(static_cast<size_t>(c.buffer));
    int64_t found = FindString(s.get(), c.what, c.bound, buffer.data(), c.buffer);
    EXPECT_EQ(found, c.result) << c.what << " from " << c.from;
    EXPECT_EQ(s->Position(), found >= 0 ? found : c.from);
  }
  Owned<TStream> s(MemoryWith(text));
  EXPECT_EQ(FindString(s.get(), "j", -1), 19);
}

}  // namespace
