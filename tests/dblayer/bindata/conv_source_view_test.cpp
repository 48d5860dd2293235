#include "dblayer/bindata/conv_source_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/bindata/table_convertor.h"
#include "dblayer/events.h"
#include "dblayer/records/batch_opr.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kRows = 50;
constexpr int32_t kRowBytes = 8;  // REFS: RID, ID

// REFS rows n = 1 .. kRows: RID n, ID 1000 + n.
bool NextRef(char* row, uint16_t, void* data) {
  auto* next = static_cast<int32_t*>(data);
  if (*next >= kRows) return false;
  const int32_t rid = ++*next;
  const int32_t id = 1000 + rid;
  std::memcpy(row, &rid, 4);
  std::memcpy(row + 4, &id, 4);
  return true;
}

void Count(void* counter, TComEvent&) { ++*static_cast<int*>(counter); }

class ConvSourceViewTest : public ::testing::Test {
 public:
  void SetUp() override {
    int32_t next = 0;
    // Loaded: the rows lie in the table's permanent part.
    ASSERT_EQ(LoadRecordsPrimEx(e_.db, Descr(), kRows, &NextRef, &next, false, 0), 0);
  }
  TSubSchema* Descr() { return e_.db->Schema()->FindSubSchemaAddr("REFS"); }
  // The RIDs the view makes current for rows `from` .. `to`, each checked
  // against its ID and the table's Position.
  std::vector<int32_t> Fetched(tConvSourceView& view, tTable* t, int32_t from, int32_t to) {
    std::vector<int32_t> rids;
    for (int32_t n = from; n <= to; ++n) {
      view.Fetch(n);
      const int32_t rid = dbtest::EngineDb::Long(t, "RID");
      EXPECT_EQ(dbtest::EngineDb::Long(t, "ID"), 1000 + rid);
      EXPECT_EQ(t->tGetPos(), n);
      rids.push_back(rid);
    }
    return rids;
  }
  static std::vector<int32_t> Range(int32_t from, int32_t to) {
    std::vector<int32_t> out;
    for (int32_t n = from; n <= to; ++n) out.push_back(n);
    return out;
  }

  dbtest::EngineDb e_;
};

TEST_F(ConvSourceViewTest, YieldsEveryRowOnceInOrderAcrossItsBlocks) {
  for (int32_t blockRows : {1, 7, kRows, kRows + 14}) {
    SCOPED_TRACE(blockRows);
    tTabSelect* t = e_.Table("REFS");
    tConvSourceView view(t, blockRows * kRowBytes);
    EXPECT_EQ(Fetched(view, t, 1, kRows), Range(1, kRows));
    EXPECT_EQ(Fetched(view, t, 3, 4), Range(3, 4)) << "back to an earlier block";
  }
}

// Rows read by the table through its view in pieces that cross the view's
// blocks, as a scan reads them.
TEST_F(ConvSourceViewTest, TableReadsRowsAcrossTheBlocksOfItsView) {
  tTabSelect* t = e_.Table("REFS");
  t->BuildVirtual(1, 4);
  EXPECT_EQ(t->RowsPerBlock, 4) << "built with the sizes asked for";
  ASSERT_EQ(t->RowBytes(), kRowBytes);
  std::vector<int32_t> rows(2 * 13);
  t->ReadRows(6, 13, reinterpret_cast<char*>(rows.data()));
  for (int32_t i = 0; i < 13; ++i) EXPECT_EQ(rows[2 * i], 6 + i);
  for (int32_t n : {50, 1, 17}) {
    t->ItemGet(n);
    EXPECT_EQ(dbtest::EngineDb::Long(t, "RID"), n);
  }
}

// Someone listening to the table's scan hears every row: such a table is
// scanned row by row.
TEST_F(ConvSourceViewTest, ListenedTableIsScannedRowByRow) {
  tTabSelect* t = e_.Table("REFS");
  int scans = 0;
  InstallEventHandler(t, kEvTableItemScan, ProcToEventHandler(&scans, &Count));
  tConvSourceView view(t, 7 * kRowBytes);
  EXPECT_EQ(Fetched(view, t, 1, kRows), Range(1, kRows));
  EXPECT_EQ(scans, kRows);
}

// The permanent part cut short under an open table: the rows still there
// come whole, a lost row raises, and no row is served from a failed block.
TEST_F(ConvSourceViewTest, ShortSourceRaisesAndServesNoStaleRow) {
  tTabSelect* t = e_.Table("REFS");
  tConvSourceView view(t, 7 * kRowBytes);
  EXPECT_EQ(Fetched(view, t, 1, 7), Range(1, 7));
  const std::string data = SubSchFullName(true, Descr()) + ".KDT";
  ASSERT_TRUE(fs::exists(data));
  fs::resize_file(data, fs::file_size(data) / 2);
  int32_t n = 8;
  try {
    for (; n <= kRows; ++n) {
      view.Fetch(n);
      EXPECT_EQ(dbtest::EngineDb::Long(t, "RID"), n);
    }
    ADD_FAILURE() << "every row read from a part cut in half";
  } catch (const Exception&) {
  }
  EXPECT_LT(n, kRows);
  EXPECT_THROW(view.Fetch(n), Exception) << "the failed block is not kept";
  EXPECT_EQ(Fetched(view, t, 2, 3), Range(2, 3));
}

// Bytes of the permanent part overwritten under an open table: every row
// comes whole or the read raises; nothing is read outside a block.
TEST_F(ConvSourceViewTest, DamagedSourceGivesRowsOrRaises) {
  tTabSelect* t = e_.Table("REFS");
  tConvSourceView view(t, 7 * kRowBytes);
  const std::string data = SubSchFullName(true, Descr()) + ".KDT";
  std::string bytes = testsupport::ReadFile(data);
  ASSERT_GT(bytes.size(), 64u);
  for (size_t i = bytes.size() / 3; i < bytes.size(); i += 3) bytes[i] = '\xFF';
  testsupport::WriteFile(data, bytes);
  int32_t read = 0;
  try {
    for (int32_t n = 1; n <= kRows; ++n, ++read) view.Fetch(n);
  } catch (const Exception&) {
  }
  EXPECT_GT(read, 0) << "the rows before the damage still come";
}

// A conversion whose source is cut short answers a failure and leaves the
// destination without records.
TEST_F(ConvSourceViewTest, ConversionOfAShortSourceFailsWhole) {
  const std::string data = SubSchFullName(true, Descr()) + ".KDT";
  fs::resize_file(data, fs::file_size(data) / 2);
  int32_t written = -1;
  int32_t answer = 0;
  try {
    tTableConvertor conv(e_.Table("REFS"), e_.Table("OTHERS"), e_.Root(), nullptr, false);
    conv.LoadMode = true;
    answer = conv.ConvertTable(written, 1, 0, false);
  } catch (const Exception&) {
    answer = -1;
  }
  EXPECT_LT(answer, 0);
  EXPECT_EQ(e_.Table("OTHERS")->tItemNum(), 0);
}

}  // namespace
