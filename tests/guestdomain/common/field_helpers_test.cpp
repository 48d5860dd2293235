#include "guestdomain/common/field_helpers.h"

#include <gtest/gtest.h>

#include "platform/classes/fields.h"
#include "tests/support/guests_dataset.h"
#include "uiframework/input/record_control.h"

namespace {

TEST(FieldHelpersTest, EnabledFieldsAreRequiredAndDisabledOnesCleared) {
  Owned<TArrayDataSet> ds = GuestsDataSet({{Variant(1), Variant("Анна"), Variant("101")}});
  TField* room = ds->FieldByName("Room");
  auto card = MakeOwned<TSBaseClass>();
  auto other = MakeOwned<TSBaseClass>();

  SetFieldEnabledRequired(room, card.get(), "VISAFIELD", true, true);
  EXPECT_TRUE(IsFieldEnabled(room));
  EXPECT_TRUE(IsFieldRequired(room));
  EXPECT_EQ(ds->State(), dsBrowse);

  SetFieldEnabledRequired(room, other.get(), "DOCFIELDS", false, false);
  EXPECT_FALSE(IsFieldEnabled(room));
  EXPECT_EQ(room->AsString(), "101") << "not asked to clear";
  SetFieldEnabledRequired(room, card.get(), "VISAFIELD", false, true);
  EXPECT_FALSE(IsFieldRequired(room));
  EXPECT_EQ(ds->State(), dsEdit) << "put into edit to clear";
  EXPECT_TRUE(room->IsNull());
  SetFieldEnabledRequired(room, card.get(), "VISAFIELD", true, true);
  EXPECT_FALSE(IsFieldEnabled(room)) << "the other reason still holds";
  SetFieldEnabledRequired(room, other.get(), "DOCFIELDS", true, true);
  EXPECT_TRUE(IsFieldEnabled(room));
  ds->Cancel();
}

TEST(FieldHelpersTest, ScanCopySkipsStampsAndSetsTheLink) {
  auto source = MakeOwned<TArrayDataSet>();
  source->FieldDefs()->Add("Имя", ftString, 20);
  source->FieldDefs()->Add("КтоВвел", ftString, 10);
  source->FieldDefs()->Add("Только здесь", ftInteger);
  source->FieldDefs()->Add("КодЛица", ftInteger);
  source->AddRow({Variant("скан.jpg"), Variant("admin"), Variant(5), Variant(1)});
  source->Open();
  auto target = MakeOwned<TArrayDataSet>();
  target->FieldDefs()->Add("Имя", ftString, 20);
  target->FieldDefs()->Add("КтоВвел", ftString, 10);
  target->FieldDefs()->Add("КодЛица", ftInteger);
  target->Open();
  target->Append();
  CopyScanDataSetFieldValues(source.get(), target.get(), "КодЛица", Variant(42));
  EXPECT_EQ(target->FieldByName("Имя")->AsString(), "скан.jpg");
  EXPECT_TRUE(target->FieldByName("КтоВвел")->IsNull());
  EXPECT_EQ(target->FieldByName("КодЛица")->AsInteger(), 42);
  target->Cancel();
}

}  // namespace
