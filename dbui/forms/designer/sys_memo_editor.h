// The aggregate dialog of a text cell: builds an aggregate such as
// [SUM(<Sales."Amount">,MasterData1,2)], picks a system variable, or takes a
// plain text. In aggregate-only mode (the text dialog's) it offers the
// aggregate alone.
#pragma once

#include <string>

#include "platform/widgets/forms.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TRadioButton;
class TfrxCustomMemoView;

inline constexpr char kSysMemoEditorForm[] = "{BF5C0F65-3175-4CA1-8F89-3BE94C7B57B1}";

class TfrSysMemoEditorForm : public TForm {
  KALO_CLASS(TfrSysMemoEditorForm, TForm)
 public:
  // Loads the form; a missing component raises EInvalidComponentReference.
  explicit TfrSysMemoEditorForm(TComponent* AOwner = nullptr);

  // The cell's text as its lines give it, with the final line break.
  void SetTextIn(const std::string& Value) { textIn_ = Value; }
  void SetAggregateOnly(bool Value) { aggregateOnly_ = Value; }
  // Shows the dialog modally; true for OK, and then TextOut holds the
  // variable, the aggregate in brackets or the plain text chosen.
  bool Execute();
  const std::string& TextOut() const { return textOut_; }
  // Function "(" argument options ")" as the controls give it.
  std::string AggregateText() const;

 private:
  void FormShow(TObject* Sender);
  void UpdateSample(TObject* Sender = nullptr);
  void DataChange(TObject* Sender);
  void StoreResult();

  std::string textIn_, textOut_;
  bool aggregateOnly_ = false;
  TButton *okB_, *cancelB_;
  TRadioButton *aggregateRB_, *sysVariableRB_, *textRB_;
  TPanel* aggregatePanel_;
  TLabel *dataBandL_, *dataSetL_, *dataFieldL_, *functionL_, *expressionL_, *sampleL_;
  TComboBox *dataFieldCB_, *dataSetCB_, *dataBandCB_, *functionCB_, *sysVariableCB_;
  TCheckBox *countInvisibleCB_, *runningTotalCB_;
  TEdit *expressionE_, *textE_;
  TGroupBox *groupBox1_, *groupBox2_;
};

// Runs the dialog on Text (the cell's text); on OK Text receives the
// dialog's text. True for OK.
bool frEditSysMemoText(TfrxCustomMemoView* Memo, std::string& Text);
