/*
 * Chooses the control of an ordinary field from its data type and schema type, then measures it
 * and follows the read-only state. Only DoCreateControl decides by the field; the later methods
 * look at the class of the control that was made, so a new kind of control needs a branch in each
 * of them.
 */
#include "uiframework/forms/input/common_controller.h"

#include "descriptions/db_const.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/widgets/dbedits.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/forms/controls/mdb_edit.h"
#include "uiframework/forms/controls/mdb_radio_group.h"
#include "uiframework/forms/input/field_width.h"
#include "uiframework/forms/input/input_date.h"

namespace {
constexpr int32_t kMemoWidth = 744;
constexpr int32_t kMemoHeight = 320;
}  // namespace

bool IsMemoField(TField* Field) {
  if (Field == nullptr || Field->DataType() != ftString) return false;
  ComPtr<IFieldSpec> spec;
  // The order matters: spec is read only after the extraction succeeded, so a string field without
  // a schema description is simply no memo.
  return TryExtractFieldSpec(Field, spec) && spec->GetDataTypeSpec()->GetTypeId() == indMemo;
}

int32_t TCommonController::GetDefaultControlWidth() {
  TField* field = Frame()->Field();
  if (field != nullptr) {
    if (auto* date = dynamic_cast<TDBInputDate*>(Control()))
      return MeasureFieldWidth(field, date) + date->ButtonWidth();
    if (dynamic_cast<TMDBEdit*>(Control()) != nullptr) return MeasureFieldWidth(field, Control());
  }
  return TInputController::GetDefaultControlWidth();
}

// Asks the control, not the field, so the answer is false until a memo exists.
bool TCommonController::IsMemo() const { return dynamic_cast<TDBMemo*>(Control()) != nullptr; }

void TCommonController::ReadOnlyStateChanged(bool ReadOnly) {
  TInputController::ReadOnlyStateChanged(ReadOnly);
  if (auto* date = dynamic_cast<TDBInputDate*>(Control())) date->SetButtonEnabled(!ReadOnly);
  if (auto* pair = dynamic_cast<TMDBRadioGroup*>(Control())) pair->SetEnabled(!ReadOnly);
}

TWinControl* TCommonController::DoCreateControl() {
  // The controller owns its control: no owner component frees it twice.
  TField* field = Frame()->Field();
  // A bound field is expected here, as the tests below read its data type directly. The memo test
  // comes first because a memo is an ftString field too and would otherwise get the one-line edit.
  if (IsMemoField(field)) {
    auto* memo = new TDBMemo(nullptr);
    memo->SetBounds(0, 0, kMemoWidth, kMemoHeight);
    return memo;
  }
  if (field->DataType() == ftDate) {
    auto* date = new TDBInputDate(nullptr);
    date->FitFormatTo(field->DisplayWidth());
    return date;
  }
  auto* edit = new TMDBEdit(nullptr);
  edit->AdjustHeight();  // one line of its font
  if (field->DataType() == ftTime)
    InstallEventHandler(edit, kEvControlKeyPress,
                        TComEventHandler::Bind<&TCommonController::hnd_TimeKeyPress>(this));
  return edit;
}

void TCommonController::hnd_TimeKeyPress(TComEvent& event) {
  auto* data = static_cast<TEvent_Control_KeyPress*>(event.Data);
  // A zero key drops the character. The event is passed on afterwards, so later handlers see the
  // key already cleared; '\r' goes through unchanged.
  if (data->Key == '\n') data->Key = 0;
  PassEvent(event);
}

KALO_WIDGET_CLASS(TCommonController);
