// A validator's rejection of the field just left shows as a hint window at
// the control, only where the user can see the control.
#include "uiframework/forms/hint_messages.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/guests_dataset.h"
#include "uiframework/forms/shell/hint_window.h"
#include "uiframework/input/field_validator.h"
#include "uiframework/input/record_control.h"
#include "uiframework/shell/hint_message.h"

namespace {

class HintMessagesTest : public WidgetsTest {
 protected:
  void SetUp() override {
    StartHintMessages();
    InstallDefaultFieldValidators(true);
    edit->SetParent(&form);
    form.Show();
    QApplication::setActiveWindow(form.Widget());
  }
  void TearDown() override {
    InstallDefaultFieldValidators(false);
    StopHintMessages();
  }
  TForm form;
  TEdit* edit = new TEdit(&form);
  Owned<TArrayDataSet> ds = GuestsDataSet();
};

TEST_F(HintMessagesTest, ARejectionOnLeavingAFieldIsAHintAtItsControl) {
  TField* room = ds->FieldByName("Room");
  room->SetDisplayLabel("Номер");
  SetFieldRequiredByAlg(room, true, "Card");
  TDataSetRecordController* controller = GetRecordController(ds.get());
  controller->ValidateField(room, true, edit);
  THintMessageHandler* hint = THintMessageHandler::Find(edit);
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->HintForm()->HintMessage(), "Поле 'Номер' обязательно для заполнения");

  HideHintMessages(&form);
  EXPECT_EQ(THintMessageHandler::Find(edit), nullptr);
  edit->SetVisible(false);  // nobody would see where it points
  controller->ValidateField(room, true, edit);
  EXPECT_EQ(THintMessageHandler::Find(edit), nullptr);
}

}  // namespace
