#include <gtest/gtest.h>

#include "core/text/strings.h"
#include "guestdomain/export/export_run.h"
#include "tests/guestdomain/export/export_fixture.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

namespace {

class ProtocoledExport : public ::testing::Test {
 protected:
  void Run(const std::string& Extra) {
    exporttest::TTestPreparedExporter::Extra =
        "{'Trace': r'" + fx_.Trace() + "', 'Prefixes': {'ExportMigCase': 'MigCs'}, " + Extra + "}";
    DoExportToTerritory(fx_.C(), "Экспорт", exporttest::MakeProtocoledExporter, nullptr);
  }
  Owned<TDataSet> Where(const char* table, const char* field, int32_t value) {
    return Owned<TDataSet>(SelectByReqStr(fx_.C(), table, GetSelectStr(field, slEqual, value)));
  }
  // "N посылки" of the send that protocolled Key.
  int32_t SendNumberOf(TDataSet* row) {
    return Where("PROTOCOL", "КодПроток", row->FieldByName("КодПроток")->AsInteger())
        ->FieldByName("N посылки")
        ->AsInteger();
  }

  exporttest::Fixture fx_;
};

TEST_F(ProtocoledExport, SendsAreNumberedPerYearAndEarlierSendsOfARecordAreMarked) {
  {
    // The last send of the previous year had a high number.
    Owned<TMeridDB_Table> t(fx_.C()->OpenDataSet("PROTOCOL", true));
    t->Append();
    int year = 0, month = 0, day = 0;
    DecodeDate(Now(), year, month, day);
    TDateTime lastYear = 0;
    TryEncodeDate(year - 1, 12, 31, lastYear);
    t->FieldByName("ДатаВыгруз")->SetAsDateTime(lastYear);
    t->FieldByName("N посылки")->SetAsInteger(57);
    t->Post();
  }
  Run("'Keys': {'ExportMigCase': [11]}");
  Owned<TDataSet> first = Where("REG_PROT", "КодРегистр", 11);
  ASSERT_EQ(first->RecordCount(), 1);
  EXPECT_EQ(SendNumberOf(first.get()), 1) << "numbering starts again every year";
  EXPECT_TRUE(first->FieldByName("ПослВыгр")->AsBoolean());
  EXPECT_TRUE(first->FieldByName("ДатаОбраб")->IsNull());
  const int32_t firstRow = first->FieldByName("КодЗаписи")->AsInteger();

  Run("'Keys': {'ExportMigCase': [11]}");
  Owned<TDataSet> rows = Where("REG_PROT", "КодРегистр", 11);
  ASSERT_EQ(rows->RecordCount(), 2);
  for (rows->First(); !rows->Eof(); rows->Next()) {
    const bool earlier = rows->FieldByName("КодЗаписи")->AsInteger() == firstRow;
    EXPECT_EQ(rows->FieldByName("ПослВыгр")->AsBoolean(), !earlier);
    EXPECT_EQ(rows->FieldByName("ДатаОбраб")->IsNull(), !earlier) << "processed when superseded";
    EXPECT_EQ(SendNumberOf(rows.get()), earlier ? 1 : 2);
  }

  // A record twice in one send: its first row is superseded by the second
  // within the send's transaction.
  Run("'Keys': {'ExportMigCase': [12, 12]}");
  rows = Where("REG_PROT", "КодРегистр", 12);
  ASSERT_EQ(rows->RecordCount(), 2);
  int last = 0;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    last += rows->FieldByName("ПослВыгр")->AsBoolean() ? 1 : 0;
  }
  EXPECT_EQ(last, 1);
}

TEST_F(ProtocoledExport, ErrorsWithoutRecordsGetOneSendNumberedZero) {
  Run("'Refused': {'ExportMigCase': [5, 6]}");
  Owned<TDataSet> sends(OpenTable(fx_.C(), "PROTOCOL"));
  ASSERT_EQ(sends->RecordCount(), 1);
  EXPECT_EQ(sends->FieldByName("N посылки")->AsInteger(), 0);
  EXPECT_EQ(sends->FieldByName("ТипВыгруз")->AsInteger(), 2);
  EXPECT_EQ(Where("REG_PROT", "КодРегистр", 5)->RecordCount(), 0);
}

}  // namespace
