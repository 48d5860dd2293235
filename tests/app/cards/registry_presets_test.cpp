// The presets of a new foreign guest's registration: the hotel's address by
// the number of actual addresses, and a copy that starts without the
// listed fields and with the configured host side and organisation.
#include "app/cards/registry_presets.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/bus/bus.h"
#include "guestdomain/export/export_types.h"
#include "tests/app/records/lock_tables.h"
#include "tests/support/engine_connection.h"
#include "tests/support/table_rows.h"
#include "uiframework/datasets/fconfig.h"

namespace {

using testsupport::AddRow;

// The two configuration fields the copy reads.
void DefineConfig(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_ConfigDefine*>(Event.Data);
  data->Record->AddField(indLongInt, 11, "Приним.стор", "Приним.стор", "");
  data->Record->AddField(indLongInt, 11, "Организация", "Организация", "");
}

class RegistryPresets : public ::testing::Test {
 protected:
  void SetUp() override { data_.reset(db_.Connection()->OpenDataSet("REGISTRY", true)); }
  int32_t Address() {
    data_->Append();
    PresetRegistrationAddress(data_.get());
    TField* field = data_->FieldByName("АдрРегистр");
    const int32_t value = field->IsNull() ? 0 : field->AsInteger();
    data_->Cancel();
    return value;
  }

  EngineConnection db_{DescribeLockTables};
  Owned<TDataSet> data_;
};

TEST_F(RegistryPresets, TheAddressIsTheOnlyActualOneOfTheHotel) {
  AddRow(db_.Connection(), "ADDR_REG", {{"КодАдрРег", 1}, {"КодАдреса", 71}, {"КодАктуал", 2}});
  EXPECT_EQ(Address(), 0);
  AddRow(db_.Connection(), "ADDR_REG", {{"КодАдрРег", 2}, {"КодАдреса", 72}, {"КодАктуал", 1}});
  EXPECT_EQ(Address(), 72);
  AddRow(db_.Connection(), "ADDR_REG", {{"КодАдрРег", 3}, {"КодАдреса", 73}, {"КодАктуал", 1}});
  EXPECT_EQ(Address(), 0);
}

TEST_F(RegistryPresets, ACopyStartsWithoutTheListedFieldsAndWithTheConfiguredParties) {
  SetupAppEventHandler(kEvConfigDefine, ProcToEventHandler(&DefineConfig), true);
  InitConfigure();
  int32_t host = 31, company = 0;
  SetDefaults("Приним.стор", &host);
  SetDefaults("Организация", &company);

  data_->Append();
  std::vector<std::string> cleared = RegistryDuplicateClearedFields;
  cleared.insert(cleared.end(), RegistryDocResidenceFieldNames.begin(),
                 RegistryDocResidenceFieldNames.end());
  EXPECT_EQ(cleared.size(), 23u + 15u);
  // Every field holds a value first.
  for (int i = 0; i < data_->FieldCount(); ++i) {
    TField* f = data_->Fields()->Fields(i);
    if (f->DataType() == ftString) {
      f->SetAsString("1");
    } else if (f->DataType() == ftDate || f->DataType() == ftTime) {
      f->SetAsDateTime(45000.25);
    } else {
      f->SetAsInteger(1);
    }
  }
  PresetDuplicatedRegistration(data_.get());
  for (int i = 0; i < data_->FieldCount(); ++i) {
    TField* f = data_->Fields()->Fields(i);
    const bool listed = std::find(cleared.begin(), cleared.end(), f->FieldName()) != cleared.end();
    if (f->FieldName() == "КодПрСтор") {
      EXPECT_EQ(f->AsInteger(), 31);
    } else {
      // An organisation the configuration does not name stays cleared.
      EXPECT_EQ(f->IsNull(), listed) << f->FieldName();
    }
  }
  data_->Cancel();
  DoneConfigure();
  SetupAppEventHandler(kEvConfigDefine, ProcToEventHandler(&DefineConfig), false);
}

}  // namespace
