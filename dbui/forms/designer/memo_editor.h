// The text dialog of a text cell: the cell's text in an editor with word
// wrap and the insertion of display-format tags, and a page with the
// cell's display format. The expression and aggregate buttons and the
// highlight page stay hidden: they need the designer's expression editor.
#pragma once

#include <functional>
#include <string>

#include "platform/widgets/forms.h"

class TButton;
class TMemo;
class TPageControl;
class TTabSheet;
class TToolBar;
class TToolButton;
class TfrFormatEditorForm;
class TfrxCustomMemoView;
class TfrxFormat;

inline constexpr char kMemoEditorForm[] = "{DFF4247F-320F-4436-B7F7-CC47066755A5}";

// The tag a display format adds to a text: " #n" with the format string
// whose ",", "-" and "." all become the decimal separator (LocaleSeparator
// when the format has none), " #d" or " #b" with the format string, nothing
// for text.
std::string FormatTag(const TfrxFormat& Format, const std::string& LocaleSeparator);
// The expression between the cell's delimiters ("[,]": split at the first
// ","); an expression that is one field reference in angle brackets loses
// them.
std::string ExpressionInDelimiters(std::string Expression, const std::string& Delimiters);

class TfrMemoEditorForm : public TForm {
  KALO_CLASS(TfrMemoEditorForm, TForm)
 public:
  // Where the expression button gets an expression; empty: nothing.
  using TExpressionSource = std::function<std::string()>;

  // Loads the form; a missing component raises EInvalidComponentReference.
  explicit TfrMemoEditorForm(TComponent* AOwner = nullptr);
  ~TfrMemoEditorForm() override;

  TfrxCustomMemoView* MemoView() const { return memoView_; }
  void SetMemoView(TfrxCustomMemoView* Value) { memoView_ = Value; }
  void SetExpressionSource(TExpressionSource Value) { expressionSource_ = std::move(Value); }
  // Shows the dialog modally on the cell. On OK the cell takes the display
  // format of the format page and Text() holds the edited text.
  bool Execute();
  const std::string& Text() const { return text_; }
  // The text editor (made when the dialog is shown).
  TMemo* Editor() const { return editor_; }
  // The display-format dialog hosted on the format page while shown.
  TfrFormatEditorForm* FormatDialog() const { return formatDialog_; }

 private:
  void FormShow(TObject* Sender);
  void FormHide(bool Ok);
  void EditorKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
  void WordWrapClick(TObject* Sender);
  void LocalFormatClick(TObject* Sender);
  void ExprClick(TObject* Sender);
  void AggregateClick(TObject* Sender);
  void ApplyWordWrap();
  // Inserts at Caret (a dialog in between takes the editor's own caret
  // away); after a "]" the text goes inside the brackets.
  void InsertAt(int Caret, const std::string& Value, bool IntoBrackets);
  int Caret() const;

  TfrxCustomMemoView* memoView_ = nullptr;
  TExpressionSource expressionSource_;
  TMemo* editor_ = nullptr;
  TfrFormatEditorForm* formatDialog_ = nullptr;
  std::string text_;
  TPageControl* pageControl1_;
  TTabSheet *textTS_, *formatTS_, *highlightTS_;
  TToolBar* toolBar_;
  TToolButton *exprB_, *aggregateB_, *localFormatB_, *wordWrapB_;
  TButton *okB_, *cancelB_;
};

// Runs the dialog on the cell; on OK Text receives the edited text and the
// cell takes the format page's display format. True for OK.
bool frEditMemoText(TfrxCustomMemoView* Memo, std::string& Text);
