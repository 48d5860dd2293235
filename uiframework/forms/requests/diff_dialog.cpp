#include "uiframework/forms/requests/diff_dialog.h"

#include <cstdio>

#include "core/sys/message_box.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/record_req.h"
#include "dblayer/requests/user_req.h"
#include "descriptions/components/component_utils.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/input/edit_validators.h"
#include "uiframework/forms/requests/value_kind.h"

namespace {

constexpr const char* kRowNames[4] = {"Year", "Month", "Day", "Time"};
constexpr int kTimeRow = 3;
constexpr char kBadTime[] = "Неверное время \"%s\": ожидается час:мин:сек.";

std::string TimeText(int32_t Seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", Seconds / 3600, Seconds / 60 % 60, Seconds % 60);
  return text;
}

// "hh:mm:ss" (hours, minutes or seconds may be left out from the left);
// false for any other text.
bool ParseTime(const std::string& Text, int32_t& Seconds) {
  Seconds = 0;
  std::string rest = TrimmedText(Text);
  if (rest.empty()) return true;
  int64_t total = 0;
  for (int parts = 1;; ++parts) {
    const size_t colon = rest.find(':');
    int64_t value = 0;
    if (parts > 3 || !TryStrToInt64(rest.substr(0, colon), value) || value < 0) return false;
    total = total * 60 + value;
    if (total > 2147483647) return false;
    if (colon == std::string::npos) break;
    rest = rest.substr(colon + 1);
  }
  Seconds = static_cast<int32_t>(total);
  return true;
}

int32_t Whole(const std::string& Text) {
  int64_t value = 0;
  return TryStrToInt64(TrimmedText(Text), value) && value >= 0 && value <= 2147483647
             ? static_cast<int32_t>(value)
             : 0;
}

}  // namespace

tDiffDialogHandler::tDiffDialogHandler(tRecordRequestHnd& H, const std::string& Caption,
                                       uint16_t Flags)
    : h_(H), form_(new TForm) {
  static const TObjectXMLClasses classes{"TForm", "TLabel", "TEdit", "TComboBox", "TButton"};
  LoadAllowedComponentFromResource(form_, FormsModule(), kDiffDialogLayout, classes);
  form_->SetCaption(Caption);
  const int32_t values[4] = {H.vYears, H.vMonths, H.vDays, H.vTime};
  for (int i = 0; i < 4; ++i) {
    const std::string name = kRowNames[i];
    tRow& row = rows_[i];
    row.Kind = FindComponentOfClass<TComboBox>(form_, "cb" + name);
    row.Edit = FindComponentOfClass<TEdit>(form_, "ed" + name);
    row.Param = FindComponentOfClass<TComboBox>(form_, "cb" + name + "Param");
    row.Global = FindComponentOfClass<TComboBox>(form_, "cb" + name + "GParam");
    if (i == kTimeRow)
      row.Edit->SetText(TimeText(values[i]));
    else {
      InstallIntegerValidator(row.Edit, 0, 2147483647, FindComponentOfClass<TLabel>(form_, "lb" + name)->Caption());
      row.Edit->SetText(std::to_string(values[i]));
    }
    row.Source = new tSelectValueTypeHandler(form_);
    row.Source->Root = H.Req;
    row.Source->KindBox = row.Kind;
    row.Source->ValueControl = row.Edit;
    row.Source->ParamBox = row.Param;
    row.Source->GlobalBox = row.Global;
    row.Source->Type = i == kTimeRow ? indTime : indLongInt;
    row.Source->TypedCode = tRecordRequestHnd::ptConst;
    row.Source->ParamCode = tRecordRequestHnd::ptParamRec;
    row.Source->GlobalCode = tRecordRequestHnd::ptGlobal;
    row.Source->SetupControls(H.ParamType[i], H.ParamName[i], Flags);
  }
  if (Rows() < 4) {
    for (TWinControl* c : {static_cast<TWinControl*>(rows_[kTimeRow].Kind),
                           static_cast<TWinControl*>(rows_[kTimeRow].Edit),
                           static_cast<TWinControl*>(rows_[kTimeRow].Param),
                           static_cast<TWinControl*>(rows_[kTimeRow].Global)})
      c->SetVisible(false);
    FindComponentOfClass<TLabel>(form_, "lbTime")->SetVisible(false);
    // The buttons take the hidden row's place.
    const int32_t rowHeight = rows_[kTimeRow].Kind->Top() - rows_[kTimeRow - 1].Kind->Top();
    for (const char* name : {"OkButton", "CancelButton"}) {
      auto* button = FindComponentOfClass<TButton>(form_, name);
      button->SetTop(button->Top() - rowHeight);
    }
    form_->SetClientHeight(form_->ClientHeight() - rowHeight);
  }
}

tDiffDialogHandler::~tDiffDialogHandler() { FreeObject(form_); }  // frees the row handlers

int tDiffDialogHandler::Rows() const { return h_.CompareType == tcDateTime ? 4 : 3; }

bool tDiffDialogHandler::HasValue() const {
  for (int i = 0; i < Rows(); ++i) {
    if (rows_[i].Source->CurrentCode() != tRecordRequestHnd::ptConst) return true;
    int32_t seconds = 0;
    if (i == kTimeRow ? ParseTime(rows_[i].Edit->Text(), seconds) && seconds != 0
                      : Whole(rows_[i].Edit->Text()) != 0)
      return true;
  }
  return false;
}

bool tDiffDialogHandler::ShowForm() {
  while (form_->ShowModal() == mrOk) {
    int32_t seconds = 0;
    if (Rows() == 4 && rows_[kTimeRow].Source->CurrentCode() == tRecordRequestHnd::ptConst &&
        !ParseTime(rows_[kTimeRow].Edit->Text(), seconds)) {
      MessageBox(os::AnsiToOem(Format(kBadTime, rows_[kTimeRow].Edit->Text().c_str())),
                 kMbKindError | kMbOk);
      continue;
    }
    if (!HasValue()) {
      MessageBox(os::AnsiToOem(_SDiffNeedsValue), kMbKindError | kMbOk);
      continue;
    }
    Store();
    return true;
  }
  return false;
}

void tDiffDialogHandler::Store() {
  int32_t* values[4] = {&h_.vYears, &h_.vMonths, &h_.vDays, &h_.vTime};
  for (int i = 0; i < Rows(); ++i) {
    const int code = rows_[i].Source->CurrentCode();
    h_.ParamType[i] = static_cast<uint8_t>(code < 0 ? tRecordRequestHnd::ptConst : code);
    h_.ParamName[i].clear();
    if (h_.ParamType[i] == tRecordRequestHnd::ptParamRec) h_.ParamName[i] = rows_[i].Param->Text();
    if (h_.ParamType[i] == tRecordRequestHnd::ptGlobal) h_.ParamName[i] = rows_[i].Global->Text();
    if (i == kTimeRow)
      ParseTime(rows_[i].Edit->Text(), *values[i]);
    else
      *values[i] = Whole(rows_[i].Edit->Text());
  }
}
