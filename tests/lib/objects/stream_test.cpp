// Tests of the object library's element streams: string and line helpers,
// large blocks, search and copy, file, temporary-file and window streams.
#include "lib/objects/stream.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "lib/objects/dos_stream.h"
#include "lib/objects/part_stream.h"
#include "tests/lib/objects/mem_stream.h"
#include "tests/support/temp_dir.h"

using namespace objlib;
using objlib_test::Bytes;
using objlib_test::MemStream;

namespace {

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

// Runs the call and returns a copy of its stream error for the caller to inspect. Other exception
// types pass through. If nothing is thrown, the failure is recorded and a dummy error returned, so
// the test goes on to its next check.
template <class F>
EStreamException CatchStream(F&& f) {
  try {
    f();
  } catch (const EStreamException& e) {
    return e;
  }
  ADD_FAILURE() << "no stream error";
  return EStreamException(1, 0, "");
}

}  // namespace

// The prefix is the length shifted left by two, low byte first, with the number of extra prefix
// bytes in the two low bits. Length 64 gives 256 + 1, stored as 01 01; length 16384 gives 65536 +
// 2, stored as 02 00 01. The width therefore grows after 63 and after 16383.
TEST(ObjStreamTest, CompactLengthPrefixWidthsAndRoundTrip) {
  struct Case {
    size_t length;
    std::string prefix;
  };
  const Case cases[] = {
      {0, Bytes({0})},
      {63, Bytes({252})},
      {64, Bytes({0x01, 0x01})},
      {16383, Bytes({0xFD, 0xFF})},
      {16384, Bytes({0x02, 0x00, 0x01})},
  };
  for (const Case& c : cases) {
    MemStream s;
    std::string text(c.length, 'q');
    WriteString(s, text);
    EXPECT_EQ(s.data.substr(0, c.prefix.size()), c.prefix) << c.length;
    EXPECT_EQ(s.data.size(), c.prefix.size() + c.length);
    s.Seek(0);
    EXPECT_EQ(ReadString(s), text);
  }
}

// Read and Write take a 16-bit count, so a larger block has to be split: 70000 is 65535 + 4465.
// The different last byte shows whether the second piece landed in the right place.
TEST(ObjStreamTest, LargeBlocksGoInCallsOf65535) {
  MemStream s;
  std::string block(70000, 'z');
  block[69999] = 'e';
  StreamWriteLargeBlock(s, block.data(), 70000);
  EXPECT_EQ(s.writes, 2);
  EXPECT_EQ(s.lastWrite, 4465);
  s.Seek(0);
  std::string back(70000, '\0');
  StreamReadLargeBlock(s, back.data(), 70000);
  EXPECT_EQ(s.reads, 2);
  EXPECT_EQ(back, block);
}

// The forms differ in their length field: one byte for short strings, four for ANSI strings, two
// for zero-terminated ones, and none for a line, which ends in CR LF. A null pointer is written as
// length zero.
TEST(ObjStreamTest, StringFormsAreByteExact) {
  MemStream s;
  uint8_t shortStr[] = {3, 'a', 'b', 'c'};
  s.WriteStr(shortStr);
  s.WriteStr(nullptr);
  s.WriteAnsiStr("xy");
  s.StrWrite("hi");
  s.StrWrite(nullptr);
  s.WriteLine("ok");
  EXPECT_EQ(s.data, Bytes({3, 'a', 'b', 'c', 0, 2, 0,   0,   0,    'x', 'y',
                           2, 0,   'h', 'i', 0, 0, 'o', 'k', '\r', '\n'}));
  s.Seek(0);
  EXPECT_EQ(s.ReadShortStr(), "abc");
  PShortString empty = s.ReadStr();
  // A stored length of zero comes back as the shared NullShortStr, not as a new string.
  EXPECT_EQ(empty, NullShortStr);
  EXPECT_EQ(s.ReadAnsiStr(), "xy");
  char* p = s.StrRead();
  EXPECT_STREQ(p, "hi");
  // StrRead allocates its result and the caller disposes of it. For length zero it returns null,
  // so there is nothing to dispose of.
  StrDispose(p);
  EXPECT_EQ(s.StrRead(), nullptr);
}

TEST(ObjStreamTest, CorruptLengthsRaiseReadErrorInsteadOfAllocating) {
  // An ANSI string that claims 2 GB and a compact string that claims 1 GB.
  MemStream ansi(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 'a'}));
  EXPECT_EQ(CatchStream([&] { ansi.ReadAnsiStr(); }).Status, kStReadError);
  // The low bits announce three extra bytes, and the remaining 30 bits give a length of 1073741823
  // with one byte left in the stream. The claimed length has to be checked before it is used for
  // an allocation.
  MemStream compact(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a'}));
  EXPECT_EQ(CatchStream([&] { ReadString(compact); }).Status, kStReadError);
  // A truncated zero-terminated string is an error, not a silent nil.
  MemStream str(Bytes({5, 0, 'a'}));
  EXPECT_EQ(CatchStream([&] { str.StrRead(); }).Status, kStReadError);
}

TEST(ObjStreamTest, ReadLineSplitsAtCrLfAndAtPieceBoundaries) {
  MemStream s(std::string("ab\r\ncd"));
  EXPECT_EQ(s.ReadLine(), "ab");
  // The last line needs no CR LF. Once the end is reached, a further call raises a read error, so
  // an empty result can't be mistaken for the end.
  EXPECT_EQ(s.ReadLine(), "cd");
  EXPECT_EQ(CatchStream([&] { s.ReadLine(); }).Status, kStReadError);

  // The CR is the last byte of the first 255-byte piece, the LF the first of the next.
  MemStream split(std::string(254, 'x') + "\r\nz");
  EXPECT_EQ(split.ReadLine(), std::string(254, 'x'));
  // 254 characters plus CR and LF: both terminators are consumed even though they fall into
  // different pieces.
  EXPECT_EQ(split.GetPos(), 256);
  EXPECT_EQ(split.ReadLine(), "z");
}

TEST(ObjStreamTest, CheckConfigIdAndFindPos) {
  MemStream small(std::string("ab"));
  EXPECT_FALSE(small.CheckConfigID("abc", 3));
  // A stream shorter than the id is refused by its size, without a read.
  EXPECT_EQ(small.reads, 0);
  MemStream s(std::string("KALOID--needle--needle"));
  EXPECT_TRUE(s.CheckConfigID("KALOID", 6));
  char buffer[7];
  // A buffer of 7 makes the first match straddle two reads.
  EXPECT_EQ(s.FindPos("needle", 0, 100, false, buffer, sizeof buffer), 8);
  // Results are positions in the stream, not distances from the start of the search: 16, not 7.
  // Starting at 9 passes over the match at 8, and with the limit of 12 the one at 16 is out of
  // range.
  EXPECT_EQ(s.FindPos("needle", 9, 100, false, buffer, sizeof buffer), 16);
  EXPECT_EQ(s.FindPos("needle", 9, 12, false, buffer, sizeof buffer), -1);
  EXPECT_EQ(s.FindPos("absent", 0, 100, false, buffer, sizeof buffer), -1);
}

TEST(ObjStreamTest, CopyFromMovesAcrossStreams) {
  std::string src(5000, '\0');
  // The values repeat only every 256 bytes, so a piece copied to a slightly wrong place shows up
  // in the comparison.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<char>(i * 7);
  MemStream from(src), to(std::string("head"));
  from.Seek(10);
  to.Seek(4);
  // Copying starts at the current position of both streams: 4990 bytes from 10 to the end of the
  // source, placed behind "head", leave the target at 4994.
  to.CopyFrom(from, 4990);
  EXPECT_EQ(to.data, "head" + src.substr(10));
  EXPECT_EQ(to.GetPos(), 4994);
}

TEST(ObjStreamTest, ElementSizeAboveOneRefusesStringsAndBaseErrorText) {
  MemStream s;
  struct Wide : MemStream {
    // String lengths count bytes while this stream counts elements of two, so the string and
    // object calls refuse it with an element error.
    Wide() { elementSize_ = 2; }
  } wide;
  EXPECT_EQ(CatchStream([&] { wide.ReadShortStr(); }).Status, kStElemError);
  EXPECT_EQ(CatchStream([&] { wide.Put(nullptr); }).Status, kStElemError);
  auto e = CatchStream([&] { s.RaiseException(kStReadError, 12); });
  EXPECT_EQ(std::string(e.what()),
            "Ошибка потока: Чтение за концом потока.(статус : -3, код : 12)");
  EXPECT_EQ(e.Info, 12);
  e = CatchStream([&] { s.Lock(0, 1); });
  EXPECT_EQ(std::string(e.what()), "Ошибка потока: Ошибка доступа.(статус : -1)");
}

TEST(DosStreamTest, MissingFileNamesFileAndSystemError) {
  TempDir dir;
  std::string name = dir.File("missing.dat");
  auto e = CatchStream([&] { tDosStream s(name, 0x22); });
  EXPECT_EQ(e.Status, kStInitError);
  EXPECT_NE(e.Info, 0);
  // Info carries the operating system's error number, and the text is built from the same number,
  // so the two must agree.
  EXPECT_EQ(std::string(e.what()), "Ошибка открытия файла \"" + name + "\".\r(cтатус :-2" +
                                       ", ошибка ос : " + SysErrorMessage(e.Info) + ")");
}

TEST(DosStreamTest, WholeElementsOnlyAndReadPastEnd) {
  TempDir dir;
  WriteFile(dir.File("ten"), std::string(10, 'a'));
  // Ten bytes don't divide into elements of four, so opening fails; with elements of two they give
  // a size of 5.
  EXPECT_EQ(CatchStream([&] { tDosStream s(dir.File("ten"), 4, 0x22); }).Status, kStElemError);
  {
    tDosStream s(dir.File("ten"), 2, 0x22);
    EXPECT_EQ(s.GetSize(), 5);
    char buf[12];
    // Counts and positions are in elements: this reads 8 bytes and leaves one element, so the next
    // request for two runs past the end.
    s.Read(buf, 4);
    EXPECT_EQ(s.GetPos(), 4);
    EXPECT_EQ(CatchStream([&] { s.Read(buf, 2); }).Status, kStReadError);
  }
}

TEST(DosStreamTest, CreateWriteTruncateAndReopen) {
  TempDir dir;
  std::string name = dir.File("data.bin");
  {
    tDosStream s(name, kDosStreamCreate);
    // The member WriteString stores the bare characters with no length in front, unlike the free
    // function of that name; otherwise the first five bytes would not read back as "hello".
    // Truncate then cuts at the current position.
    s.WriteString("hello world");
    s.Seek(5);
    s.Truncate();
    EXPECT_EQ(s.GetSize(), 5);
    s.Flush();
  }
  tDosStream s(name, 0x22);
  EXPECT_EQ(s.GetSize(), 5);
  EXPECT_EQ(s.ReadLine(), "hello");
}

TEST(DosStreamTest, TempStreamFileIsGoneAfterFree) {
  TempDir dir;
  std::string name;
  {
    tTempStream s(dir.path());
    // The name has to be taken while the stream lives, since its destructor removes the file.
    name = s.TempName();
    s.WriteString("x");
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_EQ(std::filesystem::path(name).parent_path(), dir.path());
  }
  EXPECT_FALSE(std::filesystem::exists(name));
}

TEST(PartStreamTest, WindowReadsKeepBasePositionAndRefuseOverrun) {
  MemStream base(std::string("0123456789"));
  base.Seek(7);
  // The window covers "23456" and has a position of its own. Each read moves the base stream and
  // puts it back, so the base stays at 7. After three bytes two are left, and a second read of
  // three is refused.
  tPartStream part(&base, 2, 5);
  char buf[4] = {};
  part.Read(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "234");
  EXPECT_EQ(base.GetPos(), 7);
  EXPECT_EQ(part.GetPos(), 3);
  EXPECT_EQ(CatchStream([&] { part.Read(buf, 3); }).Status, kStReadError);
  EXPECT_EQ(CatchStream([&] { part.Write(buf, 1); }).Status, kStWriteError);
  // A window from 8 with length 3 would end at 11, beyond the 10 bytes of the base, so
  // construction itself fails.
  EXPECT_EQ(CatchStream([&] { tPartStream bad(&base, 8, 3); }).Status, kStInitError);
  EXPECT_THROW(tPartStream(nullptr, 0, 0), EError);
}
