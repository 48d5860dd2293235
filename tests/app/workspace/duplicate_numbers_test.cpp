// A registration number posted twice in a year is refused with the message
// that names the year's last number (byte for byte, in code page 1251 as
// the program's texts are) and the focus goes to the number's control; in
// another year it is accepted, and a copy being posted with the control
// switched off is stored.
#include "app/workspace/duplicate_numbers.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "dbui/datasets/mdb_table.h"
#include "tests/app/registration_tables.h"
#include "tests/support/engine_connection.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_rows.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/input/compound_keys.h"
#include "uiframework/input/compound_keys_cache.h"

using testsupport::Day;

namespace {

// The control bound to a field of the registration: which field was asked
// to take the focus.
struct FocusProbe {
  std::string field;
  bool Focus(TObject* Sender) {
    field = static_cast<TFieldDataLink*>(Sender)->FieldName();
    return true;
  }
};

class DuplicateNumbers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallDuplicatesControl(); }
  static void TearDownTestSuite() { RemoveDuplicatesControl(); }
  void SetUp() override {
    TEvent_MeridConnection_Prepare data{db_.Connection(), db_.Connection()->DBLink()};
    TComEvent event{};
    event.Data = &data;
    hnd_PrepareDBLink_RegistrationNumbers(nullptr, event);
  }
  // The refusal's message; empty when the registration was stored.
  std::string Post(const char* Table, const char* Key, int Id, int Number, TDateTime Date,
                   bool Copy = false) {
    Owned<TMeridDB_Table> t(db_.Connection()->OpenDataSet(Table, true));
    if (Copy) t->AddAttr(kNoDuplicateControlAttr);
    TDataSource source;
    source.SetDataSet(t.get());
    TFieldDataLink number, date;
    focus_ = {};
    for (TFieldDataLink* link : {&number, &date}) {
      link->SetDataSource(&source);
      link->SetFieldName(link == &number ? "N регистр" : "ДатаРегист");
      link->SetOnFocusControl(TFocusControlEvent::Bind<&FocusProbe::Focus>(&focus_));
    }
    t->Append();
    t->FieldByName(Key)->SetAsInteger(Id);
    t->FieldByName("N регистр")->SetAsInteger(Number);
    t->FieldByName("ДатаРегист")->SetAsDateTime(Date);
    try {
      t->Post();
      return "";
    } catch (const ECompoundError& e) {
      t->Cancel();
      return e.Message();
    }
  }

  // The duplicate control's notice of dictionary tables this database lacks.
  ShownMessages shown_;
  EngineConnection db_{[](TSchemaDef* d) { AddRegistrationTables(d); }};
  FocusProbe focus_;
};

TEST_F(DuplicateNumbers, ANumberIsTakenOnceAYearInEachTable) {
  EXPECT_EQ(Post("REGISTRY", "КодРегистр", 1, 5, Day(2025, 3, 2)), "");
  EXPECT_EQ(Post("REGISTRY", "КодРегистр", 2, 9, Day(2025, 4, 1)), "");
  EXPECT_EQ(
      Post("REGISTRY", "КодРегистр", 3, 5, Day(2025, 12, 31)),
      "\xD0\xE5\xE3\xE8\xF1\xF2\xF0\xE0\xF6\xE8\xFF \xF1 \xED\xEE\xEC\xE5\xF0\xEE\xEC 5 "
      "\xF3\xE6\xE5 \xE5\xF1\xF2\xFC. \xD3\xEA\xE0\xE6\xE8\xF2\xE5 \xE4\xF0\xF3\xE3\xEE\xE9 "
      "\xED\xEE\xEC\xE5\xF0.\r\n\r\n\xCD\xEE\xEC\xE5\xF0 \xEF\xEE\xF1\xEB\xE5\xE4\xED\xE5\xE9 "
      "\xF0\xE5\xE3\xE8\xF1\xF2\xF0\xE0\xF6\xE8\xE8 9.");
  EXPECT_EQ(focus_.field, "N регистр");
  EXPECT_EQ(Post("REGISTRY", "КодРегистр", 4, 5, Day(2024, 12, 31)), "") << "another year";
  EXPECT_EQ(Post("REG_RF", "КодРегРФ", 1, 5, Day(2025, 3, 2)), "") << "another table";
  EXPECT_NE(Post("REG_RF", "КодРегРФ", 2, 5, Day(2025, 1, 1)), "");
  EXPECT_EQ(Post("REG_RF", "КодРегРФ", 3, 5, Day(2025, 1, 1), true), "") << "a copy being posted";
}

}  // namespace
