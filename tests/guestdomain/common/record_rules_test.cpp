#include "guestdomain/common/record_rules.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "platform/classes/fields.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_array_dataset.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/record_doubling.h"

namespace {

Owned<TTableArrayDataSet> Records(const std::string& table, int rows) {
  auto ds = MakeOwned<TTableArrayDataSet>();
  ds->table = table;
  ds->FieldDefs()->Add("КодОбъекта", ftInteger);
  ds->FieldDefs()->Add("ДатаСмерт", ftDate);
  ds->FieldDefs()->Add("ТекущПреб.", ftInteger);
  ds->Open();
  for (int i = 1; i <= rows; ++i) {
    ds->Append();
    ds->FieldByName("КодОбъекта")->SetAsInteger(100 + i);
    ds->Post();
  }
  return ds;
}

TEST(RecordRules, TheSourceCodeGoesWithTheCancelOrTheNextScroll) {
  Variant code = 5;
  EXPECT_FALSE(AccObjectDoubling_TryGetSourceObjectCode(nullptr, code));
  EXPECT_TRUE(code.IsEmpty());

  Owned<TTableArrayDataSet> ds = Records("OBJECT_ADDRESS", 2);
  for (auto leave : {+[](TDataSet* d) { d->Cancel(); }, +[](TDataSet* d) { d->First(); }}) {
    ds->Append();
    AccObjectDoubling_SetSourceObjectCode(ds.get(), 101);
    ASSERT_TRUE(AccObjectDoubling_TryGetSourceObjectCode(ds.get(), code));
    EXPECT_EQ(code.ToInteger(), 101);
    leave(ds.get());
    EXPECT_FALSE(AccObjectDoubling_TryGetSourceObjectCode(ds.get(), code));
  }
}

TEST(RecordRules, ACopyOfAnAccountedObjectKnowsItsSource) {
  InstallAccObjectDoubleHandler(true);
  for (const char* table : {"object_address", "ADDRESS"}) {
    Owned<TTableArrayDataSet> source = Records(table, 2);
    Owned<TTableArrayDataSet> copy = Records(table, 0);
    copy->Append();
    TEvent_RecordDoubling data{source.get(), copy.get(), nullptr};
    SendEvent(GetAppEventList(), kEvRecordDoubling, &data);
    Variant code;
    const bool accounted = std::string(table) == "object_address";
    EXPECT_EQ(AccObjectDoubling_TryGetSourceObjectCode(copy.get(), code), accounted) << table;
    if (accounted) {
      EXPECT_EQ(code.ToInteger(), 102);
    }
  }
  InstallAccObjectDoubleHandler(false);
}

TEST(RecordRules, ADeathDateMakesThePersonDeadWithOneWarning) {
  ShownMessages shown;
  Owned<TTableArrayDataSet> ds = Records("PERSON", 1);
  new TDSHPersonDeathState(GetRecordController(ds.get()));
  ds->Edit();
  ds->FieldByName("ТекущПреб.")->SetAsInteger(1);
  ds->Post();
  EXPECT_TRUE(shown.texts.empty());
  ds->Edit();
  ds->FieldByName("ДатаСмерт")->SetAsDateTime(46000);
  ds->Post();
  EXPECT_EQ(ds->FieldByName("ТекущПреб.")->AsInteger(), kPersonStateDead);
  ds->Edit();
  ds->Post();
  EXPECT_EQ(shown.texts, std::vector<std::string>{SPersonStateSetToDead});
}

TEST(RecordRules, DisabledFieldsStayDisabledAfterEveryPreparation) {
  Owned<TTableArrayDataSet> ds = Records("PERSON", 2);
  DisableFields(ds.get(), {"ДатаСмерт", "НетТакого"});
  DisableFields(ds.get(), {});
  TDataSetRecordController* controller = GetRecordController(ds.get());
  EXPECT_FALSE(controller->IsFieldEnabled(ds->FieldByName("ДатаСмерт")));
  controller->SendPrepareRecord();
  EXPECT_FALSE(controller->IsFieldEnabled(ds->FieldByName("ДатаСмерт")));
  EXPECT_TRUE(controller->IsFieldEnabled(ds->FieldByName("ТекущПреб.")));
}

}  // namespace
