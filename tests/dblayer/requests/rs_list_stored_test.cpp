/*
 * Checks the stored forms of a field list, a function field and a link array in both directions
 * against bytes assembled by hand. The same constants serve the write and read tests, so a layout
 * change must be made in the expected bytes too. Damaged copies of those bytes then go through the
 * readers, which may only succeed or throw the stream's read error.
 */
#include "dblayer/requests/rs_list_stored.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/objects/paged_stream.h"
#include "lib/objects/sobject.h"
#include "tests/support/damaged_copies.h"
#include "tests/support/fixed_bytes.h"

namespace {

using namespace rslist;

// Gives a length byte, the text, and zeros up to width + 1 bytes: HOTEL in width 8 is 5, five
// letters, three zeros. The text must fit the width, because resize would cut it without
// correcting the length byte.
std::string Name(const std::string& text, int width) {
  std::string s(1, static_cast<char>(text.size()));
  s += text;
  s.resize(static_cast<size_t>(width) + 1, '\0');
  return s;
}

std::string Bytes(objlib::tRamStream& s) {
  std::string out(static_cast<size_t>(s.GetSize()), '\0');
  s.Seek(0);
  if (!out.empty()) s.Read(out.data(), static_cast<uint16_t>(out.size()));
  return out;
}

// Writing leaves the position behind the data, so the constructor seeks back to 0 for the readers.
struct Stream {
  objlib::tRamStream s{1, 256};
  explicit Stream(const std::string& bytes = {}) {
    if (!bytes.empty()) s.Write(bytes.data(), static_cast<uint16_t>(bytes.size()));
    s.Seek(0);
  }
};

// Built by hand from the layout of rs_list_format.h.
const tStoredFieldList kList{"HOTEL", "ГОСТИ", {{0, "ФАМИЛИЯ"}, {-1, ""}, {2, "ДАТА"}}};
// Entry -1 is stored as its index alone, with no name after it; the other entries carry a
// full-width name.
const std::string kListBytes = Fixed16(3) + Name("HOTEL", 8) + Name("ГОСТИ", 8) + Fixed16(0) +
                               Name("ФАМИЛИЯ", 10) + Fixed16(0xFFFF) + Fixed16(2) +
                               Name("ДАТА", 10);
const tStoredFuncField kFunc{1, "ЦЕНА", 3};
const std::string kFuncBytes = Fixed16(1) + Name("ЦЕНА", 10) + Fixed16(3);
const std::vector<int16_t> kLinks{-1, 0, 0};
const std::string kLinksBytes = Fixed16(3) + Fixed16(0xFFFF) + Fixed16(0) + Fixed16(0);

TEST(RsListStored, WritesTheLayoutByteForByte) {
  Stream list, func, none, links;
  WriteFieldList(list.s, kList);
  WriteFuncField(func.s, kFunc);
  // A default function field is stored as the single value 0xFFFF, without name or second number.
  WriteFuncField(none.s, tStoredFuncField{});
  WriteLinks(links.s, kLinks);
  EXPECT_EQ(Bytes(list.s), kListBytes);
  EXPECT_EQ(Bytes(func.s), kFuncBytes);
  EXPECT_EQ(Bytes(none.s), Fixed16(0xFFFF));
  EXPECT_EQ(Bytes(links.s), kLinksBytes);

  Stream cut;
  WriteFixedName(cut.s, "ОЧЕНЬДЛИННОЕИМЯ", 8);  // cut to its width
  EXPECT_EQ(Bytes(cut.s), Name("ОЧЕНЬДЛИ", 8));
}

TEST(RsListStored, ReadsWhatTheLayoutHolds) {
  Stream list(kListBytes), func(kFuncBytes), links(kLinksBytes), none(Fixed16(0xFFFF));
  EXPECT_EQ(ReadFieldList(list.s), kList);
  // The reader must stop exactly at the end of the form, neither short of it nor beyond.
  EXPECT_EQ(list.s.GetPos(), list.s.GetSize());
  EXPECT_EQ(ReadFuncField(func.s), kFunc);
  EXPECT_EQ(ReadLinks(links.s), kLinks);
  EXPECT_EQ(ReadFuncField(none.s), tStoredFuncField{});
}

// Every cut and every flipped byte is either read as some well-formed form
// or refused with the stream's read error; nothing reads past the bytes.
TEST(RsListStored, DamagedFormsAreRefused) {
  auto check = [](auto read) {
    // The reader is captured by value because the returned lambda is run after check has returned.
    return [read](const std::string& bad) {
      Stream in(bad);
      try {
        read(in.s);
      } catch (const objlib::EStreamException& e) {
        EXPECT_EQ(e.Status, objlib::kStReadError);
      }
      // Checked after a refusal as well as after a successful read.
      EXPECT_LE(in.s.GetPos(), in.s.GetSize());
    };
  };
  ForEachDamagedCopy(kListBytes, {0x01, 0x80, 0xFF}, check([](auto& s) { ReadFieldList(s); }));
  ForEachDamagedCopy(kFuncBytes, {0x01, 0x80, 0xFF}, check([](auto& s) { ReadFuncField(s); }));
  ForEachDamagedCopy(kLinksBytes, {0x01, 0x80, 0xFF}, check([](auto& s) { ReadLinks(s); }));

  struct Case {
    const char* what;
    std::string bytes;
  };
  // In the second case length 9 exceeds width 8, yet all nine bytes of the slot are there, so
  // running out of data can't be what refuses it.
  for (const Case& c : std::vector<Case>{
           {"count beyond the stream", Fixed16(60000) + Name("", 8) + Name("", 8)},
           {"name longer than its width",
            Fixed16(0) + std::string(1, '\x09') + std::string(8, 'A') + Name("", 8)},
           {"item index below -1", Fixed16(1) + Name("", 8) + Name("", 8) + Fixed16(0xFFFE)},
           {"entry name cut short", Fixed16(1) + Name("", 8) + Name("", 8) + Fixed16(0) + "\x02Я"},
       }) {
    Stream in(c.bytes);
    EXPECT_THROW(ReadFieldList(in.s), objlib::EStreamException) << c.what;
  }
  // The count promises three links but only one follows.
  Stream links(Fixed16(3) + Fixed16(0));
  EXPECT_THROW(ReadLinks(links.s), objlib::EStreamException);
}

}  // namespace
