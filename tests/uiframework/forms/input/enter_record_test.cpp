// The parameter dialog of a request: when it shows at all, how it grows
// with its fields, and the presets of its record.
#include "uiframework/forms/input/enter_record.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <string>

#include "core/dates/sdate.h"
#include "dblayer/records/mem_record.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/mdb_datasets.h"
#include "uiframework/forms/input/input_defaults.h"

namespace {

// Marks a field the user may fill in. A record in which no field has this bit needs no dialog.
constexpr int32_t kEditable = 0x2;
// Combined with the editable bit in the field's specifics, giving 0x22; it affects only the field
// that has it.
constexpr int32_t kPresetNow = 0x20;

// A parameter record of `count` text fields, each with `bits`.
Owned<tMemRecord> Params(int count, int32_t bits) {
  auto record = MakeOwned<tMemRecord>(static_cast<int16_t>(count), "Параметры", "PARAMS");
  // Fields are numbered from 1, and SetSpecific takes the same number.
  for (int i = 1; i <= count; ++i) {
    record->AddField(indASCII, 20, "P" + std::to_string(i), "P" + std::to_string(i), "");
    record->SetSpecific(static_cast<int16_t>(i), bits);
  }
  // Comes after the last AddField, when the layout of the record is complete.
  record->AllocateRecord();
  return record;
}

class EnterRecord : public WidgetsTest {
 protected:
  void SetUp() override {
    // A fixed area makes the height limit 600 * 3 / 4 = 450 on any screen. The screen is given a
    // pointer to the fixture's member, so TearDown must reset it before the fixture is destroyed.
    Screen()->SetWorkAreaRect(&area_);
    InstallInputDefaults(true);
  }
  void TearDown() override {
    InstallInputDefaults(false);
    Screen()->SetWorkAreaRect(nullptr);
  }
  TRect area_{0, 0, 1024, 600};
  TempDir dir_;
};

TEST_F(EnterRecord, ARecordWithoutEditableFieldsIsConfirmedWithoutADialog) {
  Owned<tMemRecord> record = Params(3, 0);
  bool shown = false;
  // The timer fires only once events are processed. If a dialog did open, its modal loop would run
  // this and cancel it, so the test fails instead of hanging.
  QTimer::singleShot(0, [&] {
    if (TCustomForm* form = Screen()->FocusedForm();
        form != nullptr && Screen()->ModalLevel() > 0) {
      shown = true;
      form->SetModalResult(mrCancel);
    }
  });
  EXPECT_TRUE(EnterUserParamWithContext(nullptr, record.get(), {}));
  // With no dialog the timer is still pending; it is run here, while the variables it refers to
  // are alive.
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown);
}

TEST_F(EnterRecord, TwentyFieldsGrowTheDialogToThreeQuartersOfTheWorkAreaAndScroll) {
  Owned<tMemRecord> few = Params(2, kEditable);
  Owned<tMemRecord> many = Params(20, kEditable);
  // The records are declared before the handlers that use them and so outlive them.
  Owned<TEnterParamRecordHandler> small(new TEnterParamRecordHandler(nullptr, "Мало", few.get()));
  Owned<TEnterParamRecordHandler> big(new TEnterParamRecordHandler(nullptr, "Много", many.get()));
  EXPECT_LT(small->Form()->Height(), 600 * 3 / 4);
  EXPECT_LE(big->Form()->Height(), 600 * 3 / 4);
  // The tall dialog has to end between 448 and 450: it fills the limit, give or take the rounding
  // of row heights.
  EXPECT_GE(big->Form()->Height(), 600 * 3 / 4 - 2);
  EXPECT_EQ(big->WorkSpace()->Width(), small->WorkSpace()->Width() + 16) << "room for the bar";

  bool scrolls = false;
  // Runs inside the modal loop of ShowForm, which would not return without the result set here.
  // Pending events are processed first, so that the scroll bar is read after the layout has
  // settled.
  QTimer::singleShot(0, [&] {
    QCoreApplication::processEvents();
    scrolls = big->WorkSpace()->HasVertScroll();
    big->Form()->Widget()->grab().toImage().save(QString::fromStdString(dir_ / "params.png"));
    big->Form()->SetModalResult(mrOk);
  });
  EXPECT_TRUE(big->ShowForm());
  EXPECT_TRUE(scrolls);
}

TEST_F(EnterRecord, AnEmptyDateWithThePresetBitShowsToday) {
  auto record = MakeOwned<tMemRecord>(2, "Параметры", "PARAMS");
  record->AddField(indDate, 0, "С", "С", "");
  record->AddField(indDate, 0, "По", "По", "");
  record->AllocateRecord();
  record->SetSpecific(1, kEditable | kPresetNow);
  record->SetSpecific(2, kEditable);
  Owned<TEnterParamRecordHandler> handler(
      new TEnterParamRecordHandler(nullptr, "Период", record.get()));
  // The dialog is never shown: the preset is already in the dataset once the handler is
  // constructed. The second date lacks the bit and stays null.
  EXPECT_EQ(DateTimeToSDate(handler->DataSet()->FieldByName("С")->AsDateTime()), Today());
  EXPECT_TRUE(handler->DataSet()->FieldByName("По")->IsNull());
}

}  // namespace
