// Today as the preset of a new record's required date fields, over a data
// layer table: only date fields the user inputs and must fill get it, a
// handler may refuse it, and the user may change it.
#include "uiframework/input/date_preset.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_table_dataset.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/input/record_control.h"

namespace {

// STAYS: ID (main), ARRIVAL (date, input, required), LEAVE (date, input),
// BOOKED (date, required, not input), ROOMNO (long, input, required).
TSchemaDef* StaySchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  const auto field = dbtest::FieldAdder(d);
  TSubSchema* stays = dbtest::AddTable(d, "STAYS", "", kSubKindEngine);
  dbtest::Use(stays, field("ID", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(stays, field("ARRIVAL", indDate, 10), kSfData | kSfCanInput | kSfNotNull);
  dbtest::Use(stays, field("LEAVE", indDate, 10), kSfData | kSfCanInput);
  dbtest::Use(stays, field("BOOKED", indDate, 10), kSfData | kSfNotNull);
  dbtest::Use(stays, field("ROOMNO", indLongInt, 11), kSfData | kSfCanInput | kSfNotNull);
  stays->PutModeOpen(7);
  return d;
}

void RefuseArrival(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_FieldPresets_NeedPresetDefaultDate*>(Event.Data);
  if (data->FieldName == "ARRIVAL") data->Need = false;
}

class DatePreset : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDateFieldsPreset(true);
    stays_.reset(OpenTable(&connection_, "STAYS"));
    GetRecordController(stays_.get());
  }
  void TearDown() override {
    stays_.reset();
    InstallDateFieldsPreset(false);
  }
  dbtest::EngineDb db_{&StaySchema};
  TDBSelectConnection connection_{db_.db};
  Owned<TDataSet> stays_;
};

TEST_F(DatePreset, ARequiredInputDateStartsTodayAndStaysChangeable) {
  stays_->Append();
  TField* arrival = stays_->FieldByName("ARRIVAL");
  EXPECT_EQ(DateTimeToSDate(arrival->AsDateTime()), Today());
  for (const char* other : {"LEAVE", "BOOKED", "ROOMNO"}) {
    EXPECT_TRUE(stays_->FieldByName(other)->IsNull()) << other;
  }
  arrival->SetAsDateTime(45000);
  EXPECT_EQ(arrival->AsDateTime(), 45000);
  stays_->Cancel();
}

TEST_F(DatePreset, AnApplicationHandlerMaySayNo) {
  InstallAppEventHandler(kEvAppNeedPresetDefaultDate, ProcToEventHandler(&RefuseArrival));
  stays_->Append();
  EXPECT_TRUE(stays_->FieldByName("ARRIVAL")->IsNull());
  stays_->Cancel();
  RemoveAppEventHandler(kEvAppNeedPresetDefaultDate, ProcToEventHandler(&RefuseArrival));
}

}  // namespace
