#include "uiframework/input/record_control.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "tests/support/guests_dataset.h"
#include "uiframework/datasets/force_post.h"
#include "uiframework/input/fields_changed.h"
#include "uiframework/input/tarq_utils.h"

namespace {

void CountValidation(void* count, TComEvent&) { ++*static_cast<int*>(count); }

TEST(RecordController, OnePerDatasetWithCountedValidation) {
  Owned<TArrayDataSet> ds = GuestsDataSet();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  EXPECT_EQ(GetRecordController(ds.get()), controller);
  int validations = 0;
  InstallEventHandler(controller, kEvValidateRecord, ProcToEventHandler(&validations, &CountValidation));
  controller->DisableValidation();
  controller->DisableValidation();
  controller->ValidateRecord();
  controller->EnableValidation();
  controller->ValidateRecord();
  EXPECT_EQ(validations, 0);
  controller->EnableValidation();
  ds->Edit();
  ds->Post();  // validates before the post
  EXPECT_EQ(validations, 1);
  controller->SetRecordReadOnly(true);
  EXPECT_FALSE(controller->CanChangeRecord());
  EXPECT_EQ(ExtractDataSet(ds.get()), ds.get());
}

TEST(RecordController, PresetsOneAFieldFirmOnesFirst) {
  Owned<TArrayDataSet> ds = GuestsDataSet();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  controller->AddPreset({"Room", Variant("101"), fpkDefault});
  controller->AddPreset({"Name", Variant("Вера"), fpkConstrained});
  controller->AddPreset({"Room", Variant("102"), fpkNonFixed});  // replaces the first
  TFieldPresets presets = controller->GetPresets(true);
  ASSERT_EQ(presets.size(), 2u);
  EXPECT_EQ(presets[0].FieldName, "Name");
  EXPECT_EQ(presets[1].Kind, fpkNonFixed);
  ds->Append();  // a new record takes every preset
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Вера");
  EXPECT_EQ(ds->FieldByName("Room")->AsString(), "102");
  ds->FieldByName("Name")->SetAsString("Глеб");
  controller->ApplyPresets(PresetKindBit(fpkConstrained));
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Вера");
}

TEST(RecordController, PrepostPostsAnInsertedRecordAndKeepsEditing) {
  Owned<TArrayDataSet> ds = GuestsDataSet();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  controller->PrepostData(false);  // browse: nothing
  EXPECT_EQ(controller->PrepostState(), prepost_None);
  ds->FieldByName("Room")->SetRequired(true);
  ds->Append();
  ds->FieldByName("ID")->SetAsInteger(2);
  controller->PrepostData(false);
  EXPECT_EQ(controller->PrepostState(), prepost_Preposted);
  EXPECT_EQ(ds->State(), dsEdit);
  EXPECT_TRUE(ds->Modified());
  EXPECT_EQ(ds->RecordCount(), 2);
  ds->FieldByName("Room")->SetAsString("101");  // the final post checks it
  ds->Post();
  EXPECT_EQ(controller->PrepostState(), prepost_None);
}

void RefuseNameEdits(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_DBFieldEnableRules*>(event.Data);
  if (data->Field->FieldName() == "Name") data->Edit = false;
}

TEST(FieldsChanged, CountsOnlyFieldsTheRulesLetChange) {
  Owned<TArrayDataSet> ds = GuestsDataSet();
  ds->Edit();
  ds->FieldByName("Name")->SetAsString("Вера");
  EXPECT_TRUE(FieldsChanged(ds.get(), {}));
  EXPECT_TRUE(FieldsChanged(ds.get(), {"NAME"}));
  EXPECT_FALSE(FieldsChanged(ds.get(), {"Room"}));
  TComEventHandler refuse = ProcToEventHandler(nullptr, &RefuseNameEdits);
  InstallAppEventHandler(kEvDBFieldEnableRules, refuse);
  EXPECT_FALSE(FieldsChanged(ds.get(), {}));
  RemoveAppEventHandler(kEvDBFieldEnableRules, refuse);
}

}  // namespace
