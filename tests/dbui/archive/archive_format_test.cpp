/*
 * Pins down the binary layout of an archive and the names of its volume files. The layout tests
 * build heads and a content list in memory, compare the encoded bytes with literal hex, then
 * decode those bytes to show that reading mirrors writing. Hand-made broken lists check which
 * exception a reader raises, and small files in a temporary folder check how a file is recognised.
 * A changed hex literal here means that archives already written can no longer be read the same
 * way.
 */
#include "dbui/archive/archive_format.h"

#include <gtest/gtest.h>

#include "dbui/archive/archive_errors.h"
#include "platform/classes/memory_stream.h"
#include "tests/support/error_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

using testsupport::Hex;

namespace {

// The byte values all differ, so a swapped or misplaced GUID byte shows up in the comparison.
TGUID SampleGuid() { return MakeGUID("{00112233-4455-6677-8899-AABBCCDDEEFF}"); }

TEST(ArchiveFormat, HeadsAreByteExact) {
  TArchiveVolumeHead v;
  v.ContentOffset = 0x0102;
  v.ArchiveGUID = SampleGuid();
  v.VolumeOffset = 0x20000;
  v.VolumeNumber = 3;
  // Numbers are little-endian: 0x0102 becomes 02 01. The first three GUID fields are little-endian
  // too, while the last eight bytes keep their written order. The head is 40 bytes; the four at
  // 36, where a finished archive has its check sum, stay zero here.
  EXPECT_EQ(v.Encode(),
            Hex("02 01 00 00 00 00 00 00 | 33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF |"
                "00 00 02 00 00 00 00 00 | 03 00 00 00 | 00 00 00 00"));
  TArchiveVolumeHead back = TArchiveVolumeHead::Decode(v.Encode().data());
  EXPECT_EQ(back.ArchiveGUID, v.ArchiveGUID);
  EXPECT_EQ(back.VolumeOffset, v.VolumeOffset);
  EXPECT_EQ(back.VolumeNumber, 3u);

  TArchiveContentHead c;
  c.PackedSize = 7;
  c.OriginalSize = 9;
  c.VolumeSize = 65536;
  c.Encrypted = 1;
  c.Compressed = 1;
  // The volume size stands at byte 16, the two flags at 24 and 25, and six reserved bytes fill the
  // head up to 32.
  EXPECT_EQ(c.Encode(),
            Hex("07 00 00 00 00 00 00 00 | 09 00 00 00 00 00 00 00 | 00 00 01 00 00 00 00 00 |"
                "01 01 00 00 00 00 00 00"));
  // Reserved bytes are ignored on reading.
  std::string dirty = c.Encode();
  dirty[31] = 'x';
  EXPECT_EQ(TArchiveContentHead::Decode(dirty.data()).VolumeSize, 65536u);
}

// One item of each kind, written and read back, with the bytes fixed.
TEST(ArchiveFormat, ContentRoundTripsEveryKind) {
  tArchiverArchiveContent content;
  auto r = MakeOwned<tArchiveResourceDescription>();
  r->Name = "R";
  r->OriginalSize = 10;
  r->PackedSize = 4;
  r->Compressed = 1;
  // R starts right behind a 40-byte volume head, and its 4 packed bytes put the group at 44.
  r->Offset = 40;
  content.Add(std::move(r));
  auto g = MakeOwned<tArchiveGroupDescription>();
  g->Name = "G";
  g->OriginalSize = 2;
  g->PackedSize = 2;
  g->Offset = 44;
  auto m = MakeOwned<tGroupContentItem>();
  m->Name = "M";
  m->OriginalSize = 2;
  m->PackedSize = 2;
  g->Members.push_back(std::move(m));
  content.Add(std::move(g));
  TMemoryStream blob;
  blob.WriteBuffer("ab", 2);
  // The blob's bytes go into the content list itself, so this item has no offset. Both bytes are
  // stored although the blob's position is at its end.
  content.CreateResource("Блоб", &blob);

  TMemoryStream stored;
  content.StoreToStream(&stored);
  std::string bytes(stored.Memory(), size_t(stored.Size()));
  // After the item count comes a kind byte per item, then a name with its length in front. Group
  // members carry neither kind nor offset. Names are written in code page 1251, so the four
  // Cyrillic letters take four bytes.
  EXPECT_EQ(bytes,
            Hex("03 00 00 00"
                "01 01 00 00 00 52 0A 00 00 00 00 00 00 00 04 00 00 00 00 00 00 00 01 28 00 00 00 "
                "00 00 00 00"
                "02 01 00 00 00 47 02 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 2C 00 00 00 "
                "00 00 00 00"
                "   01 00 00 00 01 00 00 00 4D 02 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00"
                "03 04 00 00 00 C1 EB EE E1 02 00 00 00 00 00 00 00 61 62"));

  tExtractorArchiveContent read;
  stored.SetPosition(0);
  read.LoadFromStream(&stored);
  ASSERT_EQ(read.Items().size(), 3u);
  // The group counts once, through its own sizes: 10 + 2 = 12 and 4 + 2 = 6. Its member and the
  // inline blob add nothing.
  EXPECT_EQ(read.CountOriginalSizes(), 12u);
  EXPECT_EQ(read.CountCompressedSizes(), 6u);
  auto* group = As<tArchiveGroupDescription>(read.Find("g"));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Offset, 44u);
  EXPECT_EQ(group->Members[0]->Name, "M");
  EXPECT_NE(read.Find("блоб"), nullptr);  // lookup ignores letter case, 1251 too

  TMemoryStream out;
  read.OpenResource("Блоб", &out);
  EXPECT_EQ(std::string(out.Memory(), 2), "ab");
  // Unlike Find, opening inline data needs the exact letter case. A name of another kind, such as
  // R, is reported as not found as well.
  EXPECT_EQ(
      ErrorText<EArchiveContent_ContentResourceNotFound>([&] { read.OpenResource("блоб", &out); }),
      "Ресурс с идентификатором блоб не найден в оглавлении.");
  EXPECT_EQ(
      ErrorText<EArchiveContent_ContentResourceNotFound>([&] { read.OpenResource("R", &out); }),
      "Ресурс с идентификатором R не найден в оглавлении.");
}

TEST(ArchiveFormat, DamagedContentIsRefusedBeforeAnyBuffer) {
  // The huge counts and lengths are far beyond the few bytes that follow, for example 0x7FFFFFFF
  // for a one-letter name. Only the expected exception passes, so a failed allocation would fail
  // the test.
  struct Case {
    const char* hex;
    bool wrongKind;
  } cases[] = {
      {"01 00 00 00 07 00 00 00 00 00 00 00 00 00 00 00 00", true},  // unknown kind
      {"FF FF FF FF 01", false},                                     // item count beyond the bytes
      {"01 00 00 00 01 FF FF FF 7F 41", false},                      // name length beyond the bytes
      {"01 00 00 00 03 01 00 00 00 41 FF FF FF FF FF FF FF 7F",
       false},  // inline data beyond the bytes
      {"01 00 00 00 02 01 00 00 00 47 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
       "00 00 00 00 00 00 00 00 FF FF FF 0F",
       false},           // member count beyond the bytes
      {"01 00", false},  // short count
  };
  for (const Case& c : cases) {
    TMemoryStream s;
    std::string bytes = Hex(c.hex);
    s.WriteBuffer(bytes.data(), int32_t(bytes.size()));
    s.SetPosition(0);
    tExtractorArchiveContent content;
    if (c.wrongKind)
      EXPECT_EQ(ErrorText<EWrongTypeId>([&] { content.LoadFromStream(&s); }),
                "Недопустимый тип элемента оглавления 7");
    else
      EXPECT_THROW(content.LoadFromStream(&s), EArchiveContent) << c.hex;
  }
}

TEST(ArchiveFormat, VolumeNamesAndDetection) {
  EXPECT_EQ(SingleVolumeFileName("/a/b.c"), "/a/b.c.mdba");
  EXPECT_EQ(TempVolumeFileName("B", 0), "B.tmp");
  EXPECT_EQ(TempVolumeFileName("B", 7), "B_007.tmp");
  // Content in volume 2: 1 keeps its number, 2 is _000, 3 takes 2's name.
  EXPECT_EQ(VolumeFileName("B", 1, 2), "B_001.mdba");
  EXPECT_EQ(VolumeFileName("B", 2, 2), "B_000.mdba");
  EXPECT_EQ(VolumeFileName("B", 3, 2), "B_002.mdba");
  // Three digits are a minimum width, not a limit. Content volume 0 means none is known yet, so
  // the number is kept.
  EXPECT_EQ(VolumeFileName("B", 1234, 0), "B_1234.mdba");

  TempDir dir;
  TArchiveVolumeHead head;
  // Number 2 in a file named _001 is a legal pair: it arises when the content is in volume 1.
  head.VolumeNumber = 2;
  testsupport::WriteFile(dir / "x.y_001.mdba", head.Encode());
  TArchiveFileKind multi = DetectArchiveFile(dir / "x.y_001.mdba");
  EXPECT_TRUE(multi.MultiVolumed);
  EXPECT_EQ(multi.BaseName, dir / "x.y");
  head.VolumeNumber = 0;
  testsupport::WriteFile(dir / "x.y.mdba", head.Encode());
  TArchiveFileKind single = DetectArchiveFile(dir / "x.y.mdba");
  EXPECT_FALSE(single.MultiVolumed);
  EXPECT_EQ(single.BaseName, dir / "x.y");
  // With 39 bytes the head is one byte short. Detection still returns a kind instead of throwing,
  // and the _001 in the name alone does not make the file multi-volume.
  testsupport::WriteFile(dir / "short_001.mdba", head.Encode().substr(0, 39));
  EXPECT_FALSE(DetectArchiveFile(dir / "short_001.mdba").MultiVolumed);
}

}  // namespace
