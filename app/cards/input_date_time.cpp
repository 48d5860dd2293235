#include "app/cards/input_date_time.h"

#include <QMessageBox>
#include <QWidget>

#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/russian_texts.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/simple_dialog.h"

namespace {

bool AskByQuestionBox(const std::string& Text) {
  QMessageBox box(QMessageBox::Question, ToQString(Application()->Title()), ToQString(Text),
                  QMessageBox::Ok | QMessageBox::Cancel);
  box.setDefaultButton(QMessageBox::Cancel);
  SetOwnButtonTexts(box);
  return box.exec() == QMessageBox::Ok;
}

Variant ValueOf(TField* Field) { return Field->IsNull() ? Null() : Field->AsVariant(); }

void Assign(TField* Field, const Variant& Value) {
  if (Value.IsNull() || Value.IsEmpty()) {
    Field->Clear();
  } else {
    Field->SetAsVariant(Value);
  }
}

std::string ControlText(TWinControl* Control) {
  if (auto* edit = As<TCustomEdit>(Control)) return edit->Text();
  return Control->Caption();
}

// What the time edit reads for a midnight the user typed on purpose.
std::string MidnightText(TField* Time) {
  auto* field = As<TDateTimeField>(Time);
  const bool longFormat = field != nullptr && field->DisplayFormat().find('s') != std::string::npos;
  return longFormat ? "00:00:00" : "00:00";
}

}  // namespace

TEmptyTimeQuestion AskLeaveTimeEmpty = &AskByQuestionBox;

bool InputDateTime(const std::string& Prompt, Variant& Date, Variant& Time,
                   const TDateTimeCheck& Check) {
  auto* frame = As<TWinControl>(LoadComponent(nullptr, kInputDateTimeFrame));
  Owned<TCustomForm> dialog(BuildSimpleDialogWithFrame(frame, Prompt));
  auto* dateFrame = FindComponentOfClass<TDBEditFrame>(dialog.get(), kInputDateFrameName);
  auto* timeFrame = FindComponentOfClass<TDBEditFrame>(dialog.get(), kInputTimeFrameName);
  TDataSet* ds = dateFrame->get_DataSet();
  ds->Insert();
  Assign(dateFrame->Field(), Date);
  Assign(timeFrame->Field(), Time);
  // The edit to come back to: focused before the dialog shows again (Qt
  // gives a hidden widget its focus once its window is shown).
  TWinControl* back = nullptr;
  for (;;) {
    if (back != nullptr) back->Widget()->setFocus(Qt::OtherFocusReason);
    if (dialog->ShowModal() != mrOk) return false;
    const std::string timeText = ControlText(timeFrame->GetControl());
    if (ds->State() == dsInsert || ds->State() == dsEdit) ds->Post();
    Date = ValueOf(dateFrame->Field());
    Time = ValueOf(timeFrame->Field());
    ds->Edit();
    if (Time.IsNull() && !Date.IsNull() && timeText != MidnightText(timeFrame->Field())) {
      if (!AskLeaveTimeEmpty(Format(_SEmptyTimeQuestion, timeText.c_str()))) {
        back = timeFrame->GetControl();
        continue;
      }
    }
    if (!Check) return true;
    switch (Check(Date, Time)) {
      case dtcDate:
        back = dateFrame->GetControl();
        break;
      case dtcTime:
        back = timeFrame->GetControl();
        break;
      default:
        return true;
    }
  }
}
