/*
 * Runs a modal dialog that turns a cell's text into an aggregate, a system variable or a plain
 * text. The text goes in before Execute, FormShow derives the starting state from it, and the
 * result is composed only after OK. The checked radio button decides which controls count, both
 * for the sample and for the result. Sample and result share AggregateText, so they differ only by
 * the brackets.
 */
#include "dbui/forms/designer/sys_memo_editor.h"

#include "dbui/forms/designer/designer_texts.h"
#include "dbui/forms/tarqks_forms_module.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/datasets/allowed_components.h"

namespace {

// The list entries come from the text keys vt1 to vt6; a further variable needs both its text and
// a higher count.
constexpr int kVariableCount = 6;
// Room kept in aggregate-only mode: above the panel, between it and the
// buttons, and from the buttons' top to the foot of the form.
constexpr int kPanelTop = 4;
constexpr int kButtonsGap = 18;
constexpr int kFootRoom = 33;

const TObjectXMLClasses& FormClasses() {
  static const TObjectXMLClasses classes{
      "TfrSysMemoEditorForm", "TRadioButton", "TPanel", "TLabel", "TComboBox",
      "TEdit",                "TCheckBox",    "TGroupBox", "TButton"};
  return classes;
}

template <class T>
T* Find(TComponent* Form, const char* Name) {
  return As<T>(TryFindComponentByName(Form, Name, true));
}

}  // namespace

TfrSysMemoEditorForm::TfrSysMemoEditorForm(TComponent* AOwner) : TForm(AOwner) {
  LoadAllowedComponentFromResource(this, TarqksFormsModule(), kSysMemoEditorForm, FormClasses());
  okB_ = Find<TButton>(this, "OKB");
  cancelB_ = Find<TButton>(this, "CancelB");
  aggregateRB_ = Find<TRadioButton>(this, "AggregateRB");
  sysVariableRB_ = Find<TRadioButton>(this, "SysVariableRB");
  textRB_ = Find<TRadioButton>(this, "TextRB");
  aggregatePanel_ = Find<TPanel>(this, "AggregatePanel");
  dataBandL_ = Find<TLabel>(this, "DataBandL");
  dataSetL_ = Find<TLabel>(this, "DataSetL");
  dataFieldL_ = Find<TLabel>(this, "DataFieldL");
  functionL_ = Find<TLabel>(this, "FunctionL");
  expressionL_ = Find<TLabel>(this, "ExpressionL");
  sampleL_ = Find<TLabel>(this, "SampleL");
  dataFieldCB_ = Find<TComboBox>(this, "DataFieldCB");
  dataSetCB_ = Find<TComboBox>(this, "DataSetCB");
  dataBandCB_ = Find<TComboBox>(this, "DataBandCB");
  countInvisibleCB_ = Find<TCheckBox>(this, "CountInvisibleCB");
  functionCB_ = Find<TComboBox>(this, "FunctionCB");
  expressionE_ = Find<TEdit>(this, "ExpressionE");
  runningTotalCB_ = Find<TCheckBox>(this, "RunningTotalCB");
  groupBox1_ = Find<TGroupBox>(this, "GroupBox1");
  sysVariableCB_ = Find<TComboBox>(this, "SysVariableCB");
  groupBox2_ = Find<TGroupBox>(this, "GroupBox2");
  textE_ = Find<TEdit>(this, "TextE");
  // Runs before the first use of the pointers below. A control added to the Find calls has to join
  // this list too, or its absence would show only as a null pointer later.
  ValidateComponentRefs({okB_,        cancelB_,    aggregateRB_,    sysVariableRB_, textRB_,
                         aggregatePanel_, dataBandL_, dataSetL_,   dataFieldL_,    functionL_,
                         expressionL_, sampleL_,    dataFieldCB_,    dataSetCB_,     dataBandCB_,
                         countInvisibleCB_, functionCB_, expressionE_, runningTotalCB_,
                         groupBox1_,  sysVariableCB_, groupBox2_,    textE_});
  SetCaption(frxGet("3300"));
  // The order is bound to the text keys: entry 0, dataBandL_, gets 3301 and entry 9,
  // runningTotalCB_, gets 3310. Inserting an entry shifts the captions of those after it.
  TControl* labelled[] = {dataBandL_,   dataSetL_,      dataFieldL_,       functionL_,
                          expressionL_, aggregateRB_,   sysVariableRB_,    countInvisibleCB_,
                          textRB_,      runningTotalCB_};
  for (int i = 0; i < 10; ++i) labelled[i]->SetCaption(frxGet(std::to_string(3301 + i)));
  okB_->SetCaption(frxGet("1"));
  cancelB_->SetCaption(frxGet("2"));
  // Filled here because FormShow searches this list to tell a variable from a plain text.
  for (int i = 1; i <= kVariableCount; ++i) sysVariableCB_->Items()->Add(frxGet("vt" + std::to_string(i)));
  functionCB_->SetOnChange(TNotifyEvent::Bind<&TfrSysMemoEditorForm::UpdateSample>(this));
  countInvisibleCB_->SetOnClick(TNotifyEvent::Bind<&TfrSysMemoEditorForm::UpdateSample>(this));
  runningTotalCB_->SetOnClick(TNotifyEvent::Bind<&TfrSysMemoEditorForm::UpdateSample>(this));
  aggregateRB_->SetOnClick(TNotifyEvent::Bind<&TfrSysMemoEditorForm::UpdateSample>(this));
  // The band is part of the text too: the sample follows it.
  dataBandCB_->SetOnChange(TNotifyEvent::Bind<&TfrSysMemoEditorForm::UpdateSample>(this));
  dataSetCB_->SetOnChange(TNotifyEvent::Bind<&TfrSysMemoEditorForm::DataChange>(this));
  dataFieldCB_->SetOnChange(TNotifyEvent::Bind<&TfrSysMemoEditorForm::DataChange>(this));
  // The starting state waits for the show event, since SetTextIn and SetAggregateOnly can be
  // called only after construction.
  SetOnShow(TNotifyEvent::Bind<&TfrSysMemoEditorForm::FormShow>(this));
}

bool TfrSysMemoEditorForm::Execute() {
  if (ShowModal() != mrOk) return false;
  StoreResult();
  return true;
}

void TfrSysMemoEditorForm::FormShow(TObject*) {
  // What a report offers for the lists is left to the user's typing.
  dataBandCB_->Items()->Clear();
  std::string text = textIn_;
  // Only a final line break goes: a text without one keeps its last
  // characters.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  if (aggregateOnly_) {
    SetCaption(frxGet("agAggregate"));
    // The button is hidden below but must still be checked: UpdateSample and StoreResult go by it.
    aggregateRB_->SetChecked(true);
    for (TControl* control :
         std::initializer_list<TControl*>{aggregateRB_, sysVariableRB_, textRB_, groupBox1_,
                                          sysVariableCB_, groupBox2_, textE_})
      control->SetVisible(false);
    aggregatePanel_->SetTop(kPanelTop);
    // With a panel 200 high the buttons start at 4 + 200 + 18 = 222 and the client height becomes
    // 222 + 33 = 255.
    const int buttonsTop = aggregatePanel_->Top() + aggregatePanel_->Height() + kButtonsGap;
    okB_->SetTop(buttonsTop);
    cancelB_->SetTop(buttonsTop);
    SetClientHeight(buttonsTop + kFootRoom);
  } else if (!text.empty() && sysVariableCB_->Items()->IndexOf(text) < 0) {
    textRB_->SetChecked(true);
    textE_->SetText(text);
  } else {
    sysVariableRB_->SetChecked(true);
    sysVariableCB_->SetText(text);
  }
  UpdateSample();
}

// With SUM, no expression, Sales, Amount, the band MasterData1 and only the running total checked,
// the result is SUM(<Sales."Amount">,MasterData1,2).
std::string TfrSysMemoEditorForm::AggregateText() const {
  const std::string function = functionCB_->Text();
  const std::string band = dataBandCB_->Text();
  // The two boxes form a bit mask: 1 for invisible bands, 2 for the running total, 3 for both.
  const int options = (countInvisibleCB_->Checked() ? 1 : 0) + (runningTotalCB_->Checked() ? 2 : 0);
  std::string argument;
  bool withOptions = options != 0;
  // COUNT takes the band as its argument; data set, field and expression play no part in it.
  if (function == "COUNT") {
    argument = band;
  } else {
    argument = expressionE_->Text();
    // A typed expression wins; the data set and field are used only when it is empty.
    if (argument.empty())
      argument = "<" + dataSetCB_->Text() + ".\"" + dataFieldCB_->Text() + "\">";
    if (!band.empty()) argument += "," + band;
    // The arguments go by position, so without a band the option number would land in the band's
    // place; it is dropped instead.
    withOptions = withOptions && !band.empty();
  }
  if (withOptions) argument += "," + std::to_string(options);
  return function + "(" + argument + ")";
}

void TfrSysMemoEditorForm::UpdateSample(TObject*) {
  sampleL_->SetCaption(aggregateRB_->Checked() ? AggregateText() : std::string());
}

void TfrSysMemoEditorForm::DataChange(TObject*) {
  // An expression left standing would override the newly chosen data set or field in
  // AggregateText.
  expressionE_->SetText("");
  UpdateSample();
}

void TfrSysMemoEditorForm::StoreResult() {
  if (aggregateRB_->Checked())
    textOut_ = "[" + AggregateText() + "]";
  else if (textRB_->Checked())
    textOut_ = textE_->Text();
  else
    textOut_ = sysVariableCB_->Text();
}

KALO_PUBLISHED(TfrSysMemoEditorForm) {}
KALO_WIDGET_CLASS(TfrSysMemoEditorForm);

// Text is written only after OK; on cancel the caller's string stays as it was.
bool frEditSysMemoText(TfrxCustomMemoView*, std::string& Text) {
  Owned<TfrSysMemoEditorForm> form = MakeOwned<TfrSysMemoEditorForm>(nullptr);
  form->SetTextIn(Text);
  if (!form->Execute()) return false;
  Text = form->TextOut();
  return true;
}
