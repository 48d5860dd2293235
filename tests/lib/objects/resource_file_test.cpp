// Tests of the library's resource file.
#include "lib/objects/resource_file.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/short_str.h"
#include "lib/objects/collection_format.h"
#include "lib/objects/resource_file_format.h"
#include "lib/objects/string_collections.h"
#include "platform/rtl/coding.h"
#include "tests/lib/objects/mem_stream.h"
#include "tests/support/damaged_copies.h"
#include "tests/support/log_capture.h"

using namespace objlib;
using objlib_test::MemStream;

namespace {

using SharedStream = objlib_test::KeptStream;

std::string L32(uint32_t v) {
  std::string s;
  PutFixed32(&s, v);
  return s;
}
std::string L16(uint16_t v) {
  std::string s;
  PutFixed16(&s, v);
  return s;
}
// The length goes into a single byte, so the text can be at most 255 characters; a longer one
// would wrap the prefix.
std::string Short(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

// The bytes of the empty label: the stamp, 8 zero bytes, 7 empty texts.
std::string EmptyLabel() { return Short(std::string(kResStamp)) + std::string(8 + 7, '\0'); }

// Rewinds the stream first, so the position it had doesn't matter, and leaves it at the end. The
// count is passed as 16 bits, so this helper suits streams of at most 65535 bytes.
std::string ReadAll(tStream& s) {
  std::string out(static_cast<size_t>(s.GetSize()), '\0');
  s.Seek(0);
  if (!out.empty()) s.Read(out.data(), static_cast<uint16_t>(out.size()));
  return out;
}

// A file of one raw resource "Key" = "abc", written from scratch.
std::string OneResourceFile() {
  std::string bytes;
  {
    tResourceFile f(new SharedStream(&bytes));
    MemStream abc("abc");
    f.PutStream("Key", abc);
    f.Flush();
  }
  return bytes;
}

TEST(ResourceFileTest, WrittenLayoutIsByteExact) {
  const std::string label = EmptyLabel();
  // 51 is one length byte, the 35 characters of the stamp, and 8 + 7 zero bytes.
  ASSERT_EQ(label.size(), 51u);
  // After three 16-bit fields come the entries, here an offset, a size and a key each. "Key"
  // starts at 12, right behind the header, and takes 3 bytes, so the label starts at 15. A single
  // zero byte closes the index, which comes to 33 bytes.
  const std::string index = L16(2) + L16(16) + L16(16) + L32(12) + L32(3) + Short("Key") + L32(15) +
                            L32(51) + Short("Label") + std::string(1, '\0');
  // The 12 bytes of header, the data and the label put the index at 66. The size in the header is
  // then 66 + 33 = 99 and leaves out the 8-byte back link, while the link itself stores 107, the
  // distance from the end of the file back to its start.
  const uint32_t indexOffset = 12 + 3 + 51;
  const uint32_t size = indexOffset + static_cast<uint32_t>(index.size());
  const std::string expected =
      "FBPR" + L32(size) + L32(indexOffset) + "abc" + label + index + "FBBL" + L32(size + 8);
  EXPECT_EQ(OneResourceFile(), expected);
}

TEST(ResourceFileTest, ReopenedFileReadsBackWithoutTheLabel) {
  std::string bytes = OneResourceFile();
  tResourceFile f(new SharedStream(&bytes, bytes));
  ASSERT_EQ(f.Count(), 1);
  EXPECT_EQ(f.KeyAt(0), "Key");
  EXPECT_TRUE(f.Exist("KEY"));
  // The label is stored as an ordinary index entry, but on opening it is taken out of the visible
  // entries, so Count gives 1 although two were written.
  EXPECT_FALSE(f.Exist("Label"));
  EXPECT_EQ(ReadAll(*f.GetStream("key")), "abc");
  EXPECT_EQ(f.GetStream("none"), nullptr);
  // An index equal to Count gives null, as an unknown key does, instead of throwing.
  EXPECT_EQ(f.GetStream(1), nullptr);
  ASSERT_NE(f.Label(), nullptr);
  EXPECT_FALSE(f.Modified());
}

TEST(ResourceFileTest, ObjectsAndLabelTextsRoundTrip) {
  std::string bytes;
  {
    tResourceFile f(new SharedStream(&bytes));
    // The list is declared after the file and so destroyed before it. Put must therefore have
    // stored the object's content by the time it returns, and can't leave that to the flush in the
    // file's destructor.
    tStringCollection list(4, 4);
    list.Insert(NewShortStr("one"));
    list.Insert(NewShortStr("two"));
    f.Put("List", &list);
    f.Label()->Strings[2] = "Гостиница";
    f.Label()->Data[0] = 7;
  }  // the destructor flushes
  std::string again;
  tResourceFile f(new SharedStream(&again, bytes));
  Owned<tSObject> obj(f.Get("list"));
  auto* list = dynamic_cast<tStringCollection*>(obj.get());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(ShortStrToString(static_cast<uint8_t*>(list->At(1))), "two");
  EXPECT_EQ(f.Get("absent"), nullptr);
  ASSERT_NE(f.Label(), nullptr);
  EXPECT_EQ(f.Label()->Strings[2], "Гостиница");
  EXPECT_EQ(f.Label()->Data[0], 7);
}

TEST(ResourceFileTest, ForeignStampDropsTheLabel) {
  std::string bytes = OneResourceFile();
  const size_t stamp = bytes.find("MRF2");
  ASSERT_NE(stamp, std::string::npos);
  // Flipping one bit changes the stamp but no length, so every offset in the index still holds.
  // Only the label is rejected; the resource next to it stays readable.
  bytes[stamp + 8] ^= 1;
  std::string out;
  tResourceFile f(new SharedStream(&out, bytes));
  EXPECT_EQ(f.Label(), nullptr);
  EXPECT_EQ(f.Count(), 1);
}

TEST(ResourceFileTest, AppendedFileIsFoundFromTheEnd) {
  // 100 bytes of foreign data. The literal is split after \x7f because the E of "ELF" is a hex
  // digit and would otherwise be read as part of the escape.
  const std::string exe =
      "\x7f"
      "ELF" +
      std::string(96, 'x');
  std::string bytes;
  {
    // The stream stands at 100, and that position becomes the base of the new file. Offsets inside
    // the file count from the base, which is why the appended bytes equal those of a file written
    // from 0.
    tResourceFile f(new SharedStream(&bytes, exe, static_cast<int32_t>(exe.size())));
    MemStream abc("abc");
    f.PutStream("Key", abc);
  }
  ASSERT_EQ(bytes.substr(0, exe.size()), exe);
  EXPECT_EQ(bytes.substr(exe.size()), OneResourceFile());
  std::string out;
  // Opening starts on the back link, at 207 - 8 = 199. Its stored distance of 107, taken from the
  // end of the link at 207, leads to the base at 100.
  tResourceFile f(
      new SharedStream(&out, bytes, static_cast<int32_t>(bytes.size() - kResBackLinkSize)));
  ASSERT_EQ(f.Count(), 1);
  EXPECT_EQ(ReadAll(*f.GetStream("Key")), "abc");
}

TEST(ResourceFileTest, ExecutableHeadersLeadToTheAppendedFile) {
  // "MZ" image header whose offset 60 names an "NE" header, which sends the
  // search to the back link at the end.
  std::string exe =
      "MZ" + std::string(58, '\0') + L16(64) + std::string(2, '\0') + "NE" + std::string(30, '\0');
  const std::string res = OneResourceFile();
  std::string out;
  // The search starts at 0, goes to 64 as the "MZ" header says, then to the last 8 bytes. The
  // image part is 96 bytes long, so the link at 195 leads from 203 back by 107 to 96, where the
  // resource file begins.
  tResourceFile f(new SharedStream(&out, exe + res, 0));
  ASSERT_EQ(f.Count(), 1);
  EXPECT_EQ(ReadAll(*f.GetStream("Key")), "abc");
}

// Distances in a back link count from the end of its 8 bytes. In "self" that gives 8 - 8 = 0, the
// link again; in "cycle" the link at 64 ends at 72 and leads to 0, the image header. The "long
// chain" search starts on the last of its 16-byte records.
TEST(ResourceFileTest, CraftedLinksEndTheSearchAsNoFile) {
  const struct {
    const char* name;
    std::string bytes;
    int32_t pos;
  } cases[] = {
      // A back link pointing at itself.
      {"self", "FBBL" + L32(8), 0},
      // An image header leading to a back link that leads to the image
      // header again.
      {"cycle", "MZ" + std::string(58, '\0') + L16(64) + std::string(2, '\0') + "FBBL" + L32(72),
       0},
      // A back link far beyond the start of the stream.
      {"before the start", "FBBL" + L32(static_cast<uint32_t>(-8)), 0},
      // A chain of "FBHF" steps longer than the search allows.
      {"long chain",
       [] {
         std::string s;
         for (int i = 0; i < kResMaxSearchSteps + 2; ++i)
           s += "FBHF" + L32(0) + std::string(8, '\0');
         return s;
       }(),
       16 * (kResMaxSearchSteps + 1)},
      // "NE" at the last 8 bytes sends the search where it stands.
      {"NE at the end", std::string(8, 'x') + "NE" + std::string(6, '\0'), 8},
      // A back link before the start of the stream.
      {"negative", "FBBL" + L32(1000), 0},
      // An "MZ" header cut short.
      {"short MZ", "MZ" + std::string(20, '\0'), 0},
  };
  for (const auto& c : cases) {
    std::string out;
    tResourceFile f(new SharedStream(&out, c.bytes, c.pos));
    EXPECT_EQ(f.Count(), 0) << c.name;
    // A search that finds nothing isn't an error: the result is a new, empty file with a label of
    // its own. A null label would mean that an existing file was opened and its stamp didn't
    // match.
    EXPECT_NE(f.Label(), nullptr) << c.name;
  }
}

TEST(ResourceFileTest, ReplacedDataStaysUntilPack) {
  std::string bytes;
  {
    tResourceFile f(new SharedStream(&bytes));
    MemStream one("1111"), two("22"), three("333");
    f.PutStream("b", one);
    // The same key again redirects the entry to the new data. The four bytes "1111" stay in the
    // stream with no entry pointing to them until Pack drops them.
    f.PutStream("b", two);
    f.PutStream("a", three);
  }
  std::string packed;
  {
    tResourceFile f(new SharedStream(&packed, bytes));
    f.Pack();
    f.Flush();
    // Pack moves data to new offsets, so this read through the still open file checks that the
    // entries in memory moved along with it.
    EXPECT_EQ(ReadAll(*f.GetStream("b")), "22");
  }
  EXPECT_LT(packed.size(), bytes.size());
  // Key order from offset 12: "a" then "b", then the label.
  EXPECT_EQ(packed.substr(12, 5), "33322");
  std::string out;
  tResourceFile f(new SharedStream(&out, packed));
  ASSERT_EQ(f.Count(), 2);
  EXPECT_EQ(ReadAll(*f.GetStream("a")), "333");
  EXPECT_EQ(ReadAll(*f.GetStream("b")), "22");
}

TEST(ResourceFileTest, SwitchToAnotherStreamAsItIs) {
  std::string bytes = OneResourceFile();
  std::string moved;
  {
    tResourceFile f(new SharedStream(&bytes, bytes));
    // Into a stream that already holds 5 bytes: the file's base moves there.
    Owned<tStream> old(f.SwitchTo(new SharedStream(&moved, "HEAD!", 5), false));
    // SwitchTo hands the previous stream to the caller, who must free it. Its content is the same
    // as before the switch.
    EXPECT_EQ(static_cast<MemStream*>(old.get())->data, bytes);
    // The new stream still needs a flush, so the file counts as modified and its destructor
    // completes the copy at the end of this block.
    EXPECT_TRUE(f.Modified());
  }
  ASSERT_EQ(moved.substr(0, 5), "HEAD!");
  std::string out;
  tResourceFile f(new SharedStream(&out, moved, static_cast<int32_t>(moved.size() - 8)));
  ASSERT_EQ(f.Count(), 1);
  EXPECT_EQ(ReadAll(*f.GetStream("Key")), "abc");
}

TEST(ResourceFileTest, DeleteAndPutFrom) {
  std::string bytes = OneResourceFile();
  std::string copyBytes;
  {
    tResourceFile source(new SharedStream(&bytes, bytes));
    tResourceFile copy(new SharedStream(&copyBytes));
    copy.PutFrom(source, "Key", "Other");
    // A key the source doesn't have is skipped without an exception and adds no entry, as the
    // count of 1 below confirms.
    copy.PutFrom(source, "Missing", "Nothing");
    MemStream x("x");
    copy.PutStream("Gone", x);
    copy.Delete("gone");
    EXPECT_EQ(copy.Count(), 1);
  }
  std::string out;
  tResourceFile f(new SharedStream(&out, copyBytes));
  ASSERT_EQ(f.Count(), 1);
  EXPECT_EQ(ReadAll(*f.GetStream("Other")), "abc");
  f.DeleteAll();
  EXPECT_EQ(f.Count(), 0);
}

TEST(ResourceFileTest, FailedWritesLeaveTheLastFlushedState) {
  const std::string start = OneResourceFile();
  LogCapture log;
  // Each pass allows one more write than the last, so the sequence of writes is cut at every point
  // in turn. The loop has no upper bound and ends on the first pass whose flush succeeds.
  for (int budget = 0;; ++budget) {
    std::string bytes;
    // The file owns this stream, so the pointer is good only inside the inner block; its data has
    // to be copied out before the block ends.
    auto* s = new SharedStream(&bytes, start);
    bool flushed = false;
    {
      tResourceFile f(s);
      // Set after opening, so that the budget covers just the writes of PutStream and Flush.
      s->writesLeft = budget;
      try {
        MemStream def("def");
        f.PutStream("Second", def);
        f.Flush();
        flushed = true;
      } catch (const EStreamException& e) {
        EXPECT_EQ(e.Status, kStWriteError);
      }
      // What a crash would leave on disk right now.
      bytes = s->data;
      s->writesLeft = 0;  // the destructor's flush fails too and is logged
    }
    // A failed flush in the destructor is reported, not lost silently.
    EXPECT_EQ(log.Count("Ресурсный файл не сохранён"), flushed ? budget : budget + 1);
    std::string out;
    tResourceFile f(new SharedStream(&out, bytes));
    // Whatever write fails, the resource flushed earlier must still be found, and a half-added
    // "Second" must not be listed.
    ASSERT_EQ(ReadAll(*f.GetStream("Key")), "abc") << budget;
    if (flushed) {
      EXPECT_EQ(ReadAll(*f.GetStream("Second")), "def");
      break;
    }
    EXPECT_EQ(f.Count(), 1) << budget;
  }
}

TEST(ResourceFileTest, DamagedFilesGiveStreamErrors) {
  const std::string good = OneResourceFile();
  // Both a normal opening and a stream error are accepted. Another type of exception isn't caught
  // here and fails the test. Reading each listed resource also exercises damaged offsets and sizes
  // that opening alone may not touch.
  auto open = [](const std::string& bytes) {
    std::string out;
    try {
      tResourceFile f(new SharedStream(&out, bytes));
      for (int i = 0; i < f.Count(); ++i) ReadAll(*f.GetStream(i));
    } catch (const EStreamException&) {
    }
  };
  ForEachDamagedCopy(good, {0x01, 0x80, 0xFF}, open);
}

TEST(ResourceFileTest, IndexIsBoundedLikeACollection) {
  std::string bytes;
  tResourceFile f(new SharedStream(&bytes));
  MemStream empty;
  // The keys differ, so every call adds an entry instead of replacing one. The refused call after
  // the loop must leave the count as it was.
  for (int i = 0; i < kMaxCollectionSize; ++i) f.PutStream(std::to_string(i), empty);
  EXPECT_THROW(f.PutStream("one more", empty), ECollectionException);
  EXPECT_EQ(f.Count(), kMaxCollectionSize);
  // Empties the file before its destructor flushes, so that no resource entries are left to write.
  f.DeleteAll();
}

TEST(ResourceFileTest, NilStreamIsRefused) { EXPECT_THROW(tResourceFile(nullptr), EError); }

}  // namespace
