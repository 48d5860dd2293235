// Record packers: stored forms byte for byte, round trips of every field
// type, single values read from stored records, cut and damaged input.
#include "engine/tables/rec_packer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/ks_types.h"
#include "tests/engine/tables/manager_fixture.h"
#include "tests/engine/tables/tables_fixture.h"

namespace {

// A description of details 0..F: the number, then (type, length, compressed).
tPackSpec Spec(std::vector<tPackDetail> fields, int32_t format = 1, const std::string& key = "") {
  tPackSpec s;
  // Detail 0 is the record number in three bytes, so a caller's first field becomes detail 1 and
  // starts at offset 3 of the record.
  s.Details.push_back({6, 3, false});
  for (const tPackDetail& f : fields) s.Details.push_back(f);
  // The record length is the sum of the unpacked field lengths, whatever the stored form takes: a
  // number and one text of 10 give 13, AllTypes gives 56.
  s.RecLength = 0;
  for (const tPackDetail& d : s.Details) s.RecLength += d.Length;
  s.Format = format;
  amPreparePswd(s.DataKey, key);
  return s;
}

std::string Num(int32_t n) { return U24(static_cast<uint32_t>(n)); }

std::string Pack(tRecUnPacker& p, const std::string& rec) {
  // The buffer holds just MaxRecSize bytes, so that value has to cover the longest stored form.
  // The filler shows a byte that Pack counted but did not write, where a zero could pass for a
  // text's end.
  std::string out(static_cast<size_t>(p.MaxRecSize()), '\xEE');
  const int32_t n = p.Pack(rec.data(), out.data());
  out.resize(static_cast<size_t>(n));
  return out;
}

// UnPack of the whole of `packed`: the record, and the bytes used in `used`.
std::string UnPack(tRecUnPacker& p, const std::string& packed, int32_t* used = nullptr) {
  // The filler stays wherever UnPack writes nothing. The test of SetNeeded relies on this to tell
  // a text that was skipped from one that was written.
  std::string rec(static_cast<size_t>(p.Spec().RecLength), '\xEE');
  const int32_t n = p.UnPack(packed.data(), packed.data() + packed.size(), rec.data());
  if (used != nullptr) *used = n;
  return rec;
}

// The bytes XORed from offset 3 with the key of record `number`.
std::string Cipher(std::string bytes, const tPackSpec& spec, int32_t number) {
  PASS s;
  amInitPswd(spec.DataKey, 1, spec.RecLength, s);
  // The number goes into the state between the two calls, since amMakeKey has to derive the key
  // from a state that already holds it. Set after amMakeKey, it would leave the key the same for
  // every record.
  s.c1 = number;
  amMakeKey(s);
  // The key byte is picked by the offset in the whole record, not by the distance from the first
  // enciphered byte: offset 3 takes key[3], offset 8 takes key[0]. The number itself stays in
  // clear, as it is needed to make the key.
  for (size_t i = 3; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ s.key[i % 8]);
  return bytes;
}

// Every field type: text 10, bytes 5, then types 2..11 at their lengths.
tPackSpec AllTypes(int32_t format = 1, const std::string& key = "") {
  // With the number in front these are details 0 to 12 in 56 bytes. The tests count on that:
  // detail 12 is the last one, at offset 48, and 13 is the first index that does not exist.
  return Spec({{0, 10, false},
               {1, 5, false},
               {2, 1, false},
               {3, 2, false},
               {4, 2, false},
               {5, 2, false},
               {6, 3, false},
               {7, 4, false},
               {8, 4, false},
               {9, 4, false},
               {10, 8, false},
               {11, 8, false}},
              format, key);
}
std::string AllTypesRecord(int32_t number, const std::string& text) {
  // The text has to be exactly 10 bytes, as it is not padded here; another length would shift all
  // fields after it. The bytes field is built with an explicit length because it contains zeros,
  // which would end a plain literal early.
  std::string r = Num(number) + text + std::string("\x01\x00\x02\x00\xFF", 5) + "\x7F" +
                  U16(0x8001) + U16(2) + U16(3) + U24(0x123456) + U32(0xFFFFFFFE) + U32(7) +
                  U32(0x3F800000) + std::string(8, '\x11') + std::string(8, '\x22');
  return r;
}

TEST(RecPackerTest, TextsAreStoredUpToTheirLastNonBlankWithAZero) {
  struct Case {
    std::string text;    // 10 bytes
    std::string stored;  // its stored form
  } cases[] = {
      {"ABC       ", std::string("ABC\0", 4)},
      {"ABCDEFGHIJ", "ABCDEFGHIJ"},
      {"          ", std::string(1, '\0')},
      {"A B      C", "A B      C"},
      {" A        ", std::string(" A\0", 3)},
      {std::string("AB\0      C", 10), std::string("AB\0", 3)},
  };
  for (const Case& c : cases) {
    const std::string rec = Num(5) + c.text;
    // What comes back differs from what went in when the text holds a zero: the text ends there
    // and blanks fill the rest. "AB", a zero, six blanks and "C" come back as "AB" and eight
    // blanks, the "C" being lost.
    const std::string back = c.text.find('\0') == std::string::npos
                                 ? rec
                                 : Num(5) + c.text.substr(0, c.text.find('\0')) +
                                       std::string(10 - c.text.find('\0'), ' ');
    tKDTRecUnPacker kdt(false);
    kdt.SetSpec(Spec({{0, 10, false}}));
    // No detail is compressed here, so format 2 puts no bitmap in front and both packers have to
    // give the same bytes.
    tKDTNewRecUnPacker fmt2;
    fmt2.SetSpec(Spec({{0, 10, false}}, 2));
    for (tRecUnPacker* p : {static_cast<tRecUnPacker*>(&kdt), static_cast<tRecUnPacker*>(&fmt2)}) {
      const std::string packed = Pack(*p, rec);
      EXPECT_EQ(packed, Num(5) + c.stored) << p->ClassName() << " " << c.text;
      int32_t used = 0;
      EXPECT_EQ(UnPack(*p, packed, &used), back) << p->ClassName() << " " << c.text;
      // The end of a text is found by its zero or by the full field length: "ABC" uses 3 + 4 = 7
      // bytes, the text of ten letters 3 + 10 = 13 with no zero after it.
      EXPECT_EQ(used, static_cast<int32_t>(packed.size()));
    }
  }
}

TEST(RecPackerTest, FormatOneStoresFixedFieldsAsTheyAre) {
  tKDTRecUnPacker p(false);
  p.SetSpec(AllTypes());
  const std::string rec = AllTypesRecord(0x010203, "Hotel     ");
  // The rest of the record starts at 13, after the number (3) and the text (10). Its bytes field
  // contains zeros and still has to be stored whole, since a zero ends texts only.
  const std::string expected = Num(0x010203) + std::string("Hotel\0", 6) + rec.substr(13);
  EXPECT_EQ(Pack(p, rec), expected);
  EXPECT_EQ(UnPack(p, expected), rec);
  // A text that fills its field is stored without a zero, so the longest stored form is no longer
  // than the record itself.
  EXPECT_EQ(p.MaxRecSize(), static_cast<int32_t>(rec.size()));
}

TEST(RecPackerTest, FormatZeroEnciphersAfterTheNumberWithTheRecordsKey) {
  const tPackSpec spec = AllTypes(0, "SECRET");
  tKDTRecUnPacker p(false);
  p.SetSpec(spec);
  ASSERT_TRUE(p.Enciphered());
  const std::string rec = AllTypesRecord(7, "Hotel     ");
  const std::string plain = Num(7) + std::string("Hotel\0", 6) + rec.substr(13);
  const std::string packed = Pack(p, rec);
  EXPECT_EQ(packed, Cipher(plain, spec, 7));
  EXPECT_EQ(UnPack(p, packed), rec);
  // The same fields under another number give other bytes after the number.
  const std::string other = Pack(p, AllTypesRecord(8, "Hotel     "));
  // Equal sizes are required first, so that the comparison below can differ only through the key:
  // both records hold the same fields after their numbers.
  ASSERT_EQ(other.size(), packed.size());
  EXPECT_NE(other.substr(3), packed.substr(3));
  // Format 1 leaves the enciphering to the file stream.
  tKDTRecUnPacker one(false);
  one.SetSpec(AllTypes(1, "SECRET"));
  EXPECT_FALSE(one.Enciphered());
  EXPECT_EQ(Pack(one, rec), plain);
}

TEST(RecPackerTest, JournalImagesAreWholeRecordsEncipheredAfterTheNumber) {
  const tPackSpec spec = AllTypes(2, "SECRET");
  tKDTRecUnPacker p(true);
  p.SetSpec(spec);
  // A blank text shows that nothing is shortened: the other forms would store it as one zero, the
  // image keeps all ten blanks. The spec says format 2, yet an image has neither a bitmap nor left
  // out values.
  const std::string rec = AllTypesRecord(0x20001, "          ");
  const std::string packed = Pack(p, rec);
  EXPECT_EQ(packed, Cipher(rec, spec, 0x20001));
  EXPECT_EQ(UnPack(p, packed), rec);
  tKDTRecUnPacker noKey(true);
  noKey.SetSpec(AllTypes(2));
  EXPECT_EQ(Pack(noKey, rec), rec);
}

TEST(RecPackerTest, FormatTwoLeavesOutValuesEqualToTheDefaults) {
  // Details: number; NAME text 10 (compressed); SUM int32 (compressed); Q int16.
  tPackSpec spec = Spec({{0, 10, true}, {7, 4, true}, {3, 2, false}}, 2);
  // The defaults are laid out as a whole unpacked record, the number included, so that each
  // default stands at the same offset as the value it is compared with.
  spec.Defaults = Num(0) + "Guest     " + U32(100) + U16(0);
  tKDTNewRecUnPacker p;
  p.SetSpec(spec);
  EXPECT_EQ(p.BitmapSize(), 1);
  // 19 is the length of the unpacked record, 3 + 10 + 4 + 2.
  EXPECT_EQ(p.MaxRecSize(), 19 + 3 + 1);
  // A set bit means that the value equals its default and is left out. NAME has bit 0 and SUM bit
  // 1, so 3 leaves out both, 2 only SUM, 1 only NAME and 0 neither. Q is not compressed, has no
  // bit and is stored each time. The bitmap stands before the number.
  struct Case {
    std::string rec, stored;
  } cases[] = {
      {Num(9) + "Guest     " + U32(100) + U16(5), "\x03" + Num(9) + U16(5)},
      {Num(9) + "Ivanov    " + U32(100) + U16(5),
       "\x02" + Num(9) + std::string("Ivanov\0", 7) + U16(5)},
      {Num(9) + "Guest     " + U32(7) + U16(5), "\x01" + Num(9) + U32(7) + U16(5)},
      {Num(9) + "          " + U32(7) + U16(5),
       std::string(1, '\0') + Num(9) + '\0' + U32(7) + U16(5)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pack(p, c.rec), c.stored);
    int32_t used = 0;
    EXPECT_EQ(UnPack(p, c.stored, &used), c.rec);
    EXPECT_EQ(used, static_cast<int32_t>(c.stored.size()));
  }
}

TEST(RecPackerTest, FormatTwoBitmapTakesOneBitPerCompressedDetailAcrossBytes) {
  std::vector<tPackDetail> fields(10, tPackDetail{2, 1, true});
  fields[4].Compressed = false;  // bits skip the detail that is not compressed
  tPackSpec spec = Spec(fields, 2);
  spec.Defaults = Num(0) + std::string(10, 'd');
  tKDTNewRecUnPacker p;
  p.SetSpec(spec);
  // Fields 1 to 4 take bits 0 to 3 and fields 6 to 9 bits 4 to 7, which fills the first byte;
  // field 10 needs a second one.
  ASSERT_EQ(p.BitmapSize(), 2);  // 9 compressed details
  // Fields 1..10: only field 10 (the 9th compressed, bit 0 of byte 1) and
  // field 5 (not compressed) are stored.
  const std::string rec = Num(1) + "ddddXdddd" + "Y";
  EXPECT_EQ(Pack(p, rec), std::string("\xFF\x00", 2) + Num(1) + "X" + "Y");
  // Now field 10 equals its default too: its bit turns the second byte from 0 to 1 and the "Y"
  // goes, while the "X" stays.
  const std::string all = Num(1) + "ddddXddddd";
  EXPECT_EQ(Pack(p, all), std::string("\xFF\x01", 2) + Num(1) + "X");
}

// Every packer over every field type: UnPack gives the record back, and Get
// gives each detail in ascending, descending and repeated order.
TEST(RecPackerTest, EveryTypeRoundTripsAndReadsSingleValues) {
  std::vector<Owned<tRecUnPacker>> packers;
  auto add = [&](tRecUnPacker* p, const tPackSpec& s) {
    p->SetSpec(s);
    // The list takes ownership of the packer, so callers pass a new one and do not delete it.
    packers.emplace_back(p);
  };
  add(new tRecUnPacker, AllTypes());
  add(new tKDTRecUnPacker(false), AllTypes(0, "KEY"));
  add(new tKDTRecUnPacker(false), AllTypes(1, "KEY"));
  add(new tKDTRecUnPacker(true), AllTypes(1, "KEY"));
  tPackSpec fmt2 = AllTypes(2);
  // Every second detail from 1 to 11 is compressed, so values with and without a bit alternate;
  // the number, detail 0, stays out of it.
  for (size_t i = 1; i < fmt2.Details.size(); i += 2) fmt2.Details[i].Compressed = true;
  fmt2.Defaults = AllTypesRecord(0, "Guest     ");
  add(new tKDTNewRecUnPacker, fmt2);
  // The three records differ in number and text alone. Against the defaults above, the first
  // leaves its text out in format 2, the others store theirs: one filling the field without a
  // zero, one blank and stored as a single zero.
  const std::string records[] = {AllTypesRecord(1, "Guest     "),
                                 AllTypesRecord(0xFFFFFF, "ABCDEFGHIJ"),
                                 AllTypesRecord(300, "          ")};
  for (auto& p : packers) {
    for (const std::string& rec : records) {
      const std::string packed = Pack(*p, rec);
      ASSERT_LE(static_cast<int32_t>(packed.size()), p->MaxRecSize());
      EXPECT_EQ(UnPack(*p, packed), rec) << p->ClassName();
      p->SetRec(packed.data(), static_cast<int32_t>(packed.size()));
      const auto& d = p->Spec().Details;
      std::vector<int32_t> order;
      for (int32_t i = 0; i < static_cast<int32_t>(d.size()); ++i) order.push_back(i);
      for (int32_t i = static_cast<int32_t>(d.size()) - 1; i >= 0; --i) order.push_back(i);
      // Jumps that neither sweep makes: the same detail twice, back to the number, on to the last
      // detail and back to the first text. A value must not depend on which one was read before.
      order.insert(order.end(), {3, 3, 0, 12, 1});
      for (const int32_t i : order) {
        // The expected value is cut from the unpacked record at the sum of the lengths before it,
        // for detail 3 at 3 + 10 + 5 = 18. The enciphered packers therefore have to give it in
        // clear.
        int32_t offset = 0;
        for (int32_t j = 0; j < i; ++j) offset += d[static_cast<size_t>(j)].Length;
        std::string value(static_cast<size_t>(d[static_cast<size_t>(i)].Length), '\xEE');
        EXPECT_TRUE(p->Get(i, value.data()));
        EXPECT_EQ(value, rec.substr(static_cast<size_t>(offset), value.size()))
            << p->ClassName() << " detail " << i;
      }
      std::string none(8, '\0');
      EXPECT_FALSE(p->Get(13, none.data()));
      EXPECT_FALSE(p->Get(-1, none.data()));
    }
  }
}

// Stored records cut anywhere, or with any byte changed, are never read
// beyond their end.
TEST(RecPackerTest, CutAndDamagedStoredRecordsStayInBounds) {
  std::vector<Owned<tRecUnPacker>> packers;
  auto add = [&](tRecUnPacker* p, const tPackSpec& s) {
    p->SetSpec(s);
    packers.emplace_back(p);
  };
  add(new tKDTRecUnPacker(false), AllTypes(0, "KEY"));
  add(new tKDTRecUnPacker(false), AllTypes(1));
  tPackSpec fmt2 = AllTypes(2);
  fmt2.Details[1].Compressed = true;
  fmt2.Details[3].Compressed = true;
  fmt2.Defaults = AllTypesRecord(0, "Guest     ");
  add(new tKDTNewRecUnPacker, fmt2);
  for (auto& p : packers) {
    const std::string packed = Pack(*p, AllTypesRecord(12, "Room 5    "));
    // The cuts run from an empty record to one lacking its last byte. The whole record is not
    // among them, as it would unpack.
    for (size_t cut = 0; cut < packed.size(); ++cut) {
      // A buffer of exactly the cut length, so that the sanitizer sees any
      // read past it.
      std::vector<char> part(packed.begin(), packed.begin() + static_cast<long>(cut));
      std::string rec(static_cast<size_t>(p->Spec().RecLength), '\0');
      EXPECT_EQ(p->UnPack(part.data(), part.data() + part.size(), rec.data()), 0)
          << p->ClassName() << " cut at " << cut;
      p->SetRec(part.data(), static_cast<int32_t>(part.size()));
      std::string value(10, '\0');
      // The last detail is the one to ask for: it ends where the stored record ends, so every cut
      // takes some of it. An earlier detail may still be complete in a cut record.
      EXPECT_FALSE(p->Get(12, value.data())) << p->ClassName() << " cut at " << cut;
    }
    for (size_t at = 0; at < packed.size(); ++at) {
      // A zero inside a text ends it early and another byte over its zero lets it run on; both
      // shift the fields that follow. Changed number bytes also give the enciphered form another
      // key.
      for (const char b : {'\0', ' ', '\xFF', '\x5A'}) {
        std::vector<char> bad(packed.begin(), packed.end());
        bad[at] = b;
        std::string rec(static_cast<size_t>(p->Spec().RecLength), '\0');
        const int32_t used = p->UnPack(bad.data(), bad.data() + bad.size(), rec.data());
        // A damaged record may still unpack, perhaps using fewer bytes, or be refused; the one
        // thing required is that no more bytes are used than there are.
        EXPECT_LE(used, static_cast<int32_t>(bad.size()));
        p->SetRec(bad.data(), static_cast<int32_t>(bad.size()));
        std::string value(10, '\0');
        // The results are ignored, since a changed byte can leave a value readable. The call is
        // made for its reads, and the buffer of 10 bytes fits the longest field.
        for (int32_t i = 12; i >= 0; --i) p->Get(i, value.data());
      }
    }
  }
}

// A reader that copies one text out of each record lets the other texts go
// unwritten, but still walks them: the bytes used and every cut record are
// found as by a whole unpack.
TEST(RecPackerTest, AnUnpackForSomeFieldsWalksTheOthersAndFindsCuts) {
  // Number, text 10 at 3, bytes 5 at 13, text 8 at 18, integer at 26.
  const std::vector<tPackDetail> fields = {
      {0, 10, false}, {1, 5, false}, {0, 8, false}, {7, 4, false}};
  const std::string rec =
      Num(9) + "Guest     " + std::string("\x01\x00\x02\x00\xFF", 5) + "Room 5  " + U32(0x01020304);
  std::vector<Owned<tRecUnPacker>> packers;
  auto add = [&](tRecUnPacker* p, const tPackSpec& s) {
    p->SetSpec(s);
    packers.emplace_back(p);
  };
  add(new tKDTRecUnPacker(false), Spec(fields, 0, "KEY"));
  add(new tKDTRecUnPacker(false), Spec(fields, 1));
  add(new tKDTNewRecUnPacker, Spec(fields, 2));
  for (auto& p : packers) {
    SCOPED_TRACE(p->ClassName());
    const std::string packed = Pack(*p, rec);
    // The range is in offsets of the unpacked record, its end excluded: 18 to 26 is just the text
    // of 8. It stays set for the calls that follow, the cut records included.
    p->SetNeeded({{18, 26}});
    int32_t used = 0;
    const std::string back = UnPack(*p, packed, &used);
    EXPECT_EQ(used, static_cast<int32_t>(packed.size()));
    EXPECT_EQ(back.substr(18, 8), "Room 5  ");
    EXPECT_EQ(back.substr(0, 3), Num(9));
    // Fields that are not texts are written although they lie outside the range; leaving out
    // applies to the text at 3 alone.
    EXPECT_EQ(back.substr(13, 5), rec.substr(13, 5));
    EXPECT_EQ(back.substr(26), U32(0x01020304));
    EXPECT_EQ(back.substr(3, 10), std::string(10, '\xEE')) << "the text nobody reads";
    for (size_t cut = 0; cut < packed.size(); ++cut) {
      std::vector<char> part(packed.begin(), packed.begin() + static_cast<long>(cut));
      std::string out(static_cast<size_t>(p->Spec().RecLength), '\0');
      EXPECT_EQ(p->UnPack(part.data(), part.data() + part.size(), out.data()), 0)
          << "cut at " << cut;
    }
    // An empty list asks for all fields again, so the full record comes back from the same packer.
    p->SetNeeded({});
    EXPECT_EQ(UnPack(*p, packed), rec);
  }
}

// The packers a table makes follow its permanent part's format.
TEST_F(ManagerTest, TablesMakeThePackerOfTheirFormat) {
  std::vector<ELEMENT> elems = SampleElements();
  tTabHandle h = nullptr;
  ASSERT_EQ(amTableCreate(Path("T"), "DK", "RK", h, elems.data(),
                          static_cast<int32_t>(elems.size()), kOpenShared, "WK"),
            0);
  const tTab& t = **h;
  Owned<tRecUnPacker> journal = t.CreateRecUnPacker(true);
  auto* images = dynamic_cast<tKDTRecUnPacker*>(journal.get());
  // This has to stop the test, as the pointer is used right after; a null one means that the table
  // made a packer of another type.
  ASSERT_NE(images, nullptr);
  EXPECT_TRUE(images->Whole());
  EXPECT_TRUE(images->Enciphered());
  // A whole image takes exactly the record's length, with nothing added for a bitmap.
  EXPECT_EQ(images->MaxRecSize(), t.RecordLength());
  ASSERT_EQ(images->Spec().Details.size(), 4u);  // the number and three fields
  EXPECT_EQ(images->Spec().Details[2].Length, 20);
  EXPECT_EQ(images->Spec().Details[2].Type, 0);
  Owned<tRecUnPacker> data = t.CreateRecUnPacker(false);
  auto* kdt = dynamic_cast<tKDTRecUnPacker*>(data.get());
  ASSERT_NE(kdt, nullptr);  // a new table's permanent part is of format 1
  EXPECT_FALSE(kdt->Whole());
  EXPECT_FALSE(kdt->Enciphered());
  EXPECT_EQ(amTableClose(h), 0);
}

}  // namespace
