// tStream helpers, memory streams and file streams.
#include "lib/streams/stream.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lib/streams/file_stream.h"
#include "lib/streams/memory_stream.h"
#include "lib/streams/resource_stream.h"
#include "platform/os/file.h"
#include "platform/os/process_info.h"
#include "platform/rtl/format.h"
#include "tests/support/temp_dir.h"

namespace {

// A stream whose transfers must never be called.
class NoTransferStream : public tStream {
 public:
  int32_t Read(void*, int32_t) override {
    // ADD_FAILURE and not FAIL, because FAIL returns without a value and does not compile in a
    // function that has a result.
    ADD_FAILURE() << "Read called";
    return 0;
  }
  int32_t Write(const void*, int32_t) override {
    ADD_FAILURE() << "Write called";
    return 0;
  }
  int32_t Seek(int32_t, int16_t) override { return 0; }
};

Owned<tMemoryStream> StreamOf(const std::string& bytes) {
  Owned<tMemoryStream> s = MakeOwned<tMemoryStream>();
  s->WriteString(bytes);
  // Writing leaves the position at the end; readers expect to start at the first byte.
  s->SetPosition(0);
  return s;
}

TEST(StreamTest, ZeroCountsTouchNothing) {
  Owned<NoTransferStream> s = MakeOwned<NoTransferStream>();
  s->ReadBuffer(nullptr, 0);
  s->WriteBuffer(nullptr, 0);
  // A count of 0 copies nothing. Were it taken as "the whole source", Read would be called and the
  // test would fail.
  EXPECT_EQ(s->CopyFrom(*s, 0), 0);
}

TEST(StreamTest, ShortReadRaisesReadError) {
  Owned<tMemoryStream> s = StreamOf("abc");
  char buf[4];
  try {
    s->ReadBuffer(buf, 4);
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_NE(e.Message().find(_SReadError), std::string::npos);
  }
}

TEST(StreamTest, ReadLine) {
  // A 254-byte last line without CR LF is returned whole; 255 bytes is too long.
  Owned<tMemoryStream> s = StreamOf("one\r\n\r\n" + std::string(254, 'x'));
  EXPECT_EQ(s->ReadLine(), "one");
  EXPECT_EQ(s->ReadLine(), "");
  EXPECT_EQ(s->ReadLine(), std::string(254, 'x'));
  EXPECT_EQ(s->Position(), 7 + 254);
  // At the end ReadLine returns an empty string, just as for an empty line, so a loop must compare
  // position and size to know when to stop.
  EXPECT_EQ(s->ReadLine(), "");

  Owned<tMemoryStream> tooLong = StreamOf(std::string(255, 'y'));
  EXPECT_THROW(tooLong->ReadLine(), EStreamError);
}

TEST(StreamTest, StrRoundTripAndLayout) {
  Owned<tMemoryStream> s = MakeOwned<tMemoryStream>();
  s->WriteStr("ab");
  s->WriteLine("c");
  // WriteStr puts a four-byte length, low byte first, before the text; WriteLine adds CR LF and no
  // length. That is 4 + 2 + 1 + 2 = 9 bytes. The literal is split before "ab" because a hex escape
  // would swallow those letters as digits.
  EXPECT_EQ(std::string(static_cast<char*>(s->Memory()), s->Size()), std::string("\x02\x00\x00\x00"
                                                                                 "ab"
                                                                                 "c\r\n",
                                                                                 9));
  s->SetPosition(0);
  EXPECT_EQ(s->ReadStr(), "ab");
}

TEST(StreamTest, ConfigIdField) {
  Owned<tMemoryStream> s = MakeOwned<tMemoryStream>();
  s->SetConfigID("Config 1");
  // The field has a fixed width of 256 with the text at its end: 248 zeros and 8 characters. The
  // assertion stops the test before 256 bytes are read from a shorter buffer.
  ASSERT_EQ(s->Size(), 256);
  const std::string field(static_cast<char*>(s->Memory()), 256);
  EXPECT_EQ(field, std::string(248, '\0') + "Config 1");
  s->SetPosition(0);
  EXPECT_TRUE(s->CheckConfigID("Config 1"));
  // The first check has read the field and moved on, so the position is reset. The second differs
  // only in the case of one letter.
  s->SetPosition(0);
  EXPECT_FALSE(s->CheckConfigID("config 1"));
}

TEST(StreamTest, FindPosAcrossWindowsAndWithinBounds) {
  std::string data(200000, '.');
  data.replace(65534, 4, "NEED");  // spans the first 64 KiB window's edge
  data.replace(150000, 4, "NEED");
  Owned<tMemoryStream> s = StreamOf(data);
  EXPECT_EQ(s->FindPos("NEED", 0, 200000), 65534);
  // The search starts at 65535, one byte into the first match, so it must pass over that one and
  // find the next.
  EXPECT_EQ(s->FindPos("NEED", 65535, 200000), 150000);
  // Never reports bytes outside [start, start + count).
  EXPECT_EQ(s->FindPos("NEED", 65535, 150003 - 65535), -1);
  // The match takes bytes 150000 to 150003, so the exclusive end must be at least 150004; one less
  // cuts off its last letter.
  EXPECT_EQ(s->FindPos("NEED", 65535, 150004 - 65535), 150000);
  EXPECT_EQ(s->FindPos("", 0, 10), -1);
}

TEST(MemoryStreamTest, ForeignBufferNeverGrows) {
  char buf[4] = {};
  Owned<tCustomMemoryStream> s = MakeOwned<tCustomMemoryStream>();
  s->SetPointer(buf, 4);
  EXPECT_EQ(s->Write("abc", 3), 3);
  // Two more bytes would need 5 in a buffer of 4. The write is refused whole and the position
  // stays at 3.
  EXPECT_EQ(s->Write("de", 2), 0);
  EXPECT_EQ(s->Position(), 3);
  // Seeking past the end is allowed; a read from there gives 0 bytes and no error.
  EXPECT_EQ(s->Seek(10, soFromBeginning), 10);
  char out[4];
  EXPECT_EQ(s->Read(out, 4), 0);
}

TEST(MemoryStreamTest, GetAddrParam) {
  char buf[10] = {};
  Owned<tCustomMemoryStream> s = MakeOwned<tCustomMemoryStream>();
  s->SetPointer(buf, 10);
  // A count of 0 asks for the rest, so offset 4 of 10 gives 6. A count that is too long is
  // clipped: offset 8 with 5 gives 2. An offset at the end, past it or below zero gives 0.
  struct Case {
    int32_t offset, count, wantCount;
  } cases[] = {{0, 0, 10}, {4, 0, 6}, {4, 3, 3}, {8, 5, 2}, {10, 0, 0}, {12, 3, 0}, {-2, 3, 0}};
  for (const Case& c : cases) {
    void* addr = nullptr;
    int32_t count = c.count;
    // The call returns true even when there is nothing to give, so a caller has to look at the
    // count before using the address.
    EXPECT_TRUE(s->GetAddrParam(c.offset, addr, count));
    EXPECT_EQ(count, c.wantCount) << c.offset << "," << c.count;
    EXPECT_EQ(addr, c.wantCount != 0 ? buf + c.offset : nullptr);
  }
}

TEST(MemoryStreamTest, CapacitySizeAndTruncate) {
  Owned<tMemoryStream> s = MakeOwned<tMemoryStream>();
  s->WriteBuffer("x", 1);
  EXPECT_EQ(s->Capacity(), 8192);
  s->WriteBuffer(std::string(8192, 'y').data(), 8192);
  // Capacity grows in steps of 8192: the first byte takes one step, and 8193 bytes need the
  // second.
  EXPECT_EQ(s->Capacity(), 16384);
  s->SetSize(100);
  EXPECT_EQ(s->Position(), 100);  // moved back to the new end
  s->SetPosition(40);
  s->Truncate();
  EXPECT_EQ(s->Size(), 40);
  s->Clear();
  EXPECT_EQ(s->Size(), 0);
  EXPECT_EQ(s->Memory(), nullptr);
}

// Bytes the stream never wrote read as zeros, not as whatever the heap held.
TEST(MemoryStreamTest, GapsReadAsZeros) {
  Owned<tMemoryStream> s = MakeOwned<tMemoryStream>();
  std::string garbage(20000, 'g');
  s->WriteString(garbage);  // the buffer's capacity now holds 'g' beyond any later size
  s->SetSize(2);
  // Growing back from 2 to 100 uncovers bytes that held 'g' and must be zeroed. Writing at 200
  // leaves a second gap from 100 to 199, so 198 zeros lie between "gg" and "z".
  s->SetSize(100);
  s->SetPosition(200);
  s->WriteString("z");
  // Filled with '?' so that a byte the read leaves out can't pass for a zero.
  std::string all(201, '?');
  s->SetPosition(0);
  s->ReadBuffer(all.data(), 201);
  EXPECT_EQ(all, "gg" + std::string(198, '\0') + "z");
}

TEST(MemoryStreamTest, ErrorsNameTheBuffer) {
  Owned<tMemoryStream> s = StreamOf("ab");
  char buf[3];
  try {
    s->ReadBuffer(buf, 3);
    FAIL();
  } catch (const EStreamError& e) {
    // The message holds the reason, the buffer's address and the stream's size, here 2, not the 3
    // bytes asked for.
    EXPECT_EQ(e.Message(), Format(_SMemoryStreamError, _SReadError, s->Memory(), 2));
  }
}

TEST(FileStreamTest, OpenFailuresNameTheFile) {
  TempDir dir;
  const std::string missing = dir.path() + "/missing.bin";
  try {
    MakeOwned<tFileStream>(missing, kStreamRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), Format(_SFileStreamIOError, _SFOpenError, missing.c_str()));
    // The system's error code travels with the exception, so a caller can tell a missing file from
    // other failures without parsing the text.
    EXPECT_EQ(e.SystemErrorCode(), ENOENT);
  }
  EXPECT_THROW(MakeOwned<tFileStream>(dir.path() + "/no/such/dir", kStreamCreate), EFCreateError);
}

TEST(FileStreamTest, WriteReadTruncateAndShareModes) {
  TempDir dir;
  const std::string name = dir.path() + "/f.bin";
  Owned<tFileStream> w = MakeOwned<tFileStream>(name, kStreamCreate);
  w->WriteString("hello world");
  w->SetPosition(5);
  w->Truncate();
  w->Flush();
  EXPECT_EQ(w->Size(), 5);
  // The create mode is exclusive: a second open is refused while it is open.
  EXPECT_THROW(MakeOwned<tFileStream>(name, kStreamRead | kStreamShareDenyNone), EFOpenError);
  // Closing gives up the exclusive hold; the open below would be refused without it.
  w->Close();

  Owned<tFileStream> r = MakeOwned<tFileStream>(name, kStreamRead | kStreamShareDenyWrite);
  r->SetPosition(5);
  r->Truncate();  // no write access: nothing happens
  EXPECT_EQ(r->Size(), 5);
  Owned<tMemoryStream> m = MakeOwned<tMemoryStream>();
  // The file stream stands at its end here, yet the whole text arrives, so loading starts from the
  // beginning of the source.
  m->LoadFromStream(*r);
  EXPECT_EQ(std::string(static_cast<char*>(m->Memory()), m->Size()), "hello");
}

TEST(FileStreamTest, TempFileIsDeletedWhenFreed) {
  TempDir dir;
  std::string name;
  {
    Owned<tTempFileStream> t = MakeOwned<tTempFileStream>(dir.path(), "abc", 0x42);
    // The name is copied out because it is needed after the stream, and with it the file, is gone.
    name = t->FileName();
    EXPECT_EQ(name.rfind(dir.path() + "/abc", 0), 0u);
    t->WriteString("data");
    EXPECT_EQ(::access(name.c_str(), F_OK), 0);
  }
  EXPECT_NE(::access(name.c_str(), F_OK), 0);
  // An open that fails (create-new on the file just made) leaves no file.
  EXPECT_THROW(MakeOwned<tTempFileStream>(dir.path(), "abc", kStreamReadWrite | kStreamCreateNew),
               EFOpenError);
  // The failed constructor left no object to ask for a name, so the whole directory is listed; a
  // leftover under any name would show.
  std::vector<os::DirEntry> entries;
  ASSERT_EQ(os::DefaultFileSystem()->ListDir(dir.path(), &entries), 0);
  EXPECT_TRUE(entries.empty());
}

TEST(ResourceStreamTest, ReadsAResourceAndRefusesWrites) {
  RegisterModuleResource(kMainModule, "RCDATA", "STREAMTESTDATA", "payload");
  RegisterModuleResource(kMainModule, "RCDATA", "#117", "numbered");
  // The lookup ignores case: the name is turned to capitals, which is also how it appears in the
  // error messages below.
  Owned<tResourceStream> s = MakeOwned<tResourceStream>(kMainModule, "StreamTestData", "RCDATA");
  EXPECT_EQ(s->Size(), 7);
  char buf[7];
  s->ReadBuffer(buf, 7);
  EXPECT_EQ(std::string(buf, 7), "payload");
  try {
    s->SetPosition(0);
    s->WriteBuffer("x", 1);
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), Format(_SResourceStreamError, _SCantWriteResourceStreamError,
                                  os::ProgramPath().c_str(), "STREAMTESTDATA"));
  }
  // The number 117 finds the entry registered as "#117"; its text "numbered" has 8 bytes.
  EXPECT_EQ(MakeOwned<tResourceStream>(kMainModule, 117, "RCDATA")->Size(), 8);
  try {
    MakeOwned<tResourceStream>(kMainModule, "absent", "RCDATA");
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Ресурс ABSENT не найден");
  }
  // Registered resources outlast the streams that read them, so they are removed for the tests
  // that follow in the same process.
  RemoveModuleResource(kMainModule, "RCDATA", "STREAMTESTDATA");
  RemoveModuleResource(kMainModule, "RCDATA", "#117");
}

}  // namespace
