/*
 * Checks what a tReqResult holds: its source elements, tables and snapshot, and contents kept in
 * memory or in a file. A result is set up in a fixed order: first the kind, then elements and
 * tables, which fix the length of a source row, then the snapshot for a record set, and last the
 * contents. Contents arrive from an array, a stream or a spill descriptor, and the tests read them
 * back through a view to compare bytes. Most tests that fill both kinds of storage run the same
 * steps twice, once for memory and once for a file.
 */
#include "engine/results/req_result.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/io/io_manager.h"
#include "engine/results/reader.h"
#include "engine/results/result_vile.h"
#include "engine/results/results_api.h"
#include "engine/tables/photos.h"
#include "engine/varray/varray.h"
#include "lib/streams/memory_stream.h"
#include "platform/rtl/coding.h"
#include "tests/engine/results/results_fixture.h"

namespace {

class ResultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tm_.Start(), 0);
    ASSERT_EQ(CreateSample(dir_ / "T", a_), 0);
    ASSERT_EQ(CreateSample(dir_ / "U", b_), 0);
  }
  void TearDown() override {
    EXPECT_EQ(amTableClose(a_), 0);
    EXPECT_EQ(amTableClose(b_), 0);
  }
  Owned<tVArray> Array(const std::string& items, int32_t size, bool inFile) {
    return ArrayOf(items, size, tm_.IO(), inFile);
  }
  // Joins the items of a view over the contents, so results in memory and in files compare as
  // plain bytes. When there is no view the string is empty, the same as for contents without
  // items.
  static std::string Bytes(tReqResult& r) {
    Owned<tVArray> view = MABToVile(&r);
    std::string out;
    if (view == nullptr) return out;
    view->StartScan(kScanRead, 0);
    while (const void* item = view->GetNext()) {
      out.append(static_cast<const char*>(item), static_cast<size_t>(view->ItemSize()));
    }
    return out;
  }

  TempDir dir_;
  TransContext tm_{dir_.path()};
  tTabHandle a_ = nullptr;
  tTabHandle b_ = nullptr;
};

TEST_F(ResultTest, ElementsTablesAndKinds) {
  // Standard lengths: the caller's length only for types 0 and 1.
  const int32_t lengths[12] = {9, 9, 1, 2, 2, 2, 3, 4, 4, 4, 8, 8};
  tReqResult values;
  values.SetKind(kResValues);
  int32_t offset = 0;
  for (int16_t type = 0; type < 12; ++type) {
    // The same length, 9, is passed for each type, which shows where it is ignored. Names are cut
    // to 10 characters.
    const tSrcElement& e = values.AddSrcElement(type, 9, "a rather long name");
    EXPECT_EQ(e.Length, lengths[type]) << type;
    EXPECT_EQ(e.Offset, offset) << type;
    EXPECT_EQ(e.Index, type);
    EXPECT_EQ(e.Name, "a rather l");
    offset += e.Length;
  }
  // Elements are packed without alignment, so the row length is the plain sum, 56, and type 6
  // starts at the odd offset 25.
  EXPECT_EQ(values.SrcItemLen(), offset);
  EXPECT_EQ(ksResultsType(&values), 4);
  EXPECT_EQ(ksResultsType(tKsResult()), 0);
  // Starts with an entry in it, so the check that it is empty proves the successful call replaces
  // the list and does not append to it.
  std::vector<tTabHandle> tables{a_};
  EXPECT_EQ(ksResultsTables(nullptr, tables), kKsBadOperand);
  EXPECT_EQ(ksResultsTables(&values, tables), 0);
  EXPECT_TRUE(tables.empty());

  // Two tables: handles of 4 bytes; sorted rows report kind 5.
  tReqResult rows;
  rows.SetKind(kResRows);
  EXPECT_EQ(rows.AddTable(a_, false, "T"), 0);
  EXPECT_EQ(rows.AddTable(b_, false, "U"), 1);
  // The main table is the one at index 0, so replacing that index below changes it as well.
  EXPECT_EQ(rows.MainTable(), a_);
  EXPECT_EQ(rows.SrcElements()[1].Type, 7);
  EXPECT_EQ(rows.SrcItemLen(), 8);
  EXPECT_EQ(ksResultsType(&rows), 2);
  rows.SetFlags(rows.Flags() | kResOrdered);
  EXPECT_EQ(ksResultsType(&rows), 5);
  EXPECT_EQ(ksReplaceResultsTable(&rows, 0, b_), 0);
  EXPECT_EQ(rows.MainTable(), b_);
  EXPECT_EQ(ksResultsTables(&rows, tables), 0);
  // A table that occurs twice is listed twice; positions in the list match table indexes.
  EXPECT_EQ(tables, (std::vector<tTabHandle>{b_, b_}));

  // A kind-1 result's element is a 3-byte record number.
  tReqResult set;
  set.SetKind(kResRecordSet);
  set.AddTable(a_, true, "T");
  EXPECT_EQ(set.SrcElements()[0].Type, 6);
  EXPECT_EQ(set.SrcItemLen(), 3);
}

TEST_F(ResultTest, OnlyAMainTableCountsAsOneTable) {
  tReqResult r;
  r.SetKind(kResList);
  // Sets the main table without AddTable, so the result has a table but no source element for it.
  // The table list must still report it.
  r.ReplaceTabHandler(0, a_);
  std::vector<tTabHandle> tables;
  EXPECT_EQ(ksResultsTables(&r, tables), 0);
  EXPECT_EQ(tables, std::vector<tTabHandle>{a_});
}

TEST_F(ResultTest, SameStructComparesKindTablesAndElements) {
  // Builds results that differ from the base in one argument at a time, so each comparison below
  // fails for a single reason.
  auto make = [&](int32_t kind, tTabHandle t, int32_t textLength) {
    auto r = MakeOwned<tReqResult>();
    r->SetKind(kind);
    r->AddSrcElement(0, textLength, "V");
    r->AddTable(t, false, "T");
    return r;
  };
  Owned<tReqResult> base = make(kResValues, a_, 10);
  EXPECT_TRUE(base->SameStruct(*make(kResValues, a_, 10)));
  EXPECT_FALSE(base->SameStruct(*make(kResValues, a_, 11)));  // lengths differ
  EXPECT_FALSE(base->SameStruct(*make(kResRows, a_, 10)));
  EXPECT_FALSE(base->SameStruct(*make(kResValues, b_, 10)));
  Owned<tReqResult> typed = make(kResValues, a_, 10);
  // One more element after an otherwise equal structure; matching the elements they share is not
  // enough.
  typed->AddSrcElement(7, 0, "N");
  EXPECT_FALSE(base->SameStruct(*typed));
}

TEST_F(ResultTest, EmptyKindOneIsABitSetOfTheSnapshot) {
  std::string rec = SampleRecord("A", 1);
  for (int i = 0; i < 17; ++i) ASSERT_EQ(WriteRecord(*a_, rec), 0);
  tReqResult r;
  r.SetKind(kResRecordSet);
  r.AddTable(a_, true, "T");
  // The snapshot must be set before MakeEmpty, which takes the size of the bit set from its record
  // count.
  r.SetPhoto(PhotoOf(a_));
  ASSERT_EQ(r.MakeEmpty(), 0);
  // Bit n stands for record n and bit 0 is unused, so 17 records need 18 bits, which is 3 bytes.
  EXPECT_EQ(r.DataLength(), 17 / 8 + 1);
  EXPECT_EQ(Bytes(r), std::string(3, '\0'));
  EXPECT_EQ(r.RecCount(), 0);
  EXPECT_EQ(r.Flags() & kResStorageMask, kResInMemory);

  tReqResult values;
  values.SetKind(kResValues);
  values.AddSrcElement(7, 0, "N");
  ASSERT_EQ(values.MakeEmpty(), 0);
  // An empty result does have contents, of length 0. HasContents tells it from a result that was
  // not filled yet.
  EXPECT_TRUE(values.HasContents());
  EXPECT_EQ(values.DataLength(), 0);
}

// Rows taken over from arrays in memory and in files; copies keep their
// own storage of the same kind and outlive the original.
TEST_F(ResultTest, ArraysBecomeContentsAndCopiesOwnTheirs) {
  for (const bool inFile : {false, true}) {
    SCOPED_TRACE(inFile ? "file" : "memory");
    std::string rows;
    for (uint32_t i = 1; i <= 5; ++i) rows += U32(i) + U32(i * 10);
    auto r = MakeOwned<tReqResult>();
    r->SetKind(kResValues);
    r->AddSrcElement(7, 0, "A");
    r->AddSrcElement(7, 0, "B");
    Owned<tVArray> a = Array(rows, 8, inFile);
    r->Assign(*a);
    // The array goes away before the contents are read, so the result cannot be leaning on it.
    // Freeing the original before the copy is read does the same for Copy.
    a.reset();
    EXPECT_EQ(r->RecCount(), 5);
    EXPECT_EQ(r->DataLength(), 40);
    EXPECT_EQ(r->Flags() & kResStorageMask, inFile ? kResInFile : kResInMemory);
    EXPECT_EQ(Bytes(*r), rows);

    tReqResult copy;
    ASSERT_EQ(copy.Copy(*r), 0);
    r.reset();
    EXPECT_EQ(copy.RecCount(), 5);
    EXPECT_EQ(copy.Flags() & kResStorageMask, inFile ? kResInFile : kResInMemory);
    EXPECT_EQ(copy.SrcElements().size(), 2u);
    EXPECT_EQ(Bytes(copy), rows);
  }
}

TEST_F(ResultTest, CopyStructTakesValueElementsTablesAndSnapshot) {
  tReqResult src;
  src.SetKind(kResRows);
  src.SetFlags(src.Flags() | kResOrdered);
  src.SetOrderTable(1);
  src.AddSrcElement(0, 12, "V");
  src.AddTable(a_, false, "T");
  src.AddTable(b_, false, "U");
  auto photo = PhotoOf(a_);
  src.SetPhoto(photo);
  // Gives the source contents of its own, so the check at the end shows that CopyStruct leaves
  // them behind.
  ASSERT_EQ(src.MakeEmpty(), 0);
  tReqResult dest;
  dest.CopyStruct(src);
  // Compared as a whole: the kind and the sort flag come over, the bits that tell where contents
  // are stored do not.
  EXPECT_EQ(dest.Flags(), kResRows | kResOrdered);
  EXPECT_EQ(dest.OrderTable(), 1);
  EXPECT_TRUE(dest.SameStruct(src));
  // The snapshot is shared, not duplicated, so both results see the table at the same moment.
  EXPECT_EQ(dest.Photo(), src.Photo());
  EXPECT_FALSE(dest.HasContents());
}

// Record numbers in an array become the bits of a set; a number given twice
// counts once, one outside the snapshot is refused.
TEST_F(ResultTest, RecordNumbersBecomeABitSet) {
  std::string rec = SampleRecord("A", 1);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(WriteRecord(*a_, rec), 0);
  tReqResult r;
  r.SetKind(kResRecordSet);
  r.AddTable(a_, true, "T");
  r.SetPhoto(PhotoOf(a_));
  // Record 3 is given twice, so four items make a count of 3. Record 17 becomes bit 1 of byte 2
  // and record 20 bit 4 of the same byte.
  Owned<tVArray> a = Array(U24(3) + U24(17) + U24(3) + U24(20), 3, false);
  ArrayToResult(*a, r);
  EXPECT_EQ(r.RecCount(), 3);
  std::string expected(3, '\0');
  expected[0] = 1 << 3;
  expected[2] = (1 << 1) | (1 << 4);
  EXPECT_EQ(Bytes(r), expected);

  // Record numbers start at 1, so 0 names none. The set for 20 records has 3 bytes, bits 0 to 23,
  // and 24 is the first number past them.
  for (const uint32_t bad : {0u, 24u}) {
    Owned<tVArray> b = Array(U24(bad), 3, false);
    EXPECT_THROW(ArrayToResult(*b, r), EKSCException) << bad;
  }
}

// Results taken with no change between them hold one of the table's
// snapshots; it locates each record as of its moment after later writes,
// and the table lets it go with the last holder.
TEST_F(ResultTest, TableSnapshotIsSharedAndOutlivesLaterWrites) {
  for (const char* name : {"Ann", "Bob", "Cid"}) {
    std::string rec = SampleRecord(name, 1);
    ASSERT_EQ(WriteRecord(*a_, rec), 0);
  }
  std::string changed = SampleRecord("Bob II", 2);
  PosToRecNum(changed.data(), 2);
  ASSERT_EQ(WriteRecord(*a_, changed, tChangeKind::kChange), 0);
  std::string gone = SampleRecord("", 0);
  PosToRecNum(gone.data(), 3);
  ASSERT_EQ(WriteRecord(*a_, gone, tChangeKind::kDelete), 0);

  tPhotoRef first = PhotoOf(a_);
  tPhotoRef second = PhotoOf(a_);
  // A reference to the table's own list, so later checks see snapshots come and go without asking
  // again.
  const std::vector<tDiffPart*>& list = (**a_).Photos().Items();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->RefCount, 2);

  std::string more = SampleRecord("Dan", 4);
  ASSERT_EQ(WriteRecord(*a_, more), 0);
  ASSERT_EQ(WriteRecord(*a_, changed, tChangeKind::kChange), 0);
  tPhotoRef later = PhotoOf(a_);
  // The writes since the first two snapshots call for a new one.
  EXPECT_EQ(list.size(), 2u);
  // Counts record numbers handed out, so the deleted record 3 is included.
  EXPECT_EQ(first->TotalRecords(), 3);
  EXPECT_EQ(later->TotalRecords(), 4);
  // Images 1-3 are the writes, 4 the change of record 2, 6 its second change.
  struct Case {
    int32_t record, then, now;
  };
  // A deleted record has no image to read and is located as 0, in the old snapshot and in the
  // later one.
  for (const Case c : {Case{1, 1 | kJournalHandle, 1 | kJournalHandle},
                       Case{2, 4 | kJournalHandle, 6 | kJournalHandle}, Case{3, 0, 0}}) {
    SCOPED_TRACE(c.record);
    EXPECT_EQ(first->Locate(c.record), c.then);
    EXPECT_EQ(second->Locate(c.record), c.then);
    EXPECT_EQ(later->Locate(c.record), c.now);
  }
  // Dan is image 5, right after the change of record 2: the deletion in between took no image
  // number.
  EXPECT_EQ(later->Locate(4), 5 | kJournalHandle);

  first.reset();
  second.reset();
  later.reset();
  // The largest snapshot stays in the list unheld; the smaller one goes.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->RefCount, 0);
  EXPECT_EQ(list[0]->State.Total, 4);
}

// Each kind of column number names its detail; other numbers none.
TEST_F(ResultTest, ColumnDetails) {
  tReqResult r;
  r.SetKind(kResValues);
  // Type 3 takes 2 bytes, so the handle of the table added next is element 1 at offset 2.
  r.AddSrcElement(3, 0, "V");
  r.AddTable(a_, false, "T");
  struct Case {
    tColNum num;
    bool found;
    int16_t type;
    int32_t length;
    int32_t offset;
    int16_t element;
  };
  for (const Case& c :
       {Case{ColNum(2, 0), true, 0, 20, 7, 2}, Case{ColNum(0, 0), true, 6, 3, 0, 0},
        Case{ColNum(-1, 0), true, 8, 4, 0, -1}, Case{ColNum(1, -1), true, 3, 2, 0, 0},
        Case{ColNum(-2, 0), true, 7, 4, 0, -1}, Case{ColNum(-1, -1), true, 7, 4, 0, -1},
        Case{ColNum(2, -1), true, 7, 4, 2, 1}, Case{ColNum(3, -1), false, 0, 0, 0, 0},
        Case{ColNum(6, 0), false, 0, 0, 0, 0}, Case{ColNum(1, 1), false, 0, 0, 0, 0}, Case{ColNum(-3, 0), false, 0, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << ColTable(c.num) << " " << ColField(c.num));
    tColDetail d;
    ASSERT_EQ(r.ColDetail(c.num, d), c.found);
    // A number that is refused promises nothing about d, so its members are not checked.
    if (!c.found) continue;
    EXPECT_EQ(d.Type, c.type);
    EXPECT_EQ(d.Length, c.length);
    EXPECT_EQ(d.Offset, c.offset);
    EXPECT_EQ(d.Element, c.element);
    ASSERT_TRUE(static_cast<bool>(d.Compare));
  }
  // Handles order as unsigned numbers: journal images after records.
  tColDetail handle;
  ASSERT_TRUE(r.ColDetail(ColNum(-1, 0), handle));
  const std::string record = U32(5);
  const std::string image = U32(1 | kJournalHandle);
  // Without the flag the order would be the other way round, 5 above 1; the journal flag outweighs
  // the number below it.
  EXPECT_LT(handle.Compare(record.data(), image.data()), 0);
}

// Contents seen through a descriptor stay the result's; a descriptor's data
// becomes a result's, which deletes its file when freed.
TEST_F(ResultTest, ContentsAndSpillDescriptors) {
  std::string rows;
  for (uint32_t i = 1; i <= 3; ++i) rows += U32(i) + U32(i * 10);
  for (const bool inFile : {false, true}) {
    SCOPED_TRACE(inFile ? "file" : "memory");
    tReqResult r;
    r.SetKind(kResValues);
    r.AddSrcElement(7, 0, "A");
    r.AddSrcElement(7, 0, "B");
    VILE v;
    // A descriptor can be built only once there are contents.
    EXPECT_EQ(amBuildResultVile(r, v), kKsNoResults);
    Owned<tVArray> a = Array(rows, 8, inFile);
    r.Assign(*a);
    a.reset();
    ASSERT_EQ(amBuildResultVile(r, v), 0);
    EXPECT_EQ(v.ItemSize, 8);
    EXPECT_EQ(v.Size, 24);
    EXPECT_EQ((v.Flags & kVileStorageMask) == kVileInFile, inFile);
    ASSERT_GE(amOpenVile(v, 0, 1), 0);
    std::string seen(24, '\0');
    EXPECT_EQ(amReadVile(v, seen.data(), 24, nullptr), 24);
    EXPECT_EQ(seen, rows);
    amCloseVile(v);
    // Closing the descriptor has not released the data: the result still reads the same bytes.
    EXPECT_EQ(Bytes(r), rows);

    tReqResult out;
    out.SetKind(kResValues);
    out.AddSrcElement(7, 0, "A");
    out.AddSrcElement(7, 0, "B");
    VILE w;
    ASSERT_GE(amCreateVile(w, 3, 8, inFile ? kVileForceFile : 0, 0), 0);
    int32_t written = 0;
    ASSERT_GE(amWriteVile(w, rows.data(), 24, nullptr, &written), 0);
    ASSERT_EQ(written, 24);
    // The name is taken before amCloseMAB, which hands the data to the result and leaves the
    // descriptor empty.
    const std::string file = inFile ? tm_.IO().TempFolder() + w.Name : "";
    ASSERT_EQ(amCloseMAB(out, w), 0);
    EXPECT_EQ(w.Size, 0);
    EXPECT_EQ(out.DataLength(), 24);
    EXPECT_EQ(out.Flags() & kResStorageMask, inFile ? kResInFile : kResInMemory);
    EXPECT_EQ(Bytes(out), rows);
    if (inFile) {
      EXPECT_TRUE(std::filesystem::exists(file));
      // Replacing the contents releases the old ones, so the file goes at once and not only with
      // the result.
      out.AssignStream(MakeOwned<tMemoryStream>(), 0, kResInMemory);
      EXPECT_FALSE(std::filesystem::exists(file));
    }
  }
}

}  // namespace
