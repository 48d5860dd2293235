/*
 * Edits a relative date limit in a modal dialog: a base date, a period modifier and an offset with
 * a direction. Two tSelectValueTypeHandler objects, one for the base and one for the offset, each
 * tie a box of value kinds to a typed value, a query parameter and a global parameter, and show
 * only the control that fits the kind. The constructor of tRelLimitForm fills the controls from
 * prop_, and SetToLimProperty writes them back after OK, so a cancelled dialog leaves prop_ as it
 * was.
 */
#include "uiframework/forms/requests/value_kind.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "core/sys/resources.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/classes/memory_dataset.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/closers/modal_post_on_close.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/edit_validators.h"
#include "uiframework/forms/requests/int_record_designer.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/requests/param_lists.h"

namespace {

constexpr char kValueField[] = "Value";

void AddResStrings(TComboBox* Box, uint32_t First, int Count) {
  for (int i = 0; i < Count; ++i) Box->Items()->Add(FormsString(First + i));
}

void Fill(TComboBox* Box, const std::vector<std::string>& Names, int Index) {
  Box->Items()->Clear();
  for (const std::string& name : Names) Box->Items()->Add(name);
  // A negative index, meaning the current name is not in the list, falls back to the first entry.
  if (!Names.empty()) Box->SetItemIndex(Index >= 0 ? Index : 0);
}

// The whole number of the trimmed text; 0 when it is none.
int Number(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The whole text must be a number: "12a" gives 0, not 12.
  return !text.empty() && *end == '\0' ? static_cast<int>(value) : 0;
}

}  // namespace

// --- tSelectValueTypeHandler ---------------------------------------------------

tSelectValueTypeHandler::tSelectValueTypeHandler(TObject* Owner) : owner_(Owner) {
  InstallEventHandler(owner_, kEvBeforeFree,
                      TComEventHandler::Bind<&tSelectValueTypeHandler::hnd_OwnerFree>(this));
}

tSelectValueTypeHandler::~tSelectValueTypeHandler() {
  if (owner_ != nullptr)
    RemoveEventHandler(owner_, kEvBeforeFree,
                       TComEventHandler::Bind<&tSelectValueTypeHandler::hnd_OwnerFree>(this));
}

void tSelectValueTypeHandler::hnd_OwnerFree(TComEvent& Event) {
  // Removed here and owner_ nulled, so the destructor does not reach for the dying owner again.
  RemoveEventHandler(owner_, kEvBeforeFree,
                     TComEventHandler::Bind<&tSelectValueTypeHandler::hnd_OwnerFree>(this));
  owner_ = nullptr;
  CloseSelf(Event);
}

void tSelectValueTypeHandler::FillParams(const std::string& Name) {
  int index = -1;
  if ((flags_ & kdfQueryParams) != 0 && ParamBox != nullptr) {
    tIARecord* record = Root != nullptr ? Root->GetParamRec() : nullptr;
    Fill(ParamBox, GetRecordFieldList(record, ItemSetOf({Type}), 0, index, Name), index);
  }
}

// Root, the controls, Type and the codes must be set before this call. KindBox may already hold
// rows of its own, as the base box does; their codes must then be in Codes.
void tSelectValueTypeHandler::SetupControls(int CurrentCode, const std::string& CurrentName,
                                            uint16_t Flags) {
  flags_ = Flags;
  tIARecord* record = Root != nullptr ? Root->GetParamRec() : nullptr;
  const TItemSet types = ItemSetOf({Type});
  int index = -1;
  const std::vector<std::string> params = GetRecordFieldList(record, types, 0, index, CurrentName);
  const tFieldInfoMethod provider =
      Root != nullptr ? GetReqProperty(Root->GetRoot()).FieldInfo : tFieldInfoMethod{};
  int gIndex = -1;
  const std::vector<std::string> globals = GetGParamList(provider, types, 0, gIndex, CurrentName);

  KindBox->Items()->Add(FormsString(1184));
  // A row in the box and a code in Codes go together. CurrentCode turns the row number back into a
  // code through the set, so adding one without the other would shift the kinds.
  Codes.set(TypedCode);
  // With kdfCreateParams the kind is offered even when no parameter fits yet; KindChanged then has
  // one made on choice.
  if ((Flags & kdfQueryParams) != 0 && ((Flags & kdfCreateParams) != 0 || !params.empty())) {
    KindBox->Items()->Add(FormsString(1187));
    Codes.set(ParamCode);
  }
  if ((Flags & kdfGlobalParams) != 0 && !globals.empty()) {
    KindBox->Items()->Add(FormsString(1189));
    Codes.set(GlobalCode);
  }
  if ((Flags & kdfQueryParams) != 0 && ParamBox != nullptr) Fill(ParamBox, params, index);
  if ((Flags & kdfGlobalParams) != 0 && GlobalBox != nullptr) Fill(GlobalBox, globals, gIndex);
  // A stored kind that is not offered now, such as a global parameter without kdfGlobalParams,
  // falls back to the first row.
  const int item = Codes.test(CurrentCode) ? ValueToIndex(CurrentCode, Codes) : 0;
  KindBox->SetItemIndex(item < KindBox->Items()->Count() ? item : 0);
  ShowControls(this->CurrentCode());
  // Bound last, so that filling the box cannot start KindChanged and with it the making of a
  // parameter.
  KindBox->SetOnChange(TNotifyEvent::Bind<&tSelectValueTypeHandler::KindChanged>(this));
}

int tSelectValueTypeHandler::CurrentCode() const {
  const int item = KindBox->ItemIndex();
  return item < 0 ? -1 : IndexToValue(Codes, item);
}

void tSelectValueTypeHandler::KindChanged(TObject*) {
  // The handler sets the box itself below; the flag stops a change raised by that from running it
  // again.
  if (applying_) return;
  applying_ = true;
  const int code = CurrentCode();
  // Choosing the parameter kind with an empty list first makes a parameter. If none results the
  // box returns to its first row.
  if (code == ParamCode && ParamBox != nullptr && ParamBox->Items()->Count() == 0 &&
      !EnsureParam()) {
    KindBox->SetItemIndex(0);
    ShowControls(CurrentCode());
  } else {
    ShowControls(code);
  }
  applying_ = false;
}

bool tSelectValueTypeHandler::EnsureParam() {
  if ((flags_ & kdfCreateParams) == 0 || Root == nullptr) return false;
  tRootReq* root = Root->GetRoot();
  if (root == nullptr) return false;
  tMemRecord* made = AddParam(nullptr, root->GetParamRec(), "", "", "", Type, 0);
  if (made == nullptr) return false;
  root->SetParamRec(made);
  FillParams("");
  // The refilled list is the test, since it holds only parameters of Type.
  return ParamBox->Items()->Count() > 0;
}

void tSelectValueTypeHandler::ClearValue() {
  // A null ValueControl fails both casts, so nothing happens.
  if (auto* edit = dynamic_cast<TEdit*>(ValueControl)) {
    edit->SetText("");
  } else if (auto* frame = dynamic_cast<TDBEditFrame*>(ValueControl)) {
    if (frame->Field() != nullptr) frame->Field()->Clear();
  }
}

// A code that is none of the three, such as rlbtToday or -1, hides all the controls.
void tSelectValueTypeHandler::ShowControls(int Code) {
  const bool typed = Code == TypedCode;
  const bool param = Code == ParamCode;
  const bool global = Code == GlobalCode;
  if (ValueControl != nullptr) ValueControl->SetVisible(typed);
  if (ParamBox != nullptr) ParamBox->SetVisible(param);
  if (GlobalBox != nullptr) GlobalBox->SetVisible(global);
  // The typed value is dropped only for a parameter kind; a date survives a change to today and
  // back.
  if (param || global) ClearValue();
}

// --- tRelLimitForm -------------------------------------------------------------

tRelLimitForm::tRelLimitForm(tRequest* Root, uint16_t Flags, const tLimProperty& Limit)
    : prop_(Limit), form_(new TForm), data_(CreateMemoryDataSet(nullptr)) {
  // One appended record with a single date field stands behind the date input, which edits through
  // a dataset.
  data_->FieldDefs()->Add(kValueField, ftDate);
  data_->Open();
  data_->Append();
  // The classes the layout may use; a control of another class in the layout needs its name here.
  static const TObjectXMLClasses classes{"TForm",      "TLabel",       "TEdit", "TComboBox",
                                         "TButton",    "TDataSource",  "TDBEditFrame"};
  LoadAllowedComponentFromResource(form_, FormsModule(), kRelLimitLayout, classes);
  auto* source = FindComponentOfClass<TDataSource>(form_, "DataSource");
  source->SetDataSet(data_);
  new tfhFormModalPostOnCloseHelper(form_, source);
  dateInput_ = FindComponentOfClass<TDBEditFrame>(form_, "DateInput");
  offset_ = FindComponentOfClass<TEdit>(form_, "edOffsetValue");
  // Only the size is typed; the sign comes from the direction box.
  InstallIntegerValidator(offset_, 0, 9999, "значение");

  TComboBox* baseType = Box("cbBaseType");
  baseType->Items()->Add(FormsString(1312));
  base_ = new tSelectValueTypeHandler(form_);
  base_->Root = Root;
  base_->KindBox = baseType;
  base_->ValueControl = dateInput_;
  base_->ParamBox = Box("cbBaseParam");
  base_->GlobalBox = Box("cbBaseGlobalParam");
  base_->Type = indDate;
  // rlbtToday belongs to the row added above. The row for rlbtValue comes in SetupControls, which
  // must therefore run before the box is read.
  base_->Codes = ItemSetOf({rlbtToday, rlbtValue});
  base_->TypedCode = rlbtValue;
  base_->ParamCode = rlbtParam;
  base_->GlobalCode = rlbtGParam;
  base_->SetupControls(prop_.BaseKind, prop_.BaseParamName, Flags);

  AddResStrings(Box("cbBaseModifier"), 1200, 12);
  // Twelve rows hold two groups of six periods: Period 2 is row 2 from the start and row 8
  // otherwise. SetToLimProperty undoes this with 8 % 6 = 2 and 8 < 6 being false.
  Box("cbBaseModifier")->SetItemIndex(prop_.Period + (prop_.FromStart ? 0 : 6));
  AddResStrings(Box("cbDirection"), 1232, 2);
  Box("cbDirection")->SetItemIndex(prop_.Offset > 0 ? 1 : 0);
  const bool paramOffset = prop_.OffsetKind == lmParam || prop_.OffsetKind == lmGParam;
  // The sign is shown by the direction box, so an Offset of -3 appears as "3" with row 0. For a
  // parameter the stored number is not a typed value and 0 is shown.
  offset_->SetText(std::to_string(paramOffset ? 0 : std::abs(static_cast<int>(prop_.Offset))));
  // Set after SetupControls, which can clear the date input. A BaseDate of 0 means no date.
  if (prop_.BaseDate != 0)
    dateInput_->Field()->SetAsDateTime(SDateToDateTime(prop_.BaseDate));
  AddResStrings(Box("cbPeriod"), 1194, 6);
  Box("cbPeriod")->SetItemIndex(prop_.OffsetUnit);

  offsetKind_ = new tSelectValueTypeHandler(form_);
  offsetKind_->Root = Root;
  offsetKind_->KindBox = Box("cbValType");
  offsetKind_->ValueControl = offset_;
  offsetKind_->ParamBox = Box("cbOffsetParam");
  offsetKind_->GlobalBox = Box("cbOffsetGlobalParam");
  offsetKind_->Type = indInteger;
  offsetKind_->Codes = ItemSetOf({lmValue});
  offsetKind_->TypedCode = lmValue;
  offsetKind_->ParamCode = lmParam;
  offsetKind_->GlobalCode = lmGParam;
  offsetKind_->SetupControls(prop_.OffsetKind, paramOffset ? prop_.ParamName : "", Flags);
}

tRelLimitForm::~tRelLimitForm() {
  // The form goes before the dataset because its data source still refers to it.
  FreeObject(form_);  // frees both handlers
  FreeObject(data_);
}

TComboBox* tRelLimitForm::Box(const char* Name) const {
  return FindComponentOfClass<TComboBox>(form_, Name);
}

bool tRelLimitForm::ShowForm() {
  if (form_->ShowModal() != mrOk) return false;
  SetToLimProperty();
  return true;
}

void tRelLimitForm::SetToLimProperty() {
  const int baseKind = base_->CurrentCode();
  prop_.BaseKind = static_cast<tRelLimitBaseType>(baseKind < 0 ? rlbtToday : baseKind);
  // Reset first, so that no date or name of a previously chosen base kind stays behind.
  prop_.BaseDate = 0;
  prop_.BaseParamName.clear();
  if (prop_.BaseKind == rlbtValue) {
    TField* date = dateInput_->Field();
    if (date != nullptr && !date->IsNull()) prop_.BaseDate = DateTimeToSDate(date->AsDateTime());
  } else if (prop_.BaseKind == rlbtParam) {
    prop_.BaseParamName = Box("cbBaseParam")->Text();
  } else if (prop_.BaseKind == rlbtGParam) {
    prop_.BaseParamName = Box("cbBaseGlobalParam")->Text();
  }
  const int modifier = Box("cbBaseModifier")->ItemIndex();
  // Without a selected row the modifier is -1, which gives Period 0 from the start.
  prop_.Period = static_cast<uint16_t>(modifier < 0 ? 0 : modifier % 6);
  prop_.FromStart = modifier < 6;
  prop_.OffsetUnit = static_cast<uint16_t>(std::max(0, Box("cbPeriod")->ItemIndex()));
  const int kind = offsetKind_->CurrentCode();
  prop_.OffsetKind = static_cast<LimitStyle>(kind < 0 ? lmValue : kind);
  int offset = Number(offset_->Text());
  if (prop_.OffsetKind == lmParam || prop_.OffsetKind == lmGParam) {
    prop_.ParamName = Box(prop_.OffsetKind == lmParam ? "cbOffsetParam" : "cbOffsetGlobalParam")->Text();
    // With a parameter the offset carries only the direction, and 0 has no sign: 1 or -1 is stored
    // instead.
    if (offset == 0) offset = 1;
  }
  if (Box("cbDirection")->ItemIndex() == 0) offset = -offset;
  // The entry limit of 9999 keeps the value within int16_t with either sign.
  prop_.Offset = static_cast<int16_t>(offset);
}
