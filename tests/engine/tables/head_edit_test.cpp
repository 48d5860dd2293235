// Head editing: creating, reading and rewriting a head through an edit, the
// work copy that reaches the head file only at close, and the refusals.
#include "engine/tables/head_edit.h"

#include <filesystem>

#include "engine/tables/table_files.h"
#include "engine/tables/table_status.h"
#include "platform/os/fault_fs.h"
#include "tests/engine/tables/tables_fixture.h"

namespace {

// ID: type 8 surrogate; NAME: 20 bytes, key; G: unique group of both.
std::vector<ELEMENT> Structure() {
  // Sizes and offsets of the fields are left at 0 where the writer can derive them: ID becomes 4
  // bytes at offset 0, and NAME follows at 4. For the group, 2 and 1 mean two fields beginning
  // with field 1.
  return {Elem("ID", 0, 0, 0, 8, 3), Elem("NAME", 0, 20, 0, 0, 1), Elem("G", 1, 2, 1, 0, 2)};
}

// The head that Structure() must produce. The fixed part takes 48 bytes: a 10-byte header, the
// counts of elements, fields and indexed elements at 10, 12 and 14, the data length at 16, the
// password area from 18 and the code page at 42. Descriptors of 16 bytes follow at 48, 64 and 80;
// the tests that patch bytes rely on these offsets.
std::string StructureBytes() {
  return Header(1, 0) + U16(3) + U16(2) + U16(3) + U16(24) + std::string(24, '\0') +
         static_cast<char>(160) + std::string(5, '\0') + Desc("ID", 0x38, 0, 0, 4) +
         Desc("NAME", 0x10, 0, 0, 20) + Desc("G", 0x60, 0, 0, 2);
}

class HeadEditTest : public TablesTest {
 protected:
  std::string Table() { return Path("T"); }
  std::string FileOf(int16_t kind) {
    std::string name;
    EXPECT_EQ(SysFileName(Table(), kind, name), 0);
    return name;
  }
  std::string HeadBytes() {
    // A file that is absent reads as an empty string, just like an empty one, so tests that must
    // tell the two apart ask std::filesystem::exists.
    std::ifstream in(FileOf(kKindHead), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void PutHead(const std::string& bytes) {
    std::ofstream(FileOf(kKindHead), std::ios::binary) << bytes;
  }
  // The work copies live in the temp folder among the engine's own files.
  size_t TempFiles() {
    const auto it = std::filesystem::directory_iterator(dir_.path() + "/temp/ST");
    return static_cast<size_t>(std::distance(begin(it), end(it)));
  }
  // The write password comes last, after the flags, both here and in the engine's call; the
  // defaults stand for a table without passwords.
  tKsStatus OpenEdit(THEAD& h, int16_t flags, const std::string& data = "",
                     const std::string& read = "", const std::string& write = "") {
    return amTableHeadOpen(Table(), data, read, &h, flags, write);
  }
};

TEST_F(HeadEditTest, CreatedStructureReachesTheHeadFileOnlyAtClose) {
  // Taken before the open as a baseline, since the folder already holds files of the engine; only
  // the difference counts.
  const size_t tempBefore = TempFiles();
  THEAD h;
  ASSERT_EQ(OpenEdit(h, kHeadOpenWrite | kHeadOpenCreate | kHeadOpenAnsi), 0);
  EXPECT_EQ(TempFiles(), tempBefore + 1);
  EXPECT_EQ(h.Parts, 15);
  std::vector<ELEMENT> elems = Structure();
  int32_t fail = -1;
  ASSERT_EQ(amTableHeadWrite(&h, elems.data(), 3, &fail, kHeadPartStructure), 3);
  // The writer fills in fixed lengths and offsets.
  EXPECT_EQ(elems[0].Size, 4);
  EXPECT_EQ(elems[1].Pos, 4);
  EXPECT_EQ(h.ElemCount, 3);
  // Both fields and the group carry an index mode, hence 3; the data length is 4 + 20, as a group
  // adds no bytes to the record.
  EXPECT_EQ(h.IndexCount, 3);
  EXPECT_EQ(h.DataLength, 24);
  // The write has succeeded, yet the head file still has no content: the new structure sits in the
  // work copy until the close.
  EXPECT_EQ(HeadBytes(), "");
  ASSERT_EQ(amTableHeadClose(&h, nullptr), 0);
  EXPECT_EQ(HeadBytes(), StructureBytes());
  EXPECT_EQ(TempFiles(), tempBefore);

  // Without flags the edit is for reading only, which shows as no allowed parts.
  ASSERT_EQ(OpenEdit(h, 0), 0);
  EXPECT_EQ(h.Parts, 0);
  EXPECT_EQ(h.DataState, 0);
  EXPECT_EQ(h.JournalState, 0);
  ELEMENT back[5];
  // The result is the number of elements in the head, not the room offered, so five slots give 3.
  ASSERT_EQ(amTableHeadRead(&h, back, 5), 3);
  EXPECT_EQ(amTableHeadRead(&h, back, 0), 0);
  for (int i = 0; i < 3; ++i) {
    // Compares against the array the writer completed, so the lengths and offsets read back must
    // equal the ones it filled in.
    EXPECT_EQ(std::memcmp(&back[i], &elems[i], sizeof(ELEMENT)), 0) << i;
  }
  // An edit opened without kHeadOpenWrite refuses a write with the password status, even though
  // this table has no passwords.
  EXPECT_EQ(amTableHeadWrite(&h, elems.data(), 3, &fail, kHeadPartStructure), kKsBadPassword);
  EXPECT_EQ(amTableHeadClose(&h, nullptr), 0);
}

TEST_F(HeadEditTest, CreatingEditWithoutWriteLeavesNoHead) {
  Put("T.KAS", "old associator");
  THEAD h;
  ASSERT_EQ(OpenEdit(h, kHeadOpenWrite | kHeadOpenCreate), 0);
  EXPECT_TRUE(std::filesystem::exists(FileOf(kKindHead)));
  // Creating drops the old associator at the open already, while the head exists from then on as a
  // placeholder that an unwritten close takes away again.
  EXPECT_FALSE(std::filesystem::exists(FileOf(kKindAssoc)));
  ASSERT_EQ(amTableHeadClose(&h, nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(FileOf(kKindHead)));
  EXPECT_EQ(amTableHeadClose(&h, nullptr), 0);  // already closed
  EXPECT_EQ(amTableHeadClose(nullptr, nullptr), kKsBadOperand);
}

TEST_F(HeadEditTest, RecreatingNeedsMatchingPasswordsAndNotMustBeNew) {
  THEAD h;
  ASSERT_EQ(OpenEdit(h, kHeadOpenWrite | kHeadOpenCreate, "DATA", "READ", "WRITE"), 0);
  std::vector<ELEMENT> elems = Structure();
  int32_t fail = -1;
  ASSERT_EQ(amTableHeadWrite(&h, elems.data(), 3, &fail, kHeadPartStructure), 3);
  ASSERT_EQ(amTableHeadClose(&h, nullptr), 0);
  const std::string written = HeadBytes();
  int16_t bits = -1;
  ASSERT_EQ(amTableHeadPswd(Table(), bits), 0);
  // Three bits, all set, as the table was given a data, a read and a write password.
  EXPECT_EQ(bits, 7);

  const int16_t create = kHeadOpenWrite | kHeadOpenCreate;
  // The passwords match here, so the refusal comes from kHeadOpenMustBeNew alone.
  EXPECT_EQ(OpenEdit(h, create | kHeadOpenMustBeNew, "DATA", "READ", "WRITE"), kKsTableExists);
  EXPECT_EQ(OpenEdit(h, create, "OTHER", "READ", "WRITE"), kKsBadPassword);
  EXPECT_EQ(OpenEdit(h, create, "DATA", "READ", ""), kKsBadPassword);
  EXPECT_EQ(OpenEdit(h, kHeadOpenWrite, "", "", "WRITE"), kKsBadPassword);
  // A refused open leaves no edit behind in the THEAD, so there is nothing to close before the
  // next attempt.
  EXPECT_EQ(h.Edit, nullptr);
  EXPECT_EQ(HeadBytes(), written);

  // Recreated: the new head is empty until written, and closing without a
  // write keeps the existing head.
  ASSERT_EQ(OpenEdit(h, create, "DATA", "READ", "WRITE"), 0);
  EXPECT_EQ(h.Parts, 15);
  // The edit starts from nothing: the three stored elements are not visible through it, though the
  // head file still has them.
  EXPECT_EQ(amTableHeadRead(&h, elems.data(), 3), 0);
  ASSERT_EQ(amTableHeadClose(&h, nullptr), 0);
  EXPECT_EQ(HeadBytes(), written);
}

TEST_F(HeadEditTest, RefusedElementsNameTheirIndex) {
  struct Case {
    const char* what;
    std::vector<ELEMENT> elems;
    int16_t parts;
    tKsStatus status;
    int32_t index;
  };
  // The index is zero-based and names the element at which the check fails. The first group asks
  // for fields 1 and 2 with only one field present; the substring wants 3 bytes from 3 in a field
  // of 4; 40000 bytes pass alone, but 40000 + 30000 is refused at the second field.
  const std::vector<Case> cases = {
      {"group before any field",
       {Elem("A", 0, 4, 0, 0, 0), Elem("G", 1, 2, 1, 0, 1)},
       kHeadPartStructure,
       kKsBadElement,
       1},
      {"field after a key",
       {Elem("A", 0, 4, 0, 0, 0), Elem("S", 2, 1, 1, 2, 1), Elem("B", 0, 4, 0, 0, 0)},
       kHeadPartStructure,
       kKsBadElement,
       2},
      {"keys alone", {Elem("A", 0, 4, 0, 0, 0)}, kHeadPartKeys, kKsBadElement, 0},
      {"surrogate on a text field",
       {Elem("A", 0, 4, 0, 0, 3)},
       kHeadPartStructure,
       kKsBadElement,
       0},
      {"second surrogate",
       {Elem("A", 0, 0, 0, 8, 3), Elem("B", 0, 0, 0, 8, 3)},
       kHeadPartStructure,
       kKsBadElement,
       1},
      {"substring past its field",
       {Elem("A", 0, 4, 0, 0, 0), Elem("S", 2, 3, 1, 3, 1)},
       kHeadPartStructure,
       kKsBadElement,
       1},
      {"kind 3", {Elem("A", 3, 4, 0, 0, 0)}, kHeadPartStructure, kKsBadElement, 0},
      {"record too long",
       {Elem("A", 0, 40000, 0, 0, 0), Elem("B", 0, 30000, 0, 0, 0)},
       kHeadPartStructure,
       kKsRecordTooLong,
       1},
  };
  // One edit serves all the cases, so a refused write must leave it open and usable for the next.
  THEAD h;
  ASSERT_EQ(OpenEdit(h, kHeadOpenWrite | kHeadOpenCreate), 0);
  for (const Case& c : cases) {
    // The writer fills in elements it is given, so it gets a copy and the table of cases stays
    // const.
    std::vector<ELEMENT> elems = c.elems;
    // Starts at -1 so that an index of 0 can only come from the writer.
    int32_t fail = -1;
    EXPECT_EQ(
        amTableHeadWrite(&h, elems.data(), static_cast<int32_t>(elems.size()), &fail, c.parts),
        c.status)
        << c.what;
    EXPECT_EQ(fail, c.index) << c.what;
  }
  int32_t fail = -1;
  ELEMENT one = Elem("A", 0, 4, 0, 0, 0);
  EXPECT_EQ(amTableHeadWrite(&h, &one, -1, &fail, kHeadPartStructure), kKsBadOperand);
  // Zero elements is a valid call that writes nothing. The edit still counts as unwritten, and the
  // close below removes the head.
  EXPECT_EQ(amTableHeadWrite(&h, &one, 0, &fail, kHeadPartStructure), 0);
  ASSERT_EQ(amTableHeadClose(&h, nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(FileOf(kKindHead)));
}

TEST_F(HeadEditTest, LongFieldsLoseTheirIndexAndTheKeysPartWritesNothing) {
  THEAD h;
  ASSERT_EQ(OpenEdit(h, kHeadOpenWrite | kHeadOpenCreate), 0);
  // Names with keys: the keys part refuses every field, and nothing is
  // written.
  std::vector<ELEMENT> elems = {Elem("LONG", 0, 400, 0, 0, 1 | kElementFlagA)};
  int32_t fail = -1;
  EXPECT_EQ(amTableHeadWrite(&h, elems.data(), 1, &fail, kHeadPartNames | kHeadPartKeys),
            kKsBadElement);
  EXPECT_EQ(fail, 0);
  // A field above 384 bytes is written without its index mode and flag A.
  ASSERT_EQ(amTableHeadWrite(&h, elems.data(), 1, &fail, kHeadPartStructure), 1);
  // The count follows what was stored, not the mode the caller passed in.
  EXPECT_EQ(h.IndexCount, 0);
  ASSERT_EQ(amTableHeadClose(&h, nullptr), 0);
  // The code page byte is 0 because this edit was opened without kHeadOpenAnsi; StructureBytes,
  // which matches an edit opened with it, has 160 there.
  EXPECT_EQ(HeadBytes(), Header(1, 0) + U16(1) + U16(1) + U16(0) + U16(400) +
                             std::string(24, '\0') + std::string(6, '\0') +
                             Desc("LONG", 0x00, 0, 0, 400));
}

// The head file is replaced in one step by a synced copy: a failure while
// writing the copy leaves the old head whole, and a finished edit survives a
// crash.
TEST_F(HeadEditTest, HeadIsReplacedByASyncedCopy) {
  PutHead(StructureBytes());
  os::FaultFileSystem faults;
  os::ScopedFileSystem scope(&faults);
  std::vector<ELEMENT> elems = Structure();
  std::strcpy(elems[0].Name, "KEY");
  std::string renamed = StructureBytes();
  // Offset 48 is the first descriptor, whose name field takes 10 bytes padded with zeros.
  renamed.replace(48, 10, std::string("KEY") + std::string(7, '\0'));

  THEAD h;
  ASSERT_EQ(OpenEdit(h, kHeadOpenWrite), 0);
  int32_t fail = -1;
  ASSERT_EQ(amTableHeadWrite(&h, elems.data(), 3, &fail, kHeadPartNames), 3);
  // Armed only after the write into the work copy has succeeded, so that the failure strikes the
  // close, where the head's replacement is made.
  faults.CutWrite(1, 20, ENOSPC);
  EXPECT_EQ(amTableHeadClose(&h, nullptr), kKsIOError);
  EXPECT_EQ(HeadBytes(), StructureBytes());
  EXPECT_FALSE(std::filesystem::exists(FileOf(kKindHead) + "~"));

  // The failed close ended the edit and its changes with it, so the names must be written again
  // through a new one.
  ASSERT_EQ(OpenEdit(h, kHeadOpenWrite), 0);
  ASSERT_EQ(amTableHeadWrite(&h, elems.data(), 3, &fail, kHeadPartNames), 3);
  tDBFile* f = nullptr;
  ASSERT_EQ(amTableHeadClose(&h, &f), 0);
  ASSERT_NE(f, nullptr);
  char first[3] = {};
  ASSERT_EQ(amReadFile(f, 48, first, 3), 0);  // the handed file is the new head
  EXPECT_EQ(std::string(first, 3), "KEY");
  // A file handed out by the close belongs to the caller, who has to close it.
  amClose(f);
  ASSERT_EQ(faults.SimulateCrash(), 0);
  EXPECT_EQ(HeadBytes(), renamed);
  EXPECT_FALSE(std::filesystem::exists(FileOf(kKindHead) + "~"));
}

TEST_F(HeadEditTest, NamesAndModesEditTheStoredElements) {
  PutHead(StructureBytes());
  Put("T.KDT", "data");
  THEAD h;
  ASSERT_EQ(OpenEdit(h, kHeadOpenWrite), 0);
  // 7 is the 15 of a new table without bit 8. That bit is the structure part, which the write
  // further down is denied.
  EXPECT_EQ(h.Parts, 7);
  // The state is 0 without a data file, 1 with an empty one and 2 once it has content.
  EXPECT_EQ(h.DataState, 2);

  // A longer array renames only the elements in the file.
  std::vector<ELEMENT> elems = Structure();
  std::strcpy(elems[0].Name, "KEY");
  elems.push_back(Elem("EXTRA", 0, 4, 0, 0, 0));
  int32_t fail = -1;
  ASSERT_EQ(amTableHeadWrite(&h, elems.data(), 4, &fail, kHeadPartNames), 3);
  // The structure is not an allowed part once the table has data.
  EXPECT_EQ(amTableHeadWrite(&h, elems.data(), 3, &fail, kHeadPartStructure), 0);

  // NAME loses its key: the indexed count follows.
  elems = Structure();
  // Element 0 is given as it now stands in the work copy: renamed, and with its length of 4
  // spelled out.
  elems[0] = Elem("KEY", 0, 4, 0, 8, 3);
  elems[1].Flags = 0;
  // Only the first two are given; the group keeps its mode.
  ASSERT_EQ(amTableHeadWrite(&h, elems.data(), 2, &fail, kHeadPartModes), 2);
  EXPECT_EQ(h.IndexCount, 2);
  // Two successful writes later the head file is still the old one.
  EXPECT_EQ(HeadBytes(), StructureBytes());

  // Flag A without an index mode is refused on this text field, and the index points at it.
  elems[1].Flags = kElementFlagA;
  EXPECT_EQ(amTableHeadWrite(&h, elems.data(), 3, &fail, kHeadPartModes), kKsBadElement);
  EXPECT_EQ(fail, 1);

  tDBFile* f = nullptr;
  ASSERT_EQ(amTableHeadClose(&h, &f), 0);
  ASSERT_NE(f, nullptr);
  amClose(f);
  std::string expected = StructureBytes();
  // The expected head differs from the old one in three places: the indexed count at 14, the first
  // name at 48, and NAME's mode byte at 64 + 10, which drops from 0x10 to 0.
  expected.replace(14, 2, U16(2));
  expected.replace(48, 10, std::string("KEY") + std::string(7, '\0'));
  expected[64 + 10] = 0x00;
  EXPECT_EQ(HeadBytes(), expected);
}

TEST_F(HeadEditTest, StatesAndDamagedHeads) {
  PutHead(StructureBytes());
  Put("T.KDT", "");
  // The contents are filler, so the journal state follows from presence and length alone: two
  // files of 32 bytes give 1, eight more bytes in T.KDN give 2, and a missing T.KDR gives -1.
  Put("T.KDN", std::string(32, 'n'));
  Put("T.KDR", std::string(32, 'r'));
  THEAD h;
  ASSERT_EQ(OpenEdit(h, 0), 0);
  EXPECT_EQ(h.DataState, 1);
  EXPECT_EQ(h.JournalState, 1);
  ASSERT_EQ(amTableHeadClose(&h, nullptr), 0);
  Put("T.KDN", std::string(40, 'n'));
  ASSERT_EQ(OpenEdit(h, 0), 0);
  EXPECT_EQ(h.JournalState, 2);
  ASSERT_EQ(amTableHeadClose(&h, nullptr), 0);
  std::filesystem::remove(Path("T.KDR"));
  ASSERT_EQ(OpenEdit(h, 0), 0);
  EXPECT_EQ(h.JournalState, -1);
  ASSERT_EQ(amTableHeadClose(&h, nullptr), 0);

  // Too short a head: a reader takes it for one another station is making.
  PutHead(StructureBytes().substr(0, 40));
  EXPECT_EQ(OpenEdit(h, 0), kKsTableInUse);
  // The same 40 bytes, short of the 48-byte fixed part, are damage to a writer and to the password
  // query, which do not assume another station is at work.
  EXPECT_EQ(OpenEdit(h, kHeadOpenWrite), kKsHeadDamaged);
  int16_t bits = 0;
  EXPECT_EQ(amTableHeadPswd(Table(), bits), kKsHeadDamaged);
  std::string wrongKind = StructureBytes();
  // Byte 9, the last of the header, holds the file kind.
  wrongKind[9] = 2;
  PutHead(wrongKind);
  EXPECT_EQ(OpenEdit(h, 0), kKsWrongFileKind);
  EXPECT_EQ(amTableHeadPswd(Table(), bits), kKsWrongFileKind);
}

}  // namespace
