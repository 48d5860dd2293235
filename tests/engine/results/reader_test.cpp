/*
 * Writes small tables into a temporary directory, makes results over them and checks the rows,
 * positions and errors that a tRReader delivers. In most tests a helper writes records,
 * LiveRecords or Rows makes a result, OpenResultReader attaches a reader for chosen columns, and
 * ReadAll or ReadResults returns packed rows that are cut up by byte offset. Order matters: a
 * result shows the table as it was when the result was made, so the writes come first. The number
 * after the column list is the last index, not a count, and -1 with a null list asks for the
 * default columns. A final true widens record numbers from 3 to 4 bytes.
 */
#include "engine/results/reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/tables/table_status.h"
#include "engine/tables/transaction.h"
#include "engine/varray/varray.h"
#include "lib/streams/memory_stream.h"
#include "platform/rtl/coding.h"
#include "tests/engine/results/results_fixture.h"
#include "tests/support/child_process.h"

namespace {

// The sum is 3 + 4 + 20 + 4, with the record number in its stored 3-byte form. A reader that
// widens the number returns the same record in 32 bytes.
constexpr int32_t kRecLen = 31;  // number, ID, NAME of 20, SUM

// Gives each test fresh tables T and U of the sample layout, so record numbers start at 1 again.
// The writing helpers check with ASSERT macros, which return from the helper on failure but do not
// stop the test that called it.
class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tm_.Start(), 0);
    ASSERT_EQ(CreateSample(Path("T"), t_), 0);
    ASSERT_EQ(CreateSample(Path("U"), u_), 0);
  }
  // Both closes must succeed, so a test that closes and reopens T has to leave an open handle in
  // t_. This runs before the members are destroyed, while tm_ still exists.
  void TearDown() override {
    EXPECT_EQ(amTableClose(t_), 0);
    EXPECT_EQ(amTableClose(u_), 0);
  }
  std::string Path(const std::string& name) const { return dir_ / name; }
  // Adds records named by `names` with sums 1, 2, ..., in one transaction.
  void Add(tTabHandle h, const std::vector<std::string>& names) {
    tTab* table = *h;
    tTrans* tr = nullptr;
    // StartTrans takes an array of tables and its length, so the address of one pointer with 1
    // stands for a single table.
    ASSERT_EQ(tm_.Manager().StartTrans(&table, 1, tr), 0);
    int32_t sum = 0;
    for (const std::string& n : names) {
      std::string r = SampleRecord(n, ++sum);
      ASSERT_EQ(WriteRecord(table, r), 0);
    }
    ASSERT_EQ(tm_.Manager().FinishTrans(tr, true), 0);
  }
  // The number put into the record's first bytes selects the record to change. The change is
  // written as a new journal image and the older image stays, which is why results made earlier
  // can go on reading the old values.
  void Change(tTabHandle h, int32_t number, const std::string& name, int32_t sum) {
    std::string r = SampleRecord(name, sum);
    PosToRecNum(r.data(), number);
    ASSERT_EQ(WriteRecord(*h, r, tChangeKind::kChange), 0);
  }
  // The record number selects what to delete; the name is left empty and the sum zero. Numbers of
  // the other records do not move: after deleting 4 of 5, the live ones are 1, 2, 3 and 5.
  void Delete(tTabHandle h, int32_t number) {
    std::string r = SampleRecord("", 0);
    PosToRecNum(r.data(), number);
    ASSERT_EQ(WriteRecord(*h, r, tChangeKind::kDelete), 0);
  }
  // Every row of the open reader of `r`, read `batch` rows at a time.
  static std::vector<std::string> ReadAll(tReqResult& r, int32_t batch = 3) {
    tRReader& reader = *r.Reader();
    std::vector<std::string> rows;
    // Room for a full batch. RowLength depends on the opened columns, so the reader must be open
    // before this is called.
    std::string buf(static_cast<size_t>(reader.RowLength() * batch), '\0');
    // Reading starts at the reader's current position and ends when a call returns 0 rows.
    while (int32_t n = reader.ReadResults(buf.data(), batch)) {
      // The last batch may be short, and the bytes after its n rows are left from the batch
      // before. Seven rows read by three arrive as 3, 3 and 1.
      for (int32_t i = 0; i < n; ++i) {
        rows.push_back(buf.substr(static_cast<size_t>(i * reader.RowLength()),
                                  static_cast<size_t>(reader.RowLength())));
      }
    }
    return rows;
  }
  // Strips the blanks that pad a text field to its fixed width. For a field of blanks alone
  // find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an empty string.
  static std::string Name(const std::string& field) {
    return field.substr(0, field.find_last_not_of(' ') + 1);
  }
  // A result of `kind` over `tables` whose rows are `rows` (of the source
  // row length).
  Owned<tReqResult> Rows(int32_t kind, const std::vector<tTabHandle>& tables,
                         const std::string& rows) {
    auto r = MakeOwned<tReqResult>();
    r->SetKind(kind);
    for (tTabHandle h : tables) r->AddTable(h, false, "T");
    // SrcItemLen is right only after the tables are added: two tables make rows of 8 bytes, one
    // handle of 4 bytes each. The array is a temporary that dies at the end of this statement, and
    // the result keeps the contents.
    r->Assign(*ArrayOf(rows, r->SrcItemLen(), tm_.IO()));
    return r;
  }

  // Must stay declared before tm_, which is built from its path. Members are destroyed in reverse
  // order, so the directory also outlives the transaction context.
  TempDir dir_;
  TransContext tm_{dir_.path()};
  tTabHandle t_ = nullptr;
  tTabHandle u_ = nullptr;
};

// A kind-1 result reads its records as they were when it was made, while
// another station changes, deletes and adds records meanwhile.
TEST_F(ReaderTest, RecordSetReadsItsSnapshotWhileAnotherStationWrites) {
  // Numbers follow the order of addition, so Bob is record 2 and Dan, deleted below, is record 4.
  Add(t_, {"Ann", "Bob", "Cid", "Dan", "Eve"});
  Change(t_, 2, "Bob II", 20);
  Delete(t_, 4);
  Owned<tReqResult> r = LiveRecords(t_);
  EXPECT_EQ(r->RecCount(), 4);

  // The other station works with its own transaction context and its own handle to T. The exit
  // code tells which step failed: 10 or 11 for starting and opening, 1 to 3 for the writes.
  ChildProcess other([&] {
    TransContext tm(dir_.path(), "OTHER");
    if (tm.Start() != 0) return 10;
    tTabHandle h = nullptr;
    if (amTableOpen(Path("T"), "RK", "WK", h, kOpenShared) != 0) return 11;
    std::string changed = SampleRecord("Bob III", 30);
    PosToRecNum(changed.data(), 2);
    std::string gone = SampleRecord("", 0);
    PosToRecNum(gone.data(), 1);
    std::string added = SampleRecord("Fay", 6);
    // The chained conditions run the writes in order and stop at the first that fails, so a later
    // write never hides an earlier error.
    const int rc = WriteRecord(*h, changed, tChangeKind::kChange) != 0 ? 1
                   : WriteRecord(*h, gone, tChangeKind::kDelete) != 0  ? 2
                   : WriteRecord(*h, added) != 0                       ? 3
                                                                       : 0;
    amTableClose(h);
    return rc;
  });
  ASSERT_EQ(other.Join(), 0);

  const tColNum cols[] = {ColNum(kPosField, 0), ColNum(kRecNumField, 0), ColNum(2, 0),
                          ColNum(3, 0)};
  // The reader is opened after the other station has finished, yet has to deliver the older state.
  // Its rows hold the position at byte 0, the record number at 4, NAME at 8 and SUM at 28.
  ASSERT_EQ(OpenResultReader(*r, cols, 3, true), 0);
  EXPECT_EQ(r->Reader()->RowLength(), 4 + 4 + 20 + 4);
  const std::vector<std::string> rows = ReadAll(*r);
  struct Want {
    uint32_t number;
    const char* name;
    uint32_t sum;
  };
  const Want want[] = {{1, "Ann", 1}, {2, "Bob II", 20}, {3, "Cid", 3}, {5, "Eve", 5}};
  ASSERT_EQ(rows.size(), 4u);
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    // The position column counts rows of the result from 1, while the record number keeps the gap
    // left by record 4: row 4 is record 5.
    EXPECT_EQ(DecodeFixed32(rows[i].data()), i + 1);
    EXPECT_EQ(DecodeFixed32(rows[i].data() + 4), want[i].number);
    EXPECT_EQ(Name(rows[i].substr(8, 20)), want[i].name);
    EXPECT_EQ(DecodeFixed32(rows[i].data() + 28), want[i].sum);
  }

  // A result made now sees the other station's changes.
  Owned<tReqResult> now = LiveRecords(t_);
  ASSERT_EQ(OpenResultReader(*now, cols, 3, false), 0);
  std::vector<std::string> names;
  // Opened with false, the record number takes 3 bytes, so NAME starts at 4 + 3 = 7 and not at 8.
  for (const std::string& row : ReadAll(*now)) names.push_back(Name(row.substr(7, 20)));
  EXPECT_EQ(names, (std::vector<std::string>{"Bob III", "Cid", "Eve", "Fay"}));
}

// Record numbers of a set need no record read; its handles (latest journal
// images) make a list that reads the same records.
TEST_F(ReaderTest, HandlesOfASetMakeAListOfTheSameRecords) {
  Add(t_, {"Ann", "Bob", "Cid"});
  Change(t_, 1, "Ann II", 10);
  Owned<tReqResult> set = LiveRecords(t_);
  const tColNum addr[] = {ColNum(kAddrField, -1), ColNum(kRecNumField, 0)};
  ASSERT_EQ(OpenResultReader(*set, addr, 1, false), 0);
  EXPECT_EQ(set->Reader()->RowLength(), 4 + 3);
  std::string handles;
  std::vector<uint32_t> numbers;
  for (const std::string& row : ReadAll(*set)) {
    // The handle is the first column and takes 4 bytes; the 3-byte record number follows it.
    handles += row.substr(0, 4);
    numbers.push_back(DecodeFixed24(row.data() + 4));
  }
  EXPECT_EQ(numbers, (std::vector<uint32_t>{1, 2, 3}));
  // Images 1-3 are the additions, 4 the change of record 1.
  EXPECT_EQ(handles, U32(4 | kJournalHandle) + U32(2 | kJournalHandle) + U32(3 | kJournalHandle));

  // Reversed, as a list.
  const std::string reversed = handles.substr(8, 4) + handles.substr(4, 4) + handles.substr(0, 4);
  Owned<tReqResult> list = Rows(kResList, {t_}, reversed);
  ASSERT_EQ(OpenResultReader(*list, nullptr, -1, true), 0);
  std::vector<std::string> names;
  for (const std::string& row : ReadAll(*list, 2)) {
    // The record's 3-byte number is replaced by a 4-byte one: 4 + 31 - 3 = 32. NAME therefore
    // starts at 4 + 4 = 8.
    EXPECT_EQ(row.size(), static_cast<size_t>(4 + kRecLen - 3));
    names.push_back(Name(row.substr(8, 20)));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Cid", "Bob", "Ann II"}));
}

// Rows of two tables read the fields of both; the handle columns and the
// whole source row come from the row itself. Rows whose order is free are
// fetched in the order of the larger table's records when its fields are
// read; sorted rows keep theirs.
TEST_F(ReaderTest, RowsOfTwoTablesReadBoth) {
  Add(t_, {"Ann", "Bob"});
  Add(u_, {"Uma", "Ulf", "Ute"});
  // Each row is a handle into T followed by one into U: first Bob with Ute (2, 3), then Ann with
  // Uma (1, 1). U is the larger table, with three records against two.
  const std::string rows = U32(2 | kJournalHandle) + U32(3 | kJournalHandle) +
                           U32(1 | kJournalHandle) + U32(1 | kJournalHandle);
  const tColNum cols[] = {ColNum(2, 1), ColNum(2, 0), ColNum(kAddrField, 1), ColNum(kAddrField, -1),
                          ColNum(kRecNumField, 1)};
  for (const bool sorted : {true, false}) {
    SCOPED_TRACE(sorted ? "sorted" : "free");
    Owned<tReqResult> r = Rows(kResRows, {t_, u_}, rows);
    if (sorted) r->SetFlags(r->Flags() | kResOrdered);
    ASSERT_EQ(OpenResultReader(*r, cols, 4, true), 0);
    const std::vector<std::string> out = ReadAll(*r);
    ASSERT_EQ(out.size(), 2u);
    // Free rows are ordered by their U record, 1 before 3, so Ann comes first. Sorted rows keep
    // Bob in front.
    const std::string& bob = out[sorted ? 0 : 1];
    const std::string& ann = out[sorted ? 1 : 0];
    EXPECT_EQ(Name(bob.substr(0, 20)), "Ute");
    EXPECT_EQ(Name(bob.substr(20, 20)), "Bob");
    // The columns follow each other without gaps: two names of 20, U's handle at 40, the whole
    // 8-byte source row at 44 and U's record number at 52.
    EXPECT_EQ(bob.substr(40, 4), U32(3 | kJournalHandle));
    EXPECT_EQ(bob.substr(44, 8), rows.substr(0, 8));
    EXPECT_EQ(DecodeFixed32(bob.data() + 52), 3u);
    EXPECT_EQ(Name(ann.substr(0, 20)), "Uma");
    EXPECT_EQ(Name(ann.substr(20, 20)), "Ann");
    EXPECT_EQ(r->OrderTable(), sorted ? kNoOrderTable : 1);
  }
  {
    // No field of the larger table is read: the rows keep their order.
    Owned<tReqResult> r = Rows(kResRows, {t_, u_}, rows);
    // U's record number comes from the handle, so no record of U has to be fetched and there is
    // nothing to gain from reordering.
    const tColNum numbers[] = {ColNum(2, 0), ColNum(kRecNumField, 1)};
    ASSERT_EQ(OpenResultReader(*r, numbers, 1, true), 0);
    const std::vector<std::string> out = ReadAll(*r);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(Name(out[0].substr(0, 20)), "Bob");
    EXPECT_EQ(DecodeFixed32(out[0].data() + 20), 3u);
    EXPECT_EQ(Name(out[1].substr(0, 20)), "Ann");
    EXPECT_EQ(DecodeFixed32(out[1].data() + 20), 1u);
    EXPECT_EQ(r->OrderTable(), kNoOrderTable);
  }
  Owned<tReqResult> r = Rows(kResRows, {t_, u_}, rows);
  ASSERT_EQ(OpenResultReader(*r, cols, 4, true), 0);
  std::vector<tColDesc> desc;
  r->Reader()->Describe(desc);
  ASSERT_EQ(desc.size(), 5u);
  EXPECT_EQ(desc[0].Table, reinterpret_cast<tKsTable>(u_));
  EXPECT_EQ(desc[0].Field, 2);
  EXPECT_EQ(desc[0].Type, 0);
  EXPECT_EQ(desc[0].Length, 20);
  EXPECT_EQ(desc[1].Offset, 20);
  // The whole source row belongs to no single table, so its descriptor has a null table. Its
  // length covers both handles, 2 * 4 = 8.
  EXPECT_EQ(desc[3].Table, nullptr);
  EXPECT_EQ(desc[3].Length, 8);
  EXPECT_EQ(desc[4].Type, 7);
}

TEST_F(ReaderTest, AllColumnsListValuesFirstThenEachTable) {
  auto r = MakeOwned<tReqResult>();
  r->SetKind(kResValues);
  r->AddSrcElement(7, 0, "A");
  r->AddSrcElement(0, 5, "B");
  r->AddTable(t_, false, "T");
  auto reader = MakeOwned<tRReader>(*r, true);
  ASSERT_EQ(reader->AddColNums(nullptr, -1), 0);
  reader->OpenCols();
  std::vector<tColNum> nums;
  for (const tResCol& c : reader->Columns()) nums.push_back(c.Num);
  // Value elements are numbered from 1 under table -1. Each table then lists its record number as
  // field 0 and its fields 1 to 3. The table's handle is also a source element, but the default
  // columns leave it out.
  EXPECT_EQ(nums, (std::vector<tColNum>{ColNum(1, -1), ColNum(2, -1), ColNum(0, 0), ColNum(1, 0),
                                        ColNum(2, 0), ColNum(3, 0)}));
  EXPECT_EQ(reader->RowLength(), 4 + 5 + 4 + 4 + 20 + 4);
  // The source has three elements (A, B and the handle), so element 4 is one too far. Likewise
  // there is no table 1, and field 0 does not exist outside a table.
  for (const tColNum bad :
       {ColNum(4, -1), ColNum(6, 0), ColNum(1, 1), ColNum(-3, 0), ColNum(0, -1)}) {
    tRReader other(*r, true);
    EXPECT_EQ(other.AddColNums(&bad, 0), kKsBadOperand) << std::hex << bad;
  }
}

// Seeks across whole words of the set (full, empty and mixed) land on the
// same record as reading row by row.
TEST_F(ReaderTest, SeeksInALargeSetAgreeWithTheRowOrder) {
  Add(t_, std::vector<std::string>(300, "R"));
  std::vector<uint32_t> live;
  for (int32_t n = 1; n <= 300; ++n) {
    // Clearing 71 to 139 leaves whole bytes and words of the set empty, while dropping multiples
    // of 3 above 200 gives mixed ones. That removes 69 and 34 records, so 197 stay live.
    if ((n > 70 && n < 140) || (n > 200 && n % 3 == 0)) {
      Delete(t_, n);
    } else {
      live.push_back(static_cast<uint32_t>(n));
    }
  }
  Owned<tReqResult> set = LiveRecords(t_);
  ASSERT_EQ(set->RecCount(), static_cast<int32_t>(live.size()));
  const tColNum num = ColNum(kRecNumField, 0);
  ASSERT_EQ(OpenResultReader(*set, &num, 0, true), 0);
  tRReader& reader = *set->Reader();
  char buf[8];
  for (int32_t k = 0; k <= static_cast<int32_t>(live.size()); k += 7) {
    SCOPED_TRACE(k);
    ASSERT_EQ(reader.Seek(k, soFromBeginning), k);
    if (k < static_cast<int32_t>(live.size())) {
      ASSERT_EQ(reader.ReadResults(buf, 1), 1);
      EXPECT_EQ(DecodeFixed32(buf), live[static_cast<size_t>(k)]);
    }
  }
  for (size_t k = 0; k < live.size(); k += 11) {
    bool found = false;
    // LSeek takes an item in the form the source stores it, which for a set is a 3-byte record
    // number even though this reader returns 4 bytes.
    const std::string item = U24(static_cast<int32_t>(live[k]));
    EXPECT_EQ(reader.LSeek(item.data(), found), static_cast<int32_t>(k));
    EXPECT_TRUE(found);
  }
  ASSERT_EQ(reader.Seek(10, soFromBeginning), 10);
  // No row is read between the two seeks, so the index is still 10 and 10 + 150 gives 160. That is
  // record 245: 131 live records up to 200, then two out of every three.
  ASSERT_EQ(reader.Seek(150, soFromCurrent), 160);
  ASSERT_EQ(reader.ReadResults(buf, 1), 1);
  EXPECT_EQ(DecodeFixed32(buf), live[160]);
}

// Contents replaced under an open reader: seeks and locates count the new
// bits, not those the reader saw first.
TEST_F(ReaderTest, SeeksFollowReplacedContents) {
  Add(t_, std::vector<std::string>(9000, "R"));
  Owned<tReqResult> set = LiveRecords(t_);
  ASSERT_EQ(set->RecCount(), 9000);
  const tColNum num = ColNum(kRecNumField, 0);
  ASSERT_EQ(OpenResultReader(*set, &num, 0, true), 0);
  tRReader& reader = *set->Reader();
  char buf[4];
  // With every record live, index k is record k + 1. This first seek lets the reader work through
  // the old bits far into the set before they are replaced.
  ASSERT_EQ(reader.Seek(8000, soFromBeginning), 8000);
  ASSERT_EQ(reader.ReadResults(buf, 1), 1);
  EXPECT_EQ(DecodeFixed32(buf), 8001u);

  // Every third record from 3 on.
  const int32_t length = set->DataLength();
  auto memory = MakeOwned<tMemoryStream>();
  memory->SetSize(length);
  auto* bits = static_cast<uint8_t*>(memory->Memory());
  std::fill(bits, bits + length, 0);
  // Record n is bit n % 8 of byte n / 8, so record 3 is bit 3 of byte 0 and record 9 is bit 1 of
  // byte 1. The last one, 9000, falls in byte 1125.
  for (int32_t n = 3; n <= 9000; n += 3) bits[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
  set->AssignStream(std::move(memory), length, kResInMemory);
  // The new contents come as plain bytes, so their count is set separately: 9000 / 3 = 3000. Seeks
  // from the end rely on it.
  set->SetRecCount(3000);
  // Index 2500 is the 2501st multiple of 3, which is 7503. A count kept from the old contents
  // would lead to 2501 instead.
  ASSERT_EQ(reader.Seek(2500, soFromBeginning), 2500);
  ASSERT_EQ(reader.ReadResults(buf, 1), 1);
  EXPECT_EQ(DecodeFixed32(buf), 7503u);
  bool found = true;
  const std::string item = U24(7504);
  // Record 7504 is not in the set, so the seek stops at the next one that is, 7506 at index 2501,
  // and reports that it was not found.
  EXPECT_EQ(reader.LSeek(item.data(), found), 2501);
  EXPECT_FALSE(found);
  EXPECT_EQ(reader.Seek(0, 2), 3000);
}

// Seeking in a set counts its set bits; in rows it moves the index.
TEST_F(ReaderTest, SeekAndLocateRows) {
  Add(t_, std::vector<std::string>(20, "R"));
  for (const int32_t n : {2, 3, 9, 10, 11, 17}) Delete(t_, n);
  Owned<tReqResult> set = LiveRecords(t_);  // 1 4 5 6 7 8 12 ... 16 18 19 20
  ASSERT_EQ(set->RecCount(), 14);
  const tColNum num = ColNum(kRecNumField, 0);
  ASSERT_EQ(OpenResultReader(*set, &num, 0, true), 0);
  tRReader& reader = *set->Reader();
  char buf[8];
  struct Case {
    int32_t offset;
    int16_t origin;
    int32_t index;
    uint32_t next;  // the record read next, 0: none
  };
  // Offsets from the end (origin 2) count backwards: 14 - 3 = 11. Results past either end are held
  // at 0 or 14. The order of the cases matters, because a relative seek starts where the previous
  // read stopped: after index 5 is read the index is 6, and one further gives 7.
  const Case cases[] = {{0, 2, 14, 0},  {5, 0, 5, 8},   {1, 1, 7, 13},  {-3, 1, 5, 8},
                        {-99, 1, 0, 1}, {3, 2, 11, 18}, {99, 0, 14, 0}, {99, 2, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
    EXPECT_EQ(reader.Seek(c.offset, c.origin), c.index);
    const int32_t n = reader.ReadResults(buf, 1);
    EXPECT_EQ(n, c.next != 0 ? 1 : 0);
    if (n == 1) {
      EXPECT_EQ(DecodeFixed32(buf), c.next);
    }
  }
  // In a set a negative offset from the start throws, though a relative seek that falls below 0
  // stops at 0.
  EXPECT_THROW(reader.Seek(-1, 0), EError);
  EXPECT_EQ(reader.ReadResults(buf, 0), 0);

  bool found = false;
  const std::string r12 = U24(12);
  EXPECT_EQ(reader.LSeek(r12.data(), found), 6);
  EXPECT_TRUE(found);
  EXPECT_EQ(reader.ReadResults(buf, 1), 1);
  EXPECT_EQ(DecodeFixed32(buf), 12u);
  const std::string r10 = U24(10);
  // Record 10 is deleted, so the seek lands on the next live one, 12, at the same index 6 as the
  // search for 12 itself. Reading goes on from there.
  EXPECT_EQ(reader.LSeek(r10.data(), found), 6);
  EXPECT_FALSE(found);
  EXPECT_EQ(reader.ReadResults(buf, 1), 1);
  EXPECT_EQ(DecodeFixed32(buf), 12u);
  char numbers[9];
  EXPECT_EQ(reader.Seek(1, 2), 13);
  // LReadResults returns source items, here 3-byte numbers, whatever columns are open. Three are
  // asked for from the last row, so one comes back.
  EXPECT_EQ(reader.LReadResults(numbers, 3), 1);
  EXPECT_EQ(DecodeFixed24(numbers), 20u);

  Owned<tReqResult> values = MakeOwned<tReqResult>();
  values->SetKind(kResValues);
  values->AddSrcElement(7, 0, "A");
  Owned<tVArray> a = tVArray::CreateVA(0, 4, tm_.IO());
  a->StartScan(kScanWrite, 0);
  // The values are deliberately out of order. A search has to compare row by row, and a value that
  // is absent gives the row count, 3, instead of a place between its neighbours.
  for (const uint32_t v : {7u, 5u, 9u}) {
    const std::string item = U32(v);
    a->PutNext(item.data());
  }
  values->Assign(*a);
  tRReader rows(*values, true);
  const std::string nine = U32(9);
  EXPECT_EQ(rows.LSeek(nine.data(), found), 2);
  EXPECT_TRUE(found);
  const std::string six = U32(6);
  EXPECT_EQ(rows.LSeek(six.data(), found), 3);
  EXPECT_FALSE(found);
  EXPECT_EQ(rows.Seek(1, 2), 2);
  // Over value rows a negative offset from the start is held at 0, where the set above throws.
  EXPECT_EQ(rows.Seek(-5, 0), 0);
}

// Records of the permanent part are read through its record directory;
// journal versions and deletions over them decide.
TEST_F(ReaderTest, PermanentRecordsUnderTheJournal) {
  std::vector<std::string> records;
  for (int32_t i = 1; i <= 300; ++i) {
    // Each seventh name is empty, so records with and without text stand next to each other in the
    // permanent part.
    std::string r = SampleRecord(i % 7 == 0 ? "" : "Guest " + std::to_string(i), i, 0);
    PosToRecNum(r.data(), i);
    records.push_back(r);
  }
  WritePermanentPart(Path("T"), t_, records);
  // Opened again once the permanent part is written; the handle now in t_ is the one the writes
  // below use and TearDown closes.
  ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", t_, kOpenShared), 0);
  Change(t_, 150, "Changed", -1);
  Delete(t_, 2);
  Add(t_, {"New"});
  Owned<tReqResult> r = LiveRecords(t_);
  // 300 permanent records, less the deleted 2, plus the new 301.
  ASSERT_EQ(r->RecCount(), 300);
  ASSERT_EQ(OpenResultReader(*r, nullptr, -1, true), 0);
  // Keyed by record number, since the gap at 2 makes a row's place differ from its number.
  std::map<uint32_t, std::pair<std::string, int32_t>> got;
  for (const std::string& row : ReadAll(*r, 64)) {
    got[DecodeFixed32(row.data())] = {Name(row.substr(8, 20)),
                                      static_cast<int32_t>(DecodeFixed32(row.data() + 28))};
  }
  ASSERT_EQ(got.size(), 300u);
  EXPECT_FALSE(got.contains(2));
  for (int32_t i = 1; i <= 300; ++i) {
    if (i == 2) continue;
    SCOPED_TRACE(i);
    const auto& [name, sum] = got[static_cast<uint32_t>(i)];
    if (i == 150) {
      EXPECT_EQ(name, "Changed");
      EXPECT_EQ(sum, -1);
    } else {
      EXPECT_EQ(name, i % 7 == 0 ? "" : "Guest " + std::to_string(i));
      EXPECT_EQ(sum, i);
    }
  }
  EXPECT_EQ(got[301].first, "New");
}

// A reader of a few columns rebuilds only their fields: every row holds the
// bytes a reader of whole records gives, for fields before and after the
// text, the text itself, a key on part of it and a group key, over
// permanent records (empty texts among them) and the journal's changes.
TEST_F(ReaderTest, AFewColumnsReadWhatWholeRecordsHold) {
  std::vector<std::string> records;
  for (int32_t i = 1; i <= 300; ++i) {
    // Text lengths run from 0 to 20, the full width of NAME, so the fields after the text start at
    // varying places in the stored record.
    std::string r = SampleRecord(i % 5 == 0 ? "" : std::string(static_cast<size_t>(i % 21), 'g'),
                                 i * 1000, static_cast<uint32_t>(i));
    PosToRecNum(r.data(), i);
    records.push_back(r);
  }
  WritePermanentPart(Path("T"), t_, records);
  ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", t_, kOpenShared), 0);
  Change(t_, 150, "Changed", -1);
  Change(t_, 3, "", 7);
  Delete(t_, 2);
  Add(t_, {"New", std::string(20, 'n')});
  Owned<tReqResult> r = LiveRecords(t_);
  // 300 less one deletion plus two additions.
  ASSERT_EQ(r->RecCount(), 301);
  const tColNum number = ColNum(kRecNumField, 0);
  const std::vector<std::vector<tColNum>> picks = {{number, ColNum(3, 0)},
                                                   {ColNum(1, 0)},
                                                   {ColNum(2, 0), number},
                                                   {ColNum(5, 0), ColNum(3, 0)},
                                                   {ColNum(4, 0)}};
  for (const std::vector<tColNum>& pick : picks) {
    // The trace is a number built from the fields: the pick of 5 and 3 shows as 53.
    SCOPED_TRACE(pick.size() == 1 ? ColField(pick[0]) : ColField(pick[0]) * 10 + ColField(pick[1]));
    ASSERT_EQ(OpenResultReader(*r, pick.data(), static_cast<int32_t>(pick.size()) - 1, true), 0);
    const int32_t length = r->Reader()->RowLength();
    const std::vector<std::string> some = ReadAll(*r, 64);
    r->CloseReader();
    // The same columns followed by every field make the reader rebuild
    // whole records.
    std::vector<tColNum> withAll = pick;
    // The picked columns stay in front, so the first `length` bytes of these rows must equal the
    // rows of the short reader.
    for (int16_t f = 1; f <= 3; ++f) withAll.push_back(ColNum(f, 0));
    ASSERT_EQ(OpenResultReader(*r, withAll.data(), static_cast<int32_t>(withAll.size()) - 1, true),
              0);
    const std::vector<std::string> whole = ReadAll(*r, 64);
    r->CloseReader();
    ASSERT_EQ(some.size(), 301u);
    ASSERT_EQ(whole.size(), some.size());
    for (size_t i = 0; i < some.size(); ++i)
      EXPECT_EQ(some[i], whole[i].substr(0, static_cast<size_t>(length))) << "row " << i;
  }
}

// A damaged record directory or a journal image past the file's end is
// reported as damage, never read out of bounds.
TEST_F(ReaderTest, DamagedFilesFailTheRead) {
  std::vector<std::string> records;
  for (int32_t i = 1; i <= 4; ++i) {
    std::string r = SampleRecord("Guest", i, 0);
    PosToRecNum(r.data(), i);
    records.push_back(r);
  }
  // The returned offsets are used below to build wrong entries that still lie close to real ones.
  const std::vector<uint32_t> offsets = WritePermanentPart(Path("T"), t_, records);
  struct Case {
    const char* what;
    int32_t entry;  // directory entry overwritten
    uint32_t value;
  };
  const Case cases[] = {{"entry past the area", 2, 1000},
                        {"entry before the previous", 2, 0},
                        {"equal entries", 3, offsets[2]},
                        {"a record cut by a byte", 2, offsets[2] - 1}};
  // Whole records, and only the field before the text (the rest of the
  // record is walked all the same).
  const tColNum id = ColNum(1, 0);
  for (const Case& c : cases) {
    for (const bool whole : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (whole ? ", whole records" : ", one field"));
      std::string kas = FileBytes(Path("T.KAS"));
      const std::string saved = kas;
      // Directory entries take 4 bytes each, so entry 2 is at 28 + 8 = 36. The replacement is 4
      // bytes too, which keeps the file's length and the rest of its contents.
      kas.replace(static_cast<size_t>(28 + 4 * c.entry), 4, U32(c.value));
      std::ofstream(Path("T.KAS"), std::ios::binary) << kas;
      ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", t_, kOpenShared), 0);
      Owned<tReqResult> r = LiveRecords(t_);
      // Opening the table and the reader must still succeed; the damage has to show up when rows
      // are read.
      ASSERT_EQ(OpenResultReader(*r, whole ? nullptr : &id, whole ? -1 : 0, true), 0);
      std::string buf(static_cast<size_t>(r->Reader()->RowLength() * 4), '\0');
      try {
        r->Reader()->ReadResults(buf.data(), 4);
        ADD_FAILURE() << "read";
      } catch (const EKSCException& e) {
        EXPECT_EQ(e.Status(), kKsDataDamaged);
      }
      // The result refers to the table, so it is freed before the table is closed. The saved bytes
      // are then written back, so each round starts with one damaged entry.
      r.reset();
      EXPECT_EQ(amTableClose(t_), 0);
      std::ofstream(Path("T.KAS"), std::ios::binary) << saved;
    }
  }
  // The loop leaves T closed, and TearDown needs an open handle.
  ASSERT_EQ(amTableOpen(Path("T"), "RK", "WK", t_, kOpenShared), 0);

  // A list naming an image the journal does not have.
  Add(t_, {"Ann"});
  Owned<tReqResult> list = Rows(kResList, {t_}, U32(7 | kJournalHandle));
  ASSERT_EQ(OpenResultReader(*list, nullptr, -1, true), 0);
  std::string buf(static_cast<size_t>(list->Reader()->RowLength()), '\0');
  EXPECT_ANY_THROW(list->Reader()->ReadResults(buf.data(), 1));
  // A list naming a record past the permanent part.
  Owned<tReqResult> past = Rows(kResList, {t_}, U32(9));
  ASSERT_EQ(OpenResultReader(*past, nullptr, -1, true), 0);
  EXPECT_ANY_THROW(past->Reader()->ReadResults(buf.data(), 1));
}

// The stream cursor and the array of all rows walk the rows in order.
TEST_F(ReaderTest, RowsAsAStreamAndAsAnArray) {
  Add(t_, std::vector<std::string>(5000, "Guest"));
  Owned<tReqResult> set = LiveRecords(t_);
  const tColNum cols[] = {ColNum(kRecNumField, 0), ColNum(3, 0)};
  ASSERT_EQ(OpenResultReader(*set, cols, 1, false), 0);
  tReqResultDS stream(*set->Reader());
  int32_t n = 0;
  for (stream.StartScan(); stream.Cur() != nullptr; stream.GetNext()) {
    const char* row = static_cast<const char*>(stream.Cur());
    ++n;
    // A row is a 3-byte number followed by the 4-byte SUM. Add gives sums 1, 2 and so on, so both
    // must equal the running count.
    ASSERT_EQ(DecodeFixed24(row), static_cast<uint32_t>(n));
    ASSERT_EQ(DecodeFixed32(row + 3), static_cast<uint32_t>(n));
  }
  EXPECT_EQ(n, 5000);

  // The array takes rows from the reader's current position, which the stream has moved, so the
  // seek decides what it holds: 5000 - 4990 = 10 rows, starting with record 4991.
  set->Reader()->Seek(4990, 0);
  Owned<tVArray> a = ReadRowsToArray(*set->Reader(), tCmpMethod());
  ASSERT_EQ(a->Count(), 10);
  a->StartScan(kScanRead, 0);
  for (uint32_t i = 4991; const void* row = a->GetNext(); ++i) {
    EXPECT_EQ(DecodeFixed24(static_cast<const char*>(row)), i);
  }
}

}  // namespace
