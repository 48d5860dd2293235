#include "dbui/forms/designer/cell_editor.h"

#include <QTabWidget>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "dbui/forms/tarqks_forms_module.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/reportpack/frx_views.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/input/idle_vcl.h"

namespace {

const TObjectXMLClasses& FormClasses() {
  static const TObjectXMLClasses classes{"TForm",    "TPageControl", "TTabSheet", "TMemo",
                                         "TLabel",   "TListBox",     "TEdit",     "TButton",
                                         "TGroupBox", "TCheckBox",   "TRadioButton",
                                         "TActionList", "TAction"};
  return classes;
}

template <class T>
T* Part(TComponent* Form, const std::string& Name) {
  return As<T>(FindComponentByName(Form, Name, true));
}

struct TFormatSample {
  const char* Sample;
  const char* Format;
};

// The entries of the format list by type (text has none).
const std::vector<TFormatSample>& FormatSamples(int Type) {
  static const std::vector<TFormatSample> none;
  static const std::vector<TFormatSample> numbers{
      {"1234,5", "%g"}, {"1234,50", "%7.2f"}, {"1'234,50", "%7.2n"}, {"1'234,50р", "%7.2m"}};
  static const std::vector<TFormatSample> dates{
      {"24.11.2008", "mm.dd.yyyy"},
      {"24 Ноя 2008", "dd mmm yyyy"},
      {"Ноябрь 24, 2008", "mmmm dd, yyyy"},
      {"11:31", "hh:mm"},
      {"11:31am", "hh:mm am/pm"},
      {"11:31:02", "hh:mm:ss"},
      {"11:31am, Ноябрь 24, 2008", "hh:mm am/pm, mmmm dd, yyyy"}};
  static const std::vector<TFormatSample> booleans{
      {"0, 1", "0,1"}, {"Нет, Да", "No,Yes"}, {"_, x", "_,x"}, {"Ложь, Истина", "False,True"}};
  switch (Type) {
    case fkNumeric: return numbers;
    case fkDateTime: return dates;
    case fkBoolean: return booleans;
    default: return none;
  }
}

TfrxCustomMemoView* AsMemo(TfrxView* View) { return As<TfrxCustomMemoView>(View); }

void SetStyleBit(TFont* Font, TFontStyles Bit, bool On) {
  Font->SetStyle(On ? Font->Style() | Bit : Font->Style() & ~Bit);
}

}  // namespace

TCellEditor::TCellEditor(TfrxView* View) : view_(View) {
  form_ = new TForm(nullptr);
  try {
    LoadAllowedComponentFromResource(form_, TarqksFormsModule(), kCellEditorForm, FormClasses());
    sheets_ = Part<TPageControl>(form_, "Sheets");
    pages_[kTextSheet] = Part<TTabSheet>(form_, "Text");
    pages_[kFormatSheet] = Part<TTabSheet>(form_, "Format");
    pages_[kHighlightSheet] = Part<TTabSheet>(form_, "HighLight");
  } catch (...) {
    FreeObject(form_);
    throw;
  }
  sheets_->SetOnChange(TNotifyEvent::Bind<&TCellEditor::InitActiveSheet>(this));
}

TCellEditor::~TCellEditor() {
  FreeFormatEntries();
  if (idleClient_ != nullptr) FreeObject(idleClient_);
  FreeObject(form_);
}

bool TCellEditor::Execute() {
  PrepareSheets();
  InitActiveSheet();
  if (form_->ShowModal() != mrOk) return false;
  if (initialised_[kTextSheet]) SaveTextSheet();
  if (initialised_[kFormatSheet]) SaveFormatSheet();
  if (initialised_[kHighlightSheet]) SaveHighlightSheet();
  return true;
}

void TCellEditor::PrepareSheets() {
  auto* tabs = sheets_->WidgetAs<QTabWidget>();
  auto enable = [&](Sheet sheet, bool on) {
    pages_[sheet]->SetEnabled(on);
    tabs->setTabEnabled(sheet, on);
  };
  TfrxCustomMemoView* memo = AsMemo(view_);
  if (memo == nullptr) {
    for (int i = 0; i < kSheetCount; ++i) enable(static_cast<Sheet>(i), false);
    return;
  }
  if (memo->DataSet() != nullptr) {
    enable(kFormatSheet, true);
    sheets_->SetActivePage(pages_[kFormatSheet]);
  } else {
    enable(kFormatSheet, memo->AllowExpressions());
    sheets_->SetActivePage(pages_[kTextSheet]);
  }
  enable(kHighlightSheet, true);
}

void TCellEditor::InitActiveSheet(TObject*) {
  const int active = sheets_->ActivePageIndex();
  if (active < 0 || active >= kSheetCount || initialised_[active]) return;
  if (!pages_[active]->Enabled() || AsMemo(view_) == nullptr) return;
  switch (active) {
    case kTextSheet: InitTextSheet(); break;
    case kFormatSheet: InitFormatSheet(); break;
    default: InitHighlightSheet(); break;
  }
  initialised_[active] = true;
}

// --- text ---

void TCellEditor::InitTextSheet() {
  TfrxCustomMemoView* memo = AsMemo(view_);
  memo_ = Part<TMemo>(form_, "Memo");
  memo_->SetFont(memo->Font());
  memo_->SetText(memo->Text());
  memo_->SetReadOnly(memo->DataSet() != nullptr);
}

void TCellEditor::SaveTextSheet() { AsMemo(view_)->SetText(memo_->Text()); }

// --- format ---

void TCellEditor::InitFormatSheet() {
  dataTypes_ = Part<TListBox>(form_, "DataTypes");
  dataFormats_ = Part<TListBox>(form_, "DataFormats");
  formatString_ = Part<TEdit>(form_, "FormatString");
  decimalPoint_ = Part<TEdit>(form_, "DecimalPoint");
  formatStringLabel_ = Part<TLabel>(form_, "FormatStringLabel");
  decimalPointLabel_ = Part<TLabel>(form_, "DecimalPointLabel");
  InstallEventHandler(dataTypes_, kEvControlClick,
                      TComEventHandler::Bind<&TCellEditor::hnd_DataTypes_Click>(this));
  InstallEventHandler(dataFormats_, kEvControlClick,
                      TComEventHandler::Bind<&TCellEditor::hnd_DataFormats_Click>(this));
  const TfrxFormat* format = AsMemo(view_)->DisplayFormat();
  dataTypes_->SetItemIndex(format->Kind());
  FillFormatList(format->Kind());
  decimalPoint_->SetText(format->DecimalSeparator());
  // A stored string that no entry offers is the user's own.
  const int count = static_cast<int>(entries_.size());
  int chosen = format->FormatStr().empty() || count == 0 ? -1 : count - 1;
  for (int i = 0; i + 1 < count; ++i)
    if (entries_[i]->Value == format->FormatStr()) chosen = i;
  dataFormats_->SetItemIndex(chosen);
  idleClient_ = new TIdleClient(GetIdleManager(form_),
                                TIdleMethod::Bind<&TCellEditor::UpdateFormatControls>(this));
  new TIdleProcBlockerOnAsyncReq(idleClient_, nullptr);  // lives as long as the client
  UpdateFormatControls();
}

void TCellEditor::FreeFormatEntries() {
  for (TFormatString* entry : entries_)
    if (entry != nullptr) FreeObject(entry);
  entries_.clear();
  if (dataFormats_ != nullptr) dataFormats_->Items()->Clear();
}

void TCellEditor::FillFormatList(int Type) {
  FreeFormatEntries();
  formatString_->SetText(AsMemo(view_)->DisplayFormat()->FormatStr());
  if (Type == fkText) return;
  for (const TFormatSample& sample : FormatSamples(Type)) {
    dataFormats_->Items()->Add(sample.Sample);
    entries_.push_back(new TFormatString(sample.Format));
  }
  dataFormats_->Items()->Add(kOtherFormatText);
  entries_.push_back(nullptr);
}

bool TCellEditor::OtherFormatChosen() const {
  const int i = dataFormats_->ItemIndex();
  return i >= 0 && i < static_cast<int>(entries_.size()) && entries_[i] == nullptr;
}

void TCellEditor::hnd_DataTypes_Click(TComEvent&) {
  if (dataTypes_->ItemIndex() >= 0) FillFormatList(dataTypes_->ItemIndex());
}

void TCellEditor::hnd_DataFormats_Click(TComEvent&) {
  const int i = dataFormats_->ItemIndex();
  if (i < 0 || i >= static_cast<int>(entries_.size())) return;
  if (TFormatString* entry = entries_[i]) {
    formatString_->SetText(entry->Value);
    return;
  }
  const std::string stored = AsMemo(view_)->DisplayFormat()->FormatStr();
  if (!stored.empty()) formatString_->SetText(stored);
  if (formatString_->CanFocus()) formatString_->SetFocus();
}

void TCellEditor::UpdateFormatControls() {
  if (dataFormats_ == nullptr) return;
  const bool other = OtherFormatChosen();
  formatString_->SetReadOnly(!other);
  formatStringLabel_->SetEnabled(other);
  const bool number = dataTypes_->ItemIndex() == fkNumeric;
  decimalPoint_->SetReadOnly(!number);
  decimalPointLabel_->SetEnabled(number);
}

void TCellEditor::SaveFormatSheet() {
  TfrxFormat* format = AsMemo(view_)->DisplayFormat();
  const int type = dataTypes_->ItemIndex();
  if (type >= fkText && type <= fkBoolean) format->SetKind(static_cast<TfrxFormatKind>(type));
  format->SetFormatStr(formatString_->Text());
  format->SetDecimalSeparator(decimalPoint_->Text());
}

// --- highlight ---

void TCellEditor::InitHighlightSheet() {
  TfrxCustomMemoView* memo = AsMemo(view_);
  TfrxHighlight* highlight = memo->Highlight();
  condition_ = Part<TEdit>(form_, "Condition");
  textInstance_ = Part<TMemo>(form_, "TextInstance");
  actions_ = Part<TActionList>(form_, "Actions");
  condition_->SetText(highlight->Condition());
  textInstance_->SetText(kHighlightSampleText);
  textInstance_->SetReadOnly(true);
  textInstance_->Font()->SetStyle(highlight->Font()->Style());
  textInstance_->Font()->SetColor(highlight->Font()->Color());
  if (memo->Color() != clNone) textInstance_->SetColor(memo->Color());
  initialBackground_ = textInstance_->Color();
  otherBackground_ = highlight->Color() != clNone;
  if (otherBackground_) textInstance_->SetColor(highlight->Color());
  const TFontStyles style = highlight->Font()->Style();
  for (int i = 0; i < actions_->ActionCount(); ++i) {
    auto* action = As<TCustomAction>(actions_->Actions(i));
    if (action == nullptr || action->Category() != "HighLight" || action->Name() == "Condition_Edit")
      continue;
    InstallEventHandler(action, kEvActionExecute,
                        TComEventHandler::Bind<&TCellEditor::hnd_HighLight_Execute>(this));
    InstallEventHandler(action, kEvActionUpdate,
                        TComEventHandler::Bind<&TCellEditor::hnd_HighLight_Update>(this));
    const std::string& name = action->Name();
    if (name == "Font_Bold") action->SetChecked((style & fsBold) != 0);
    if (name == "Font_Italic") action->SetChecked((style & fsItalic) != 0);
    if (name == "Font_UnderLine") action->SetChecked((style & fsUnderline) != 0);
    if (name == "BackGround_Transparent") action->SetChecked(!otherBackground_);
    if (name == "BackGround_Other") action->SetChecked(otherBackground_);
  }
  for (int i = 0; i < actions_->ActionCount(); ++i) {
    TContainedAction* action = actions_->Actions(i);
    if (auto* control = As<TControl>(TryFindComponentByName(form_, "Button_" + action->Name(), true)))
      control->SetOnClick(TNotifyEvent::Bind<&TCellEditor::HighlightControlClick>(this));
  }
  ShowHighlightActions();
}

// A control "Button_X" stands for the action X; a check box or radio
// button hands its state over first, as an automatic check would.
void TCellEditor::HighlightControlClick(TObject* Sender) {
  if (showingActions_) return;
  auto* control = static_cast<TControl*>(Sender);
  auto* action = As<TCustomAction>(FindComponentByName(form_, control->Name().substr(7), true));
  if (auto* check = As<TCheckBox>(control)) action->SetChecked(check->Checked());
  if (auto* radio = As<TRadioButton>(control)) action->SetChecked(radio->Checked());
  action->Execute();
  ShowHighlightActions();
}

void TCellEditor::ShowHighlightActions() {
  showingActions_ = true;
  for (int i = 0; i < actions_->ActionCount(); ++i) {
    auto* action = As<TCustomAction>(actions_->Actions(i));
    auto* control = As<TControl>(TryFindComponentByName(form_, "Button_" + action->Name(), true));
    if (control == nullptr) continue;
    action->Update();
    control->SetEnabled(action->Enabled());
    if (auto* button = As<TButtonControl>(control); button != nullptr && !As<TButton>(control))
      button->SetChecked(action->Checked());
  }
  showingActions_ = false;
}

void TCellEditor::hnd_HighLight_Update(TComEvent& Event) {
  auto* action = static_cast<TCustomAction*>(EventObject(Event));
  if (action->Name() == "BackGround_SelectColor") action->SetEnabled(otherBackground_);
  Event.Handled = true;
}

void TCellEditor::hnd_HighLight_Execute(TComEvent& Event) {
  Event.Handled = true;
  auto* action = static_cast<TCustomAction*>(EventObject(Event));
  const std::string& name = action->Name();
  TFont* font = textInstance_->Font();
  if (name == "Font_Bold") {
    SetStyleBit(font, fsBold, action->Checked());
  } else if (name == "Font_Italic") {
    SetStyleBit(font, fsItalic, action->Checked());
  } else if (name == "Font_UnderLine") {
    SetStyleBit(font, fsUnderline, action->Checked());
  } else if (name == "Font_SelectColor" || name == "BackGround_SelectColor") {
    const bool ofFont = name == "Font_SelectColor";
    TColorDialog dialog;
    dialog.SetColor(ofFont ? font->Color() : textInstance_->Color());
    if (!dialog.Execute()) return;
    if (ofFont)
      font->SetColor(dialog.Color());
    else
      textInstance_->SetColor(dialog.Color());
  } else if (name == "BackGround_Other") {
    otherBackground_ = true;
  } else if (name == "BackGround_Transparent") {
    otherBackground_ = false;
    textInstance_->SetColor(initialBackground_);
  }
  if (name == "BackGround_Other" || name == "BackGround_Transparent") {
    Part<TCustomAction>(form_, "BackGround_Other")->SetChecked(otherBackground_);
    Part<TCustomAction>(form_, "BackGround_Transparent")->SetChecked(!otherBackground_);
  }
}

void TCellEditor::SaveHighlightSheet() {
  TfrxHighlight* highlight = AsMemo(view_)->Highlight();
  highlight->SetCondition(condition_->Text());
  if (textInstance_->Color() != initialBackground_) highlight->SetColor(textInstance_->Color());
  // A transparent background is no colour at all, not the one chosen before.
  if (!otherBackground_) highlight->SetColor(clNone);
  highlight->Font()->SetStyle(textInstance_->Font()->Style());
  highlight->Font()->SetColor(textInstance_->Font()->Color());
  highlight->SetActive(false);
}

bool EditCell(TfrxView* View) {
  Owned<TCellEditor> editor(new TCellEditor(View));
  return editor->Execute();
}
