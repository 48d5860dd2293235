// The table manager: creating and opening tables, their files and statuses,
// passwords and open modes, element descriptions, the handle limit, and the
// auxiliary PROBLEM table and verification log.
#include "engine/tables/table_manager.h"

#include <unistd.h>

#include <filesystem>
#include <thread>

#include "engine/base/cipher.h"
#include "engine/base/exceptions.h"
#include "engine/io/db_file.h"
#include "engine/tables/table_files.h"
#include "engine/tables/table_status.h"
#include "tests/engine/tables/manager_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/working_folder.h"

namespace {

// Returns the eight bytes that amPreparePswd makes of a password, which is the form the head and
// the records file store. Expected files can then be compared byte for byte without spelling out a
// prepared password.
std::string Image(const std::string& pswd) {
  tPSWD p;
  amPreparePswd(p, pswd);
  return {reinterpret_cast<const char*>(p.bytes), 8};
}

// The head of SampleElements with passwords DK, RK, WK, written by hand from
// the layout.
std::string SampleHead() {
  // The part before the elements is 48 bytes: a 10-byte header, four 16-bit numbers (at 10 the
  // element count 5, at 14 the indexed count 4), three 8-byte password images, the byte 160 and
  // five zeros. Each element adds 16, so the whole file has 48 + 5 * 16 = 128 bytes.
  // DamagedFilesGiveTheirStatus patches bytes by these offsets, so a change of layout here has to
  // be followed there.
  return Header(1, 0) + U16(5) + U16(3) + U16(4) + U16(28) + Image("DK") + Image("RK") +
         Image("WK") + static_cast<char>(160) + std::string(5, '\0') + Desc("ID", 0x38, 0, 0, 4) +
         Desc("NAME", 0x10, 0, 0, 20) + Desc("SUM", 0x07, 0, 0, 4) + Desc("G", 0x60, 0, 1, 2) +
         Desc("S", 0x90, 5, 1, 2);
}
// 10 + 4 + 12 + 6 = 32 bytes. The twelve zeros are read by the damage cases as three-byte numbers,
// the first of them the total T.
std::string EmptyNumbers() {
  return Header(1, 3) + U32(0) + std::string(12, '\0') + std::string(6, '\0');
}
// Also 32 bytes: 10 + 2 + 8 + 12. The 31 is the full record length, the three-byte record number
// plus 28 bytes of data (4 + 20 + 4), and the data password follows it; opening compares both with
// the head.
std::string EmptyRecords() { return Header(1, 4) + U16(31) + Image("DK") + std::string(12, '\0'); }

class TableManagerTest : public ManagerTest {
 protected:
  // A file that does not exist reads as an empty string, which DamagedFilesGiveTheirStatus relies
  // on to tell a file it added from one it replaced.
  std::string Get(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Creates the file or replaces its whole content. The stream is a temporary and closes at the
  // end of the statement, so the bytes are in the file before the next open reads it.
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(Path(name)); }
  // Opens, and closes at once when it worked; the status, and the table's
  // state bits in `state`.
  tKsStatus OpenState(const std::string& name, uint32_t mode, const std::string& read,
                      const std::string& write, uint32_t* state = nullptr) {
    tTabHandle h = nullptr;
    const tKsStatus st = amTableOpen(Path(name), read, write, h, mode);
    // A refused open must leave the handle null. `state` is then not written, so callers set it to
    // 0 first and look at it only when the status is 0.
    if (h != nullptr) {
      if (state != nullptr) *state = (*h)->State();
      EXPECT_EQ(amTableClose(h), 0);
      EXPECT_EQ(h, nullptr);
    }
    return st;
  }
};

TEST_F(TableManagerTest, CreatedTableHasHeadAndEmptyJournalOnly) {
  ASSERT_EQ(Create("T", kOpenShared), 0);
  EXPECT_EQ(Get("T.KSB"), SampleHead());
  EXPECT_EQ(Get("T.KDN"), EmptyNumbers());
  EXPECT_EQ(Get("T.KDR"), EmptyRecords());
  // The permanent part and its associator do not exist yet; a new table consists of its head and
  // the two journal files, and no "~" file stays behind.
  EXPECT_FALSE(Exists("T.KAS"));
  EXPECT_FALSE(Exists("T.KDT"));
  EXPECT_FALSE(Exists("T.KSB~"));
  // The same bytes open again, exclusively, with write rights.
  uint32_t state = 0;
  EXPECT_EQ(OpenState("T", 0, "RK", "WK", &state), 0);
  // Both bits must be clear: the right write password gives write rights, and this mode opens the
  // journal.
  EXPECT_EQ(state & (kTabNoWriteRights | kTabNoJournal), 0u);
  EXPECT_NE(state & kTabAnsi, 0u);
}

TEST_F(TableManagerTest, OpenTablesAreFoundByHeadNameAndNotOpenedTwice) {
  ASSERT_EQ(Create("T", kOpenShared), 0);
  tTabHandle h = nullptr;
  // Lower case and the extension must not matter: "t.ksb" is registered under the same name as
  // "T", so the lookup finds it and a second open or a create of "T" is refused while it is open.
  ASSERT_EQ(amTableOpen(Path("t.ksb"), "RK", "WK", h, kOpenShared), 0);
  EXPECT_EQ(tm_.Manager().HandleByName(Path("T")), h);
  tTabHandle again = nullptr;
  EXPECT_EQ(amTableOpen(Path("T"), "RK", "WK", again, kOpenShared), kKsAlreadyOpen);
  EXPECT_EQ(again, nullptr);
  std::vector<ELEMENT> elems = SampleElements();
  EXPECT_EQ(amTableCreate(Path("T"), "DK", "RK", again, elems.data(), 5, 0, "WK"), kKsAlreadyOpen);
  EXPECT_EQ((*h)->FullTabName(), dir_.path() + "/T");
  EXPECT_EQ(amTableClose(h), 0);
  EXPECT_EQ(tm_.Manager().HandleByName(Path("T")), nullptr);
  // Closing has set `h` to null, so a second close reports a bad handle instead of touching a
  // table that is gone.
  EXPECT_EQ(amTableClose(h), kKsBadHandle);
}

TEST_F(TableManagerTest, LongNamesAreCutToEightCharacters) {
  ASSERT_EQ(Create("LONGTABLENAME", kOpenShared), 0);
  EXPECT_TRUE(Exists("LONGTABL.KSB"));
  // LONGTABLENAME and LONGTABLE both become LONGTABL, so names that agree in their first eight
  // characters mean one table.
  EXPECT_EQ(OpenState("LONGTABLE", kOpenShared, "RK", "WK"), 0);
}

TEST_F(TableManagerTest, CreateRefusals) {
  tTabHandle h = nullptr;
  std::vector<ELEMENT> elems = SampleElements();
  EXPECT_EQ(amTableCreate(Path("T"), "", "", h, elems.data(), 0, 0, ""), kKsBadOperand);
  std::vector<ELEMENT> many(4096, Elem("F", 0, 1, 0, 2, 0));
  EXPECT_EQ(amTableCreate(Path("T"), "", "", h, many.data(), 4096, 0, ""), kKsTooManyFields);
  // Element 3 is the group G. Pos of a group counts among the fields, of which there are three, so
  // 9 points at nothing.
  elems[3].Pos = 9;  // a group past the fields
  EXPECT_EQ(amTableCreate(Path("T"), "", "", h, elems.data(), 5, 0, ""), kKsBadElement);
  EXPECT_EQ(h, nullptr);
  // The operands are checked before anything is written, so a refused create leaves neither a head
  // nor a journal file.
  EXPECT_FALSE(Exists("T.KSB"));
  EXPECT_FALSE(Exists("T.KDN"));
}

TEST_F(TableManagerTest, RecreatingNeedsTheSamePasswordsUnlessReplacing) {
  ASSERT_EQ(Create("T", kOpenShared), 0);
  // Six bytes after the 32 of an empty journal make the file differ from a fresh one, so the
  // comparison with EmptyNumbers() below shows that it was written anew.
  Put("T.KDN", EmptyNumbers() + std::string(6, 'x'));  // a journal with changes
  Put("T.KAS", "old");
  Put("T.KDT", "old");
  // One differing password, here the write password, is enough to refuse. The refusal has to come
  // before any file is touched, since the old head and associator are still expected afterwards.
  EXPECT_EQ(Create("T", kOpenShared, "DK", "RK", "other"), kKsBadPassword);
  EXPECT_EQ(Get("T.KSB"), SampleHead());
  EXPECT_TRUE(Exists("T.KAS"));

  // Same passwords: a new, empty table of the new structure.
  std::vector<ELEMENT> one = {Elem("ONLY", 0, 4, 0, 8, 0)};
  tTabHandle h = nullptr;
  ASSERT_EQ(amTableCreate(Path("T"), "DK", "RK", h, one.data(), 1, kOpenShared, "WK"), 0);
  EXPECT_EQ((*h)->Head().Elements.size(), 1u);
  // Three bytes of record number and the four-byte field ONLY, 3 + 4 = 7. The old structure would
  // give 31.
  EXPECT_EQ((*h)->RecordLength(), 7);
  ASSERT_EQ(amTableClose(h), 0);
  // The old permanent part and associator belong to records of the old structure, so recreating
  // must remove them; left in place, they would be taken for parts of the new table.
  EXPECT_FALSE(Exists("T.KAS"));
  EXPECT_FALSE(Exists("T.KDT"));
  EXPECT_EQ(Get("T.KDN"), EmptyNumbers());

  // Replacing (0x80) drops the old table whatever its passwords.
  EXPECT_EQ(Create("T", kOpenShared | kOpenCreating, "DK", "RK", "WK"), 0);
  EXPECT_EQ(Get("T.KSB"), SampleHead());
}

// Each damaged file gives its status, with the file named.
TEST_F(TableManagerTest, DamagedFilesGiveTheirStatus) {
  ASSERT_EQ(Create("T", kOpenShared), 0);
  const std::string head = SampleHead();
  struct Case {
    const char* what;
    const char* file;
    std::string bytes;
    tKsStatus status;
    const char* named;  // the file in the error record; nullptr: not checked
  };
  std::string wrongE = head;
  // An element count of 0 in the file gives kKsTooManyFields, while amTableCreate answers a count
  // of 0 with kKsBadOperand.
  wrongE.replace(10, 2, U16(0));
  std::string tooManyIndexed = head;
  // Six indexed elements out of five cannot be, so the head contradicts itself although its length
  // is right.
  tooManyIndexed.replace(14, 2, U16(6));
  // Keeps 48 + 64 = 112 bytes, four of the five descriptions that the count announces.
  std::string shortOfElements = head.substr(0, 48 + 16 * 4);
  std::string badMagic = head;
  badMagic[0] = 'X';
  std::string kind3 = head;
  // Byte 10 of a description follows the ten-byte name, and its top two bits are the kind: 0x38 is
  // 0 (field), 0x60 is 1 (G), 0x90 is 2 (S). 0xC0 gives 3, which no element has.
  kind3[48 + 16 * 4 + 10] = static_cast<char>(0xC0);
  const std::vector<Case> cases = {
      {"short head", "T.KSB", head.substr(0, 47), kKsHeadDamaged, "T.KSB"},
      {"not an engine file", "T.KSB", badMagic, kKsNotKestarFile, "T.KSB"},
      {"no elements", "T.KSB", wrongE, kKsTooManyFields, "T.KSB"},
      {"indexed count above E", "T.KSB", tooManyIndexed, kKsHeadDamaged, "T.KSB"},
      {"elements cut off", "T.KSB", shortOfElements, kKsHeadDamaged, "T.KSB"},
      {"element kind 3", "T.KSB", kind3, kKsBadElement, "T.KSB"},
      {"T is not N + A", "T.KDN", Header(1, 3) + U32(0) + U24(1) + std::string(15, '\0'),
       kKsJournalDamaged, "T.KDN"},
      {"entries beyond the file", "T.KDN",
       Header(1, 3) + U32(0) + U24(0) + U24(0) + U24(0xFFFFFF) + std::string(9, '\0'),
       kKsJournalDamaged, "T.KDN"},
      {"images beyond the file", "T.KDN",
       Header(1, 3) + U32(0) + U24(2) + U24(2) + U24(0) + U24(0) + std::string(6, '\0') +
           std::string(12, 'e'),
       kKsJournalDamaged, "T.KDR"},
      {"short numbers file", "T.KDN", EmptyNumbers().substr(0, 20), kKsJournalDamaged, "T.KDN"},
      {"records of another length", "T.KDR",
       Header(1, 4) + U16(30) + Image("DK") + std::string(12, '\0'), kKsFilesDisagree, "T.KDR"},
      {"records of another key", "T.KDR",
       Header(1, 4) + U16(31) + Image("XX") + std::string(12, '\0'), kKsFilesDisagree, "T.KDR"},
      {"short records file", "T.KDR", EmptyRecords().substr(0, 31), kKsJournalDamaged, "T.KDR"},
      {"permanent part without associator", "T.KDT", "anything", kKsFileMissing, "T.KAS"},
      {"associator without permanent part", "T.KAS", "anything", kKsFileMissing, "T.KDT"},
  };
  // Each case damages one file of an otherwise sound table and puts it back afterwards, so a
  // status can come from that file alone. In "images beyond the file" the damage is in T.KDN but
  // the error names T.KDR: the numbers file holds its two six-byte entries, and it is the records
  // file that lacks the two record images.
  for (const Case& c : cases) {
    const std::string saved = Get(c.file);
    Put(c.file, c.bytes);
    EXPECT_EQ(OpenState("T", kOpenShared, "RK", "WK"), c.status) << c.what;
    if (c.named != nullptr) {
      EXPECT_EQ(std::filesystem::path(tm_.Error().ErrorName).filename(), c.named) << c.what;
    }
    // An open that fails halfway must close the files it had already opened; otherwise each
    // refused open would use up handles of the limit.
    EXPECT_EQ(tm_.IO().OpenFiles(), 0) << c.what;
    // T.KDT and T.KAS did not exist before their cases. Writing them back empty would leave files
    // that later cases would trip over, so they are removed.
    if (saved.empty() && std::string(c.file) != "T.KSB") {
      std::filesystem::remove(Path(c.file));
    } else {
      Put(c.file, saved);
    }
  }
  Put("T.KDT", "anything");
  Put("T.KAS", "Kestar");
  // Both files are junk here, so the status also shows that the associator's damage is the one
  // reported.
  EXPECT_EQ(OpenState("T", kOpenShared, "RK", "WK"), kKsAssocDamaged);
  std::filesystem::remove(Path("T.KDT"));
  std::filesystem::remove(Path("T.KAS"));
  std::filesystem::remove(Path("T.KDN"));
  EXPECT_EQ(OpenState("T", kOpenShared, "RK", "WK"), kKsFileMissing);
  EXPECT_EQ(std::filesystem::path(tm_.Error().ErrorName).filename(), "T.KDN");
  // Without its journal files the table still opens where the mode keeps
  // them closed.
  EXPECT_EQ(OpenState("T", kOpenNoJournal, "RK", "WK"), 0);
}

// Every shorter file is refused, and no flipped byte makes the open read
// beyond what is there (the sanitizers watch).
TEST_F(TableManagerTest, CutAndFlippedFilesNeverOpenBeyondTheirBytes) {
  ASSERT_EQ(Create("T", kOpenShared), 0);
  for (const char* file : {"T.KSB", "T.KDN", "T.KDR"}) {
    const std::string whole = Get(file);
    for (size_t n = 0; n < whole.size(); ++n) {
      Put(file, whole.substr(0, n));
      // The loop starts at length 0, so an empty file is covered too. The head has 128 lengths to
      // try and each journal file 32.
      EXPECT_NE(OpenState("T", kOpenShared, "RK", "WK"), 0) << file << " cut at " << n;
    }
    for (size_t i = 0; i < whole.size(); ++i) {
      std::string flipped = whole;
      // Starts from `whole` each time, so exactly one byte is wrong. The status is left open,
      // because a flipped byte may still be a valid value; what must hold either way is that no
      // file stays open.
      flipped[i] = static_cast<char>(flipped[i] ^ 0xFF);
      Put(file, flipped);
      OpenState("T", kOpenShared, "RK", "WK");
      EXPECT_EQ(tm_.IO().OpenFiles(), 0) << file << " flipped at " << i;
    }
    Put(file, whole);
  }
  EXPECT_EQ(OpenState("T", kOpenShared, "RK", "WK"), 0);
}

TEST_F(TableManagerTest, PasswordsAndModes) {
  ASSERT_EQ(Create("T", kOpenShared, "D", "R", "W"), 0);
  ASSERT_EQ(Create("FREE", kOpenShared, "D", "R", ""), 0);
  // A wrong write password is normally no error: the table opens without write rights. Bit 0x200
  // turns that into a refusal, unless the mode asks for no write rights (0x2) or the table has no
  // write password. A wrong read password is refused in each case that tries one.
  struct Case {
    const char* what;
    const char* table;
    uint32_t mode;
    const char* read;
    const char* write;
    tKsStatus status;
    uint32_t noWrite;  // the no-write-rights bits of the state
  };
  const std::vector<Case> cases = {
      {"right passwords", "T", 0x1, "R", "W", 0, 0},
      {"wrong write password", "T", 0x1, "R", "X", 0, kTabReadOnly},
      {"missing write password", "T", 0x1, "R", "", 0, kTabReadOnly},
      {"wrong write password, strict", "T", 0x201, "R", "X", kKsBadPassword, 0},
      {"bit 4 as before", "T", 0x11, "R", "X", 0, kTabReadOnly},
      {"bit 4, strict", "T", 0x211, "R", "X", kKsBadPassword, 0},
      {"bit 5: second kind", "T", 0x21, "R", "X", 0, kTabReadOnly2},
      {"bit 5 does not skip the read password", "T", 0x21, "X", "W", kKsBadPassword, 0},
      {"wrong read password", "T", 0x1, "X", "W", kKsBadPassword, 0},
      {"no write rights asked: nothing to check", "T", 0x203, "R", "X", 0, kTabReadOnly},
      {"table without write password", "FREE", 0x201, "R", "anything", 0, 0},
  };
  for (const Case& c : cases) {
    uint32_t state = 0;
    EXPECT_EQ(OpenState(c.table, c.mode, c.read, c.write, &state), c.status) << c.what;
    if (c.status == 0) {
      // The mask covers both kinds of missing write rights, so comparing with the exact bit tells
      // kTabReadOnly from the second kind that bit 5 (0x20) gives.
      EXPECT_EQ(state & kTabNoWriteRights, c.noWrite) << c.what;
    }
  }
  // The engine's own maintenance code, which holds the passwords already,
  // may open without the read check; nothing reachable from the flat API can.
  tTabHandle h = nullptr;
  // The last argument skips the read check, so "X" passes although the read password is "R".
  EXPECT_EQ(tm_.Manager().Open(Path("T"), "X", "W", h, kOpenShared, true), 0);
  EXPECT_EQ(amTableClose(h), 0);
}

// The data layer opens a table created with the table's key as data and
// write password and the database's key as read password, with the flags it
// derives from the schema's open mode; each includes 0x200.
TEST_F(TableManagerTest, DataLayerFlagsGiveWriteRights) {
  ASSERT_EQ(Create("T", kOpenShared, "TABKEY", "DBKEY", "TABKEY"), 0);
  struct Case {
    uint32_t flags;
    tKsStatus status;
    uint32_t noWrite;
  };
  // Writable opens (schema mode 0x2 with and without 0x4) and the read-only
  // ones (schema mode 0x1; no schema mode on a table without permanent part).
  const std::vector<Case> cases = {{0x208, 0, 0},
                                   {0x209, 0, 0},
                                   {0x202, 0, kTabReadOnly},
                                   {0x203, 0, kTabReadOnly},
                                   {0x205, kKsNoDataPart, 0}};
  for (const Case& c : cases) {
    uint32_t state = 0;
    EXPECT_EQ(OpenState("T", c.flags, "DBKEY", "TABKEY", &state), c.status) << c.flags;
    if (c.status == 0) {
      EXPECT_EQ(state & kTabNoWriteRights, c.noWrite) << c.flags;
    }
  }
  // With 0x200 a wrong table key fails the open. Without that bit the data layer would get a
  // read-only table and notice it at its first write.
  EXPECT_EQ(OpenState("T", 0x209, "DBKEY", "OTHER"), kKsBadPassword);
}

TEST_F(TableManagerTest, ModeBitsGiveTheirStates) {
  // `kept` is the mode after NormalOpenMode, which adds or drops bits, and StateOfMode is given
  // that result, not the raw mode. 0x4 becomes 0x7 but 0x1004 becomes 0x1006, without bit 0x1;
  // 0x100 and 0x400 likewise lose the 0x1 they came with.
  struct Case {
    uint32_t mode;
    uint32_t kept;
    uint32_t state;
  };
  const std::vector<Case> cases = {
      {0x1, 0x1, 0},
      {0x4, 0x7, kTabReadOnly | kTabNoJournal},
      {0x5 | 0x10, 0x17, kTabMaintain},
      {0x1 | 0x100, 0x100, kTabMaintain},
      {0x1 | 0x400, 0x400, kTabRepair | kTabNoJournal},
      {0x800 | 0x8, 0x808, kTabJournalClosed | kTabFlush},
      {0x1004, 0x1006, kTabReadOnly | kTabMaintain | kTabRepair},
      {0x22, 0x22, kTabReadOnly2},
      {0xE000, 0xE000, kTabNoAdd | kTabNoChange | kTabNoDelete},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalOpenMode(c.mode), c.kept) << c.mode;
    EXPECT_EQ(StateOfMode(NormalOpenMode(c.mode)), c.state) << c.mode;
  }
}

TEST_F(TableManagerTest, ElementsAndDetails) {
  ASSERT_EQ(Create("T", kOpenShared), 0);
  tTabHandle h = nullptr;
  ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", h, kOpenShared), 0);
  tTab* t = nullptr;
  ASSERT_EQ(amTestTableHandle(h, 1, t), 0);
  ASSERT_EQ(t, *h);
  ELEMENT e;
  // Elements are numbered from 1, so with five elements both 0 and 6 are out of range.
  EXPECT_EQ(t->GetElement(e, 0), kKsBadOperand);
  EXPECT_EQ(t->GetElement(e, 6), kKsBadOperand);
  std::vector<ELEMENT> got;
  t->GetElements(got);
  std::vector<ELEMENT> want = SampleElements();
  // The table fills in where each field starts: NAME after the 4 bytes of ID, SUM at 4 + 20 = 24.
  // These offsets leave out the three-byte record number.
  want[1].Pos = 4;  // offsets in the record data
  want[2].Pos = 24;
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    // Compares the whole structure, so the unused bytes of the name must agree as well, not just
    // its text.
    EXPECT_EQ(std::memcmp(&got[i], &want[i], sizeof(ELEMENT)), 0) << i;
  }
  struct Case {
    int32_t number;
    int16_t qNumber;
    int32_t length, offset;
    int16_t kind, type;
  };
  // Offsets here count from the start of the record, three more than in the elements: SUM is at 24
  // + 3 = 27. Number 0 is the record number itself, 3 bytes at offset 0. SUM is the element
  // without an index and comes back as -3. G spans NAME and SUM, 20 + 4 = 24 bytes from offset 7;
  // S starts two bytes into NAME, at 7 + 2 = 9, and is 5 long.
  const std::vector<Case> cases = {
      {0, 0, 3, 0, 0, 6},   {1, 1, 4, 3, 0, 8},   {2, 2, 20, 7, 0, 0},
      {3, -3, 4, 27, 0, 7}, {4, 4, 24, 7, 1, 12}, {5, 5, 5, 9, 2, 0},
  };
  for (const Case& c : cases) {
    QEL q;
    ASSERT_EQ(amFetchFieldParm(t, c.number, q), 0);
    EXPECT_EQ(q.Number, c.qNumber) << c.number;
    EXPECT_EQ(q.Length, c.length) << c.number;
    EXPECT_EQ(q.Offset, c.offset) << c.number;
    EXPECT_EQ(q.Kind, c.kind) << c.number;
    EXPECT_EQ(q.Type, c.type) << c.number;
  }
  QEL q;
  EXPECT_EQ(amFetchFieldParm(t, 6, q), kKsBadKeyNumber);
  EXPECT_EQ(t->SurrogatePos(), 3);
  EXPECT_EQ(t->UniqueCount(), 2);
  EXPECT_EQ(t->NullChar(0), 160);
  EXPECT_EQ(t->NullChar(1), 255);

  // The group compares NAME, then SUM as a signed number.
  const tDetail* g = nullptr;
  tCmpMethod cmp;
  ASSERT_EQ(amCollectDetail(t, 4, g, &cmp, false), 0);
  // With equal names SUM decides. Taken as unsigned, -5 would be 0xFFFFFFFB and larger than 3, so
  // "less" proves the signed comparison. The buffers hold the group's 24 bytes alone, with no
  // record number before them.
  std::string a = std::string(20, 'A') + U32(static_cast<uint32_t>(-5));
  std::string b = std::string(20, 'A') + U32(3);
  EXPECT_LT(cmp(a.data(), b.data()), 0);
  // Now NAME differs and must win, although SUM would still say "less".
  a[0] = 'B';
  EXPECT_GT(cmp(a.data(), b.data()), 0);
  EXPECT_EQ(amCollectDetail(t, 6, g, nullptr, false), kKsBadKeyNumber);
  EXPECT_EQ(amTableClose(h), 0);
}

// With more tables than handles, opening deactivates the earliest tables,
// and each comes back transparently on its next use.
TEST(TableManagerLimit, ThreeHundredTablesUnderTwoHundredHandles) {
  TempDir dir;
  TmContext tm(dir.path(), "ST", 200);
  ASSERT_EQ(tm.Activate(), 0);
  ASSERT_EQ(tm.IO().HandleLimit(), 200);
  constexpr int kTables = 300;
  std::vector<tTabHandle> handles;
  for (int i = 0; i < kTables; ++i) {
    // Each table has a field of its own length, named after it.
    const std::string name = "F" + std::to_string(i);
    // The length i + 1 makes each record length unique, from 4 for T0 to 303 for T299. A table
    // that came back with another table's files would be noticed by it.
    std::vector<ELEMENT> elems = {Elem(name.c_str(), 0, static_cast<uint16_t>(i + 1), 0, 0, 1)};
    tTabHandle h = nullptr;
    ASSERT_EQ(amTableCreate(dir / ("T" + std::to_string(i)), "K", "", h, elems.data(), 1,
                            kOpenShared, ""),
              0)
        << i;
    handles.push_back(h);
    ASSERT_LE(tm.IO().OpenFiles(), 200) << i;
  }
  // The first table has been pushed out by the later ones, while the last one created still holds
  // its files.
  EXPECT_EQ((*handles[0])->State() & kTabActive, 0u);
  EXPECT_NE((*handles[kTables - 1])->State() & kTabActive, 0u);
  // Twice round, so every table is deactivated and reopened again.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kTables; ++i) {
      tTab* t = nullptr;
      // This call reactivates the table when needed. It has to come before t->File(), whose files
      // are closed while the table is inactive.
      ASSERT_EQ(amTestTableHandle(handles[i], 0, t), 0) << i;
      ASSERT_LE(tm.IO().OpenFiles(), 200) << i;
      tJournalRecHead records;
      ASSERT_EQ(ReadRecordsHead(t->File(kKindRecords), records), 0) << i;
      EXPECT_EQ(records.RecLength, 3 + i + 1) << i;
      DNUMHEAD numbers;
      ASSERT_EQ(ReadJournalHead(t->File(kKindNumbers), true, numbers), 0) << i;
      EXPECT_EQ(numbers.Total, 0) << i;
      ELEMENT e;
      ASSERT_EQ(t->GetElement(e, 1), 0);
      EXPECT_STREQ(e.Name, ("F" + std::to_string(i)).c_str());
    }
  }
  // At most 200 files are open for 300 tables, so at least 100 of these tables are inactive;
  // closing must work for them too.
  for (tTabHandle& h : handles) ASSERT_EQ(amTableClose(h), 0);
  EXPECT_EQ(tm.IO().OpenFiles(), 0);
}

// An exclusive table holds its head for good, so exclusive tables cannot be
// deactivated below one handle each.
TEST(TableManagerLimit, TooFewHandlesForExclusiveTables) {
  TempDir dir;
  TmContext tm(dir.path(), "ST", 200);
  ASSERT_EQ(tm.Activate(), 0);
  std::vector<tTabHandle> handles;
  tKsStatus st = 0;
  // Stops at the first failure. Each exclusive table keeps at least one handle, so the 201st
  // create fails at the latest.
  for (int i = 0; i < 201 && st == 0; ++i) {
    std::vector<ELEMENT> elems = {Elem("F", 0, 4, 0, 8, 0)};
    tTabHandle h = nullptr;
    st = amTableCreate(dir / ("T" + std::to_string(i)), "", "", h, elems.data(), 1, 0, "");
    if (h != nullptr) handles.push_back(h);
  }
  EXPECT_EQ(st, kKsFewHandles);
  EXPECT_LE(tm.IO().OpenFiles(), 200);
  for (tTabHandle& h : handles) ASSERT_EQ(amTableClose(h), 0);
}

// A permanent part of format 2 (ID and SUM compressed by default) and an
// empty associator, with their own encoders.
void PutFormat2Part(const std::string& dir) {
  // The record length 31 and the key DK are those of the sample table. Defaults covers a whole
  // record, record number included, and Compressed has a slot for the record number before the
  // three fields, so slots 1 and 3 are ID and SUM.
  tDataHead d;
  d.Format = kDataFormatDefaults;
  d.RecLength = 31;
  std::memcpy(d.Pswd.bytes, Image("DK").data(), 8);
  d.Defaults = std::string(31, '\0');
  d.Compressed = {0, 1, 0, 1};
  std::string head;
  ASSERT_EQ(EncodeDataHead(d, head), 0);
  char trailer[kDataPrefixSize];
  EncodeDataTrailer(head, trailer);
  std::ofstream(dir + "/T.KDT", std::ios::binary)
      << head + head + std::string(trailer, kDataPrefixSize);
  tAssocHead a;
  // Five elements as in the table's head, so five index heads, all zero, follow the four bytes
  // after the associator's head.
  a.ElemCount = 5;
  char assoc[kAssocHeadSize];
  EncodeAssocHead(a, assoc);
  std::ofstream(dir + "/T.KAS", std::ios::binary)
      << std::string(assoc, kAssocHeadSize) + std::string(4 + 5 * kInxHeadSize, '\0');
}

TEST_F(TableManagerTest, SameTempTableTakesThePermanentPartFormat) {
  ASSERT_EQ(Create("T", kOpenShared), 0);
  PutFormat2Part(dir_.path());
  tTabHandle h = nullptr;
  ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", h, kOpenShared), 0);
  EXPECT_NE((*h)->State() & kTabIndexed, 0u);
  // Bitmap 1, number 3, NAME at least 1; ID and SUM compressed.
  EXPECT_EQ((*h)->MinRecordLen(), 5);
  std::string path;
  tTabHandle same = nullptr;
  (*h)->CreateSameTempTable(path, "DK", same, kOpenShared);
  EXPECT_EQ(path, dir_.path() + "/$TECHTAB/T");
  ASSERT_NE(same, nullptr);
  EXPECT_EQ((*same)->DataHead().Format, kDataFormatDefaults);
  // The new table has no records of its own yet; format and minimum length can only have come from
  // the source's permanent part.
  EXPECT_EQ((*same)->MinRecordLen(), 5);
  EXPECT_EQ((*same)->Head().Elements.size(), 5u);
  // The call passes just the data password, so the write password must be taken over from the
  // source table.
  EXPECT_EQ(std::memcmp((*same)->WritePswd().bytes, (*h)->WritePswd().bytes, 8), 0);
  EXPECT_TRUE(Exists("$TECHTAB/T.KDN"));
  // Once more: it stands in a table's place, so it cannot be made twice.
  tTabHandle again = nullptr;
  // A failure is thrown here, not returned as a status, so callers need a handler.
  EXPECT_THROW((*h)->CreateSameTempTable(path, "DK", again, kOpenShared), EKSCException);
  EXPECT_EQ(amTableClose(same), 0);
  EXPECT_EQ(amTableClose(h), 0);
}

// The table's own file heads: their sizes, a permanent-part head written
// and taken, and the space test of its drives.
TEST_F(TableManagerTest, HeadSizesHeadWritesAndSpace) {
  ASSERT_EQ(Create("T", kOpenShared), 0);
  PutFormat2Part(dir_.path());
  tTabHandle h = nullptr;
  ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", h, kOpenMaintain), 0);
  tTab& t = **h;
  const int32_t area = t.DataHead().AreaStart;
  EXPECT_GT(area, 52);  // the defaults record and flags follow the fixed head
  // Indexed by file kind, so the kinds must run from 0 to 4 in this order. The last two are the
  // journal files, 32 bytes each, as EmptyNumbers() and EmptyRecords() build them.
  const int32_t sizes[] = {48, 28, area, 32, 32};
  for (int16_t kind = kKindHead; kind <= kKindRecords; ++kind)
    EXPECT_EQ(t.HeaderSize(kind), sizes[kind]);
  // Changes a copy and hands it over whole. The value is checked at once in memory and again after
  // closing and reopening, which proves that it reached the file.
  tDataHead head = t.DataHead();
  head.Changes = 77;
  t.UpDateDataHead(head);
  EXPECT_EQ(t.DataHead().Changes, 77);
  bool enough = false;
  EXPECT_EQ(t.TestSpace(enough, 1, 1), 0);
  EXPECT_TRUE(enough);
  // 2^60 bytes will not fit on the drive. Lack of space is an answer in `enough`, not an error, so
  // the status stays 0 and callers must look at both.
  EXPECT_EQ(t.TestSpace(enough, int64_t{1} << 60, 0), 0);
  EXPECT_FALSE(enough);
  ASSERT_EQ(amTableClose(h), 0);
  ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", h, kOpenShared), 0);
  EXPECT_EQ((*h)->DataHead().Changes, 77);
  EXPECT_EQ(amTableClose(h), 0);
}

// Repair rebuilds a damaged permanent-part head counting records of the
// smallest packed size.
TEST_F(TableManagerTest, RepairRebuildsTheHeadFromTheMinimumRecordLength) {
  std::vector<ELEMENT> elems = {Elem("TEXT", 0, 60000, 0, 0, 0)};
  tTabHandle h = nullptr;
  ASSERT_EQ(amTableCreate(Path("BIG"), "", "", h, elems.data(), 1, kOpenShared, ""), 0);
  ASSERT_EQ(amTableClose(h), 0);
  Put("BIG.KDT", std::string(100, 'x'));
  EXPECT_EQ(OpenState("BIG", kOpenShared, "", ""), kKsFileMissing);  // no associator
  ASSERT_EQ(amTableOpen(Path("BIG"), "", "", h, kOpenRepair), 0);
  EXPECT_NE((*h)->State() & kTabDataDamaged, 0u);
  // Three bytes of record number and at least one for the packed text, against an unpacked record
  // of 60003 bytes.
  EXPECT_EQ((*h)->MinRecordLen(), 4);
  EXPECT_EQ((*h)->DataHead().Count, 16777214);
  // Everything after the 52-byte fixed head counts as data, 48 bytes here, since the head itself
  // is unreadable.
  EXPECT_EQ((*h)->DataHead().DataSize, 100 - 52);
  EXPECT_EQ(amTableClose(h), 0);
}

TEST_F(TableManagerTest, SharedTableMustKeepItsHeadBetweenUses) {
  ASSERT_EQ(Create("T", kOpenShared), 0);
  tTabHandle h = nullptr;
  ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", h, kOpenShared), 0);
  (*h)->Deactivate();
  std::string edited = SampleHead();
  // Offset 48 is the first letter of the first element's name, so ID becomes JD while the file
  // keeps its length and form. Only a comparison with the head known from before can notice it.
  edited[48] = 'J';  // another station renamed ID meanwhile
  Put("T.KSB", edited);
  tTab* t = nullptr;
  EXPECT_EQ(amTestTableHandle(h, 0, t), kKsFilesDisagree);
  Put("T.KSB", SampleHead());
  // The refusal does not spoil the handle: once the old head is back, the same handle works again.
  EXPECT_EQ(amTestTableHandle(h, 0, t), 0);
  EXPECT_EQ(amTableClose(h), 0);
}

TEST_F(TableManagerTest, ProblemTableTakesTheFieldsAndPasswords) {
  ASSERT_EQ(Create("T", kOpenShared), 0);
  tTabHandle h = nullptr;
  ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", h, kOpenShared), 0);
  for (int i = 0; i < 2; ++i) {  // the second replaces the first
    tTabHandle p = nullptr;
    ASSERT_EQ(amCreateProblemTable(*h, p), 0);
    EXPECT_EQ((*p)->FullTabName(), tm_.IO().TempFolder() + "PROBLEM");
    // The three fields are taken over and the groups G and S are not. Nothing is indexed, but the
    // record stays 31 bytes long, so records of the source fit unchanged.
    EXPECT_EQ((*p)->Head().Elements.size(), 3u);
    EXPECT_EQ((*p)->Head().IndexedCount(), 0);
    EXPECT_EQ((*p)->RecordLength(), 31);
    EXPECT_EQ(std::memcmp((*p)->DataKey().bytes, (*h)->DataKey().bytes, 8), 0);
    ASSERT_EQ(amTableClose(p), 0);
  }
  tTabHandle p = nullptr;
  // Opens with the passwords of T. Mode 0 lacks the strict bit, so a wrong write password would
  // show up as missing write rights; hence the state is checked as well as the status.
  ASSERT_EQ(amTableOpen(tm_.IO().TempFolder() + "PROBLEM", "RK", "WK", p, 0), 0);
  EXPECT_EQ((*p)->State() & kTabNoWriteRights, 0u);
  EXPECT_EQ(amTableClose(p), 0);
  EXPECT_EQ(amTableClose(h), 0);
}

TEST_F(TableManagerTest, VerificationLogIsAppendedInTheCurrentFolder) {
  {
    // The log goes to the process's current folder, not to the table's, so the folder is changed
    // around the two calls.
    testsupport::WorkingFolder here(dir_.path());
    EXPECT_EQ(amVrfyError("Запись 1 повреждена\n"), 0);
    EXPECT_EQ(amVrfyError("Запись 2\n"), 0);
  }
  // The second call appends, and the line ends are those of the callers' texts; the log adds none.
  EXPECT_EQ(Get("ksvrfy.log"), reinterpret_cast<const char*>(u8"Запись 1 повреждена\nЗапись 2\n"));
}

TEST(TableManagerContext, FlatFunctionsNeedAContext) {
  SetKsThreadContext(nullptr);
  tTabHandle h = nullptr;
  EXPECT_EQ(amTableOpen("T", "", "", h, 0), kKsNotInitialized);
  // The handle is null, which with a context gives kKsBadHandle. The context is therefore checked
  // before the handle.
  EXPECT_EQ(amTableClose(h), kKsNotInitialized);
}

// Two contexts of one process, in two threads, meet as two processes do.
TEST(TableManagerThreads, ContextsOfTwoThreads) {
  TempDir dir;
  TmContext tm(dir.path(), "FIRST");
  ASSERT_EQ(tm.Activate(), 0);
  std::vector<ELEMENT> elems = SampleElements();
  tTabHandle h = nullptr;
  ASSERT_EQ(amTableCreate(dir / "T", "DK", "RK", h, elems.data(), 5, kOpenShared, "WK"), 0);
  const auto openInThread = [&](uint32_t mode) {
    // Statuses are 0 or negative, so 1 survives only if the thread's context could not be
    // activated, and no expectation takes it for a result. Joining at once keeps the order fixed:
    // each open ends before the next step here.
    tKsStatus st = 1;
    std::thread([&] {
      TmContext other(dir.path(), "SECOND");
      if (other.Activate() != 0) return;
      tTabHandle th = nullptr;
      st = amTableOpen(dir / "T", "RK", "WK", th, mode);
      if (th != nullptr) amTableClose(th);
    }).join();
    return st;
  };
  EXPECT_EQ(openInThread(kOpenShared), 0);
  // The refusal must work inside one process, so a lock that belongs to the process as a whole
  // would not be enough.
  EXPECT_EQ(openInThread(0), kKsIOError);
  ASSERT_EQ(amTableClose(h), 0);
  EXPECT_EQ(openInThread(0), 0);
}

// Two processes: shared opens meet; an exclusive open meets any other.
TEST(TableManagerProcesses, SharedAndExclusiveOpens) {
  TempDir dir;
  TmContext tm(dir.path(), "PARENT");
  ASSERT_EQ(tm.Activate(), 0);
  std::vector<ELEMENT> elems = SampleElements();
  tTabHandle h = nullptr;
  ASSERT_EQ(amTableCreate(dir / "T", "DK", "RK", h, elems.data(), 5, kOpenShared, "WK"), 0);
  // In another process: the status of opening T in `mode`, as an exit code,
  // and the system code of the failure.
  const auto openElsewhere = [&](uint32_t mode, int* osCode) {
    int pipeFds[2];
    // The pipe must exist before the child starts, so that both sides have it. It carries the
    // system code, because the exit code has room for the status alone.
    EXPECT_EQ(pipe(pipeFds), 0);
    ChildProcess child([&](ChildProcess&) {
      TmContext other(dir.path(), "CHILD");
      if (other.Activate() != 0) _exit(100);
      tTabHandle ch = nullptr;
      const tKsStatus st = amTableOpen(dir / "T", "RK", "WK", ch, mode);
      const int16_t code = other.Error().OsCode;
      (void)!write(pipeFds[1], &code, sizeof code);
      if (ch != nullptr) amTableClose(ch);
      // An exit code is a byte from 0 to 255, so the negative status is sent with its sign turned
      // and turned back after Join; 100 stands for a context that did not start. _exit ends the
      // child without running the exit handlers inherited from the test program.
      _exit(-st);
    });
    const int rc = child.Join();
    int16_t code = 0;
    // Reading after Join works because two bytes fit in the pipe's buffer, so the child never
    // waits for a reader.
    EXPECT_EQ(read(pipeFds[0], &code, sizeof code), static_cast<ssize_t>(sizeof code));
    close(pipeFds[0]);
    close(pipeFds[1]);
    *osCode = code;
    return rc < 0 ? rc : -rc;
  };
  int code = 0;
  EXPECT_EQ(openElsewhere(kOpenShared, &code), 0);
  EXPECT_EQ(openElsewhere(0, &code), kKsIOError);  // refused by the shared user
  EXPECT_EQ(code, 32);                             // sharing violation
  ASSERT_EQ(amTableClose(h), 0);

  // The other direction: an exclusive holder keeps out a shared open as well as an exclusive one,
  // and closing it frees the table again.
  ASSERT_EQ(amTableOpen(dir / "T", "RK", "WK", h, 0), 0);  // exclusive here
  EXPECT_EQ(openElsewhere(kOpenShared, &code), kKsIOError);
  EXPECT_EQ(code, 32);
  EXPECT_EQ(openElsewhere(0, &code), kKsIOError);
  ASSERT_EQ(amTableClose(h), 0);
  EXPECT_EQ(openElsewhere(0, &code), 0);
}

}  // namespace
