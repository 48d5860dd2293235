// The parameter dialog of the CSV import, driven through its dialog: the
// presets (destination below the start folder, the only actual registration
// address), the question about a missing address that keeps the dialog
// open, and the values it gives the run. The dialog is drawn for a look.
#include "app/exchange/predreg_csv_dialog.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>

#include "core/sys/identity.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "tests/app/exchange/predreg_import_fixture.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/picture_ink.h"
#include "tests/support/shown_messages.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/choice/db_object_choice_controller.h"
#include "uiframework/forms/input/edit_frame.h"

namespace {

// Runs the dialog over the guest card's database with two globals replaced: the start folder
// becomes a temporary one, and the question about a missing address is answered from answer_ and
// noted in questions_. Both globals are put back in TearDown.
class PredRegCSVDialog : public GuestCardTest {
 protected:
  PredRegCSVDialog() : GuestCardTest(predregtest::DescribeTables) {}
  void SetUp() override {
    GuestCardTest::SetUp();
    savedStart_ = StartDirectory;
    StartDirectory = start_.path();
    savedConfirm_ = ConfirmImportWithoutAddress;
    // The hook is held as a plain function pointer, so the lambda can capture nothing; that is why
    // questions_ and answer_ are static.
    ConfirmImportWithoutAddress = [](const std::string& Text) {
      questions_.push_back(Text);
      return answer_;
    };
    // A static list survives from test to test, so it is emptied before each.
    questions_.clear();
    // Each test starts with one address whose КодАктуал is 2, which does not count as actual and
    // must be neither preset nor offered.
    Add("ADDR_REG", {{"КодАдрРег", 4}, {"КодАдреса", 40}, {"КодАктуал", 2}});
  }
  void TearDown() override {
    // A message box that a test did not expect fails that test here.
    EXPECT_TRUE(ShownMessages::texts.empty()) << ::testing::PrintToString(ShownMessages::texts);
    ConfirmImportWithoutAddress = savedConfirm_;
    StartDirectory = savedStart_;
    GuestCardTest::TearDown();
  }
  static TDataSet* DataOf(TCustomForm* Dialog) {
    // The parameters are edited in the dataset of the frame inside the dialog; the pointer is
    // borrowed and ends with the dialog.
    return As<TImportPredRegCSVDialog>(Dialog->FindComponent("Frame_ImportPredRegCSV"))->Data();
  }

  ShownMessages shown_;
  static inline std::vector<std::string> questions_;
  static inline bool answer_ = false;
  TempDir start_;
  std::string savedStart_;
  TConfirmWithoutAddress savedConfirm_ = nullptr;
  // 10:05 on 15 March 2026, written as a fraction of a day: (10 + 5/60) / 24. The destination
  // folder takes its name from it, "20260315_100500".
  const TDateTime start_time_ = testsupport::Day(2026, 3, 15) + (10.0 + 5.0 / 60) / 24;
};

TEST_F(PredRegCSVDialog, PresetsTheOnlyActualAddressAndGivesTheParameters) {
  // Joins the ended address 4 of SetUp, so exactly one actual address exists and 5 is preset.
  Add("ADDR_REG", {{"КодАдрРег", 5}, {"КодАдреса", 50}, {"КодАктуал", 1}});
  std::filesystem::create_directories(start_ / "in");
  TPredRegCSVImportParams params;
  // The script must be in place before the dialog is executed, because
  // ExecuteImportPredRegCSVDialog returns only after the dialog has closed.
  ModalScript script({[&](TCustomForm* Dialog) {
    EXPECT_EQ(Dialog->Caption(), "Импорт регистраций в формате CSV");
    TDataSet* data = DataOf(Dialog);
    EXPECT_EQ(data->FieldByName("КодАдрРег")->AsInteger(), 5);
    EXPECT_EQ(data->FieldByName("Приёмник")->AsString(), start_ / "SAVE/20260315_100500/");
    EXPECT_EQ(data->FieldByName("Доступно")->AsInteger(), 0);
    data->FieldByName("Источник")->SetAsString(start_ / "in");
    const QImage image = Draw(As<TForm>(Dialog), "import_predreg_csv_dialog.png");
    EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height() / 2)));
    Dialog->SetModalResult(mrOk);
  }});
  ASSERT_TRUE(ExecuteImportPredRegCSVDialog(Connection(), start_time_, params));
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_TRUE(questions_.empty());
  // The folder was entered without a closing slash; the parameters give it with one, so that a
  // file name can be appended directly.
  EXPECT_EQ(params.Source, start_ / "in/");
  EXPECT_EQ(params.Destination, start_ / "SAVE/20260315_100500/");
  EXPECT_EQ(params.AddrReg.ToInt64(), 5);
}

TEST_F(PredRegCSVDialog, AMissingAddressIsAskedAboutAndCancelKeepsTheDialog) {
  TPredRegCSVImportParams params;
  bool keptOpen = false;
  ModalScript script({[&](TCustomForm* Dialog) {
    TDataSet* data = DataOf(Dialog);
    EXPECT_TRUE(data->FieldByName("КодАдрРег")->IsNull()) << "no actual address to preset";
    data->FieldByName("Источник")->SetAsString(start_.path());
    // The first OK is answered with no, which must refuse the close.
    answer_ = false;
    Dialog->SetModalResult(mrOk);
    // Once the refused close has run: still open, then confirmed.
    QTimer::singleShot(0, [&, Dialog, data] {
      QTimer::singleShot(0, [&, Dialog, data] {
        // The dataset must still be in insert state: the refused OK has not posted the record, so
        // it can be edited further.
        keptOpen = Dialog->Visible() && questions_.size() == 1 && data->State() == dsInsert;
        answer_ = true;
        Dialog->SetModalResult(mrOk);
      });
    });
  }});
  ASSERT_TRUE(ExecuteImportPredRegCSVDialog(Connection(), start_time_, params));
  EXPECT_TRUE(keptOpen);
  // One question for each OK: the first was refused, the second confirmed.
  ASSERT_EQ(questions_.size(), 2u);
  EXPECT_EQ(questions_[0], _SNoRegistrationAddressQuestion);
  EXPECT_TRUE(params.AddrReg.IsEmpty() || params.AddrReg.IsNull());
  EXPECT_EQ(params.Source, start_.path() + "/");
}

// The address is chosen among the actual ones; an ended one is not
// offered, and with two neither is preset.
TEST_F(PredRegCSVDialog, TheAddressIsChosenAmongTheActualOnes) {
  Add("ADDR_REG", {{"КодАдрРег", 5}, {"КодАдреса", 50}, {"КодАктуал", 1}});
  Add("ADDR_REG", {{"КодАдрРег", 6}, {"КодАдреса", 60}, {"КодАктуал", 1}});
  std::filesystem::create_directories(start_ / "in");
  TPredRegCSVImportParams params;
  std::vector<int32_t> offered;
  ModalScript script({[&](TCustomForm* Dialog) {
    TDataSet* data = DataOf(Dialog);
    EXPECT_TRUE(data->FieldByName("КодАдрРег")->IsNull());
    auto* frame = FindComponentOfClass<TDBEditFrame>(Dialog, "DBEditFrame_AddrReg");
    auto* controller =
        frame != nullptr ? As<TDBObjectChoiceController>(frame->Controller()) : nullptr;
    EXPECT_NE(controller, nullptr) << "the address is a plain key edit";
    if (controller != nullptr && controller->Request() != nullptr) {
      // Runs the request the choice list itself would use, which shows what the user is offered: 5
      // and 6, but not the ended 4.
      Owned<TDataSet> rows(SelectByRequest(Connection(), "ADDR_REG", controller->Request()));
      for (rows->First(); !rows->Eof(); rows->Next())
        offered.push_back(rows->FieldByName("КодАдрРег")->AsInteger());
    }
    data->FieldByName("Источник")->SetAsString(start_ / "in");
    // Takes the second address, so the result cannot come from a preset of the first.
    data->FieldByName("КодАдрРег")->SetAsInteger(6);
    Draw(As<TForm>(Dialog), "import_predreg_csv_dialog_choice.png");
    Dialog->SetModalResult(mrOk);
  }});
  ASSERT_TRUE(ExecuteImportPredRegCSVDialog(Connection(), start_time_, params));
  EXPECT_EQ(offered, (std::vector<int32_t>{5, 6}));
  EXPECT_TRUE(questions_.empty());
  EXPECT_EQ(params.AddrReg.ToInt64(), 6);
}

TEST_F(PredRegCSVDialog, CancelGivesNothing) {
  TPredRegCSVImportParams params;
  ModalScript script({[](TCustomForm* Dialog) { Dialog->SetModalResult(mrCancel); }});
  EXPECT_FALSE(ExecuteImportPredRegCSVDialog(Connection(), start_time_, params));
  // No address is preset here either, yet cancelling asks nothing: the question belongs to OK.
  EXPECT_TRUE(questions_.empty());
}

}  // namespace
