// A validator's rejection of the field just left shows as a balloon at the
// control, only where the user can see the control.
#include "uiframework/forms/hint_messages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QToolTip>

#include "platform/widgets/forms.h"
#include "platform/widgets/hint_balloon.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/guests_dataset.h"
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

TEST_F(HintMessagesTest, ARejectionOnLeavingAFieldIsABalloonAtItsControl) {
  TField* room = ds->FieldByName("Room");
  room->SetDisplayLabel("Номер");
  SetFieldRequiredByAlg(room, true, "Card");
  TDataSetRecordController* controller = GetRecordController(ds.get());
  controller->ValidateField(room, true, edit);
  EXPECT_EQ(ShownHintBalloon(), "Поле 'Номер' обязательно для заполнения");

  // A hint without a control shows at the pointer.
  ShowHintMessage("Спецификация объекта не проверена", false);
  EXPECT_EQ(ShownHintBalloon(), "Спецификация объекта не проверена");
  edit->SetVisible(false);  // nobody would see where it points
  controller->ValidateField(room, true, edit);
  EXPECT_EQ(ShownHintBalloon(), "Спецификация объекта не проверена");
  QToolTip::hideText();
}

}  // namespace
