/*
 * Runs the modal text dialog of a report cell. Execute shows the form; FormShow then creates the
 * editor, loads the cell's text and hosts the controls of a format dialog on the format page.
 * FormHide runs after the modal loop: it takes the text out of the editor, writes the display
 * format to the cell on OK and frees the format dialog. The insert buttons share one scheme: they
 * remember the caret, ask another dialog or source for a value and pass both to InsertAt. The
 * cell's text itself is not written here; the caller gets it from Text() or through
 * frEditMemoText.
 */
#include "dbui/forms/designer/memo_editor.h"

#include <QLocale>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <algorithm>

#include "dbui/forms/designer/designer_texts.h"
#include "dbui/forms/designer/format_editor.h"
#include "dbui/forms/designer/sys_memo_editor.h"
#include "dbui/forms/tarqks_forms_module.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/reportpack/frx_views.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/toolbars.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/datasets/allowed_components.h"

namespace {

// The room between the buttons and the edges and the page control.
constexpr int kGap = 4;
// A letter's key code is its capital letter whatever the Shift state, so one value is enough for
// the comparison.
constexpr uint16_t kKeyA = 'A';

const TObjectXMLClasses& FormClasses() {
  static const TObjectXMLClasses classes{"TfrMemoEditorForm", "TPageControl", "TTabSheet",
                                         "TToolBar",          "TToolButton",  "TButton",
                                         "TSImageList"};
  return classes;
}

// Gives nil both for a missing component and for one of another class, so the single
// ValidateComponentRefs call in the constructor covers both cases.
template <class T>
T* Find(TComponent* Form, const char* Name) {
  return As<T>(TryFindComponentByName(Form, Name, true));
}

std::string LocaleDecimalSeparator() {
  return FromQString(QString(QLocale::system().decimalPoint()));
}

}  // namespace

// The leading space is part of the tag and parts it from the expression it follows. With the
// format string "%2.2n" and the separator ",", a numeric format gives " #n%2,2n". Kinds without a
// case give an empty string, which InsertAt then ignores.
std::string FormatTag(const TfrxFormat& Format, const std::string& LocaleSeparator) {
  switch (Format.Kind()) {
    case fkNumeric: {
      const std::string separator =
          Format.DecimalSeparator().empty() ? LocaleSeparator : Format.DecimalSeparator();
      std::string tag = " #n";
      for (char c : Format.FormatStr())
        if (c == ',' || c == '-' || c == '.')
          tag += separator;
        else
          tag += c;
      return tag;
    }
    case fkDateTime:
      return " #d" + Format.FormatStr();
    case fkBoolean:
      return " #b" + Format.FormatStr();
    default:
      return std::string();
  }
}

// The count of opening angle brackets tells one field reference from a longer expression. A sum of
// two references also begins and ends with a bracket, but stripping those two would leave unpaired
// ones inside, so it is kept whole. With the delimiters "[,]", Total in angle brackets becomes
// [Total].
std::string ExpressionInDelimiters(std::string Expression, const std::string& Delimiters) {
  if (Expression.size() >= 2 && Expression.front() == '<' && Expression.back() == '>' &&
      std::count(Expression.begin(), Expression.end(), '<') == 1)
    Expression = Expression.substr(1, Expression.size() - 2);
  const size_t comma = Delimiters.find(',');
  const std::string open = Delimiters.substr(0, comma);
  // Without a comma the whole delimiter string stands before the expression and nothing follows
  // it.
  const std::string close =
      comma == std::string::npos ? std::string() : Delimiters.substr(comma + 1);
  return open + Expression + close;
}

TfrMemoEditorForm::TfrMemoEditorForm(TComponent* AOwner) : TForm(AOwner) {
  LoadAllowedComponentFromResource(this, TarqksFormsModule(), kMemoEditorForm, FormClasses());
  pageControl1_ = Find<TPageControl>(this, "PageControl1");
  textTS_ = Find<TTabSheet>(this, "TextTS");
  formatTS_ = Find<TTabSheet>(this, "FormatTS");
  highlightTS_ = Find<TTabSheet>(this, "HighlightTS");
  toolBar_ = Find<TToolBar>(this, "ToolBar");
  exprB_ = Find<TToolButton>(this, "ExprB");
  aggregateB_ = Find<TToolButton>(this, "AggregateB");
  localFormatB_ = Find<TToolButton>(this, "LocalFormatB");
  wordWrapB_ = Find<TToolButton>(this, "WordWrapB");
  okB_ = Find<TButton>(this, "OkB");
  cancelB_ = Find<TButton>(this, "CancelB");
  // Must come before the first use of these pointers: the code below and the event handlers use
  // them without a nil test.
  ValidateComponentRefs({pageControl1_, textTS_, formatTS_, highlightTS_, toolBar_, exprB_,
                         aggregateB_, localFormatB_, wordWrapB_, okB_, cancelB_});
  SetCaption(frxGet("3900"));
  exprB_->SetHint(frxGet("3901"));
  aggregateB_->SetHint(frxGet("3902"));
  localFormatB_->SetHint(frxGet("3903"));
  wordWrapB_->SetHint(frxGet("3904"));
  textTS_->SetCaption(frxGet("3905"));
  formatTS_->SetCaption(frxGet("3906"));
  highlightTS_->SetCaption(frxGet("3907"));
  okB_->SetCaption(frxGet("1"));
  cancelB_->SetCaption(frxGet("2"));
  // The expression and aggregate buttons need the designer; highlights are
  // edited in the cell editor.
  for (TToolButton* button : {exprB_, aggregateB_}) {
    button->SetVisible(false);
    button->SetEnabled(false);
  }
  pageControl1_->WidgetAs<QTabWidget>()->setTabVisible(highlightTS_->PageIndex(), false);
  exprB_->SetOnClick(TNotifyEvent::Bind<&TfrMemoEditorForm::ExprClick>(this));
  aggregateB_->SetOnClick(TNotifyEvent::Bind<&TfrMemoEditorForm::AggregateClick>(this));
  localFormatB_->SetOnClick(TNotifyEvent::Bind<&TfrMemoEditorForm::LocalFormatClick>(this));
  wordWrapB_->SetOnClick(TNotifyEvent::Bind<&TfrMemoEditorForm::WordWrapClick>(this));
  SetOnShow(TNotifyEvent::Bind<&TfrMemoEditorForm::FormShow>(this));
}

// The format dialog has no owner, so nobody else frees it. It is still set here only if FormHide
// did not run after FormShow, as when ShowModal raises.
TfrMemoEditorForm::~TfrMemoEditorForm() {
  if (formatDialog_ != nullptr) FreeObject(formatDialog_);
}

// FormHide is called for both results, since the hosted format controls have to be taken back
// after a cancel too.
bool TfrMemoEditorForm::Execute() {
  const bool ok = ShowModal() == mrOk;
  FormHide(ok);
  return ok;
}

// Without a cell nothing is created, and the other methods then meet a nil editor. The editor is
// made once and kept for later shows, while the format dialog is made anew on each show because
// FormHide frees it.
void TfrMemoEditorForm::FormShow(TObject*) {
  if (memoView_ == nullptr) return;
  if (editor_ == nullptr) {
    editor_ = new TMemo(this);
    editor_->SetParent(textTS_);
    editor_->SetAlign(alClient);
    editor_->SetOnKeyDown(TKeyEvent::Bind<&TfrMemoEditorForm::EditorKeyDown>(this));
  }
  ApplyWordWrap();
  // Freed when the dialog hides; this form alone decides when.
  if (formatDialog_ == nullptr) formatDialog_ = new TfrFormatEditorForm(nullptr);
  // The format page works on the dialog's own format object, so a cancelled edit leaves the cell's
  // format as it was.
  formatDialog_->EditedFormat()->Assign(memoView_->DisplayFormat());
  formatDialog_->HostControls(formatTS_);
  // The cell's font at its own height, in black so that any colour reads.
  editor_->SetFont(memoView_->Font());
  editor_->Font()->SetColor(clBlack);
  // One Unicode editor serves every character set: the text reaches it and
  // comes back unchanged.
  editor_->SetText(memoView_->Text());
  editor_->SetSelStart(0);
  if (editor_->CanFocus()) editor_->SetFocus();
  // The layout starts at the bottom right corner and goes left and up. In a client area of 400 by
  // 300 with buttons of 75 by 25, both buttons get top 271, Cancel starts at 321 and OK at 242,
  // and the page control is 267 high.
  const int top = ClientHeight() - kGap - cancelB_->Height();
  cancelB_->SetBounds(ClientWidth() - kGap - cancelB_->Width(), top, cancelB_->Width(),
                      cancelB_->Height());
  okB_->SetBounds(cancelB_->Left() - kGap - okB_->Width(), top, okB_->Width(), okB_->Height());
  pageControl1_->SetBounds(0, 0, ClientWidth(), top - kGap);
}

// The text is taken on a cancel as well, so Text() alone does not tell whether the user agreed;
// the result of Execute does. The order below matters: the controls leave the page before their
// dialog is freed, and the cell takes the format while the dialog that holds it still exists.
void TfrMemoEditorForm::FormHide(bool Ok) {
  if (editor_ != nullptr) text_ = editor_->Text();
  if (formatDialog_ == nullptr) return;
  formatDialog_->UnhostControls();
  if (Ok && memoView_ != nullptr) memoView_->SetDisplayFormat(formatDialog_->EditedFormat());
  FreeObject(formatDialog_);
  formatDialog_ = nullptr;
}

// Enter alone must stay a line break, so OK needs Ctrl with it. Setting Key to 0 marks the key as
// handled and keeps it from the editor.
void TfrMemoEditorForm::EditorKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
  if (Key == VK_RETURN && (Shift & ssCtrl) != 0) {
    SetModalResult(mrOk);
    Key = 0;
  } else if (Key == VK_ESCAPE) {
    SetModalResult(mrCancel);
    Key = 0;
  } else if (Key == kKeyA && (Shift & ssCtrl) != 0) {
    editor_->WidgetAs<QPlainTextEdit>()->selectAll();
    Key = 0;
  }
}

void TfrMemoEditorForm::WordWrapClick(TObject*) { ApplyWordWrap(); }

void TfrMemoEditorForm::ApplyWordWrap() {
  if (editor_ == nullptr) return;
  auto* edit = editor_->WidgetAs<QPlainTextEdit>();
  const bool wrap = wordWrapB_->Down();
  edit->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  // Wrapped lines end at the editor's width, so there is nothing to scroll sideways.
  edit->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// The position counts the document's UTF-16 units, not the bytes of the std::string text, so it
// must not be used as an index into Text().
int TfrMemoEditorForm::Caret() const {
  return editor_ == nullptr ? 0 : editor_->WidgetAs<QPlainTextEdit>()->textCursor().position();
}

void TfrMemoEditorForm::InsertAt(int Caret, const std::string& Value, bool IntoBrackets) {
  if (editor_ == nullptr || Value.empty()) return;
  auto* edit = editor_->WidgetAs<QPlainTextEdit>();
  QTextCursor cursor(edit->document());
  // characterCount includes the closing paragraph mark: "abc" counts 4 and an empty document 1, so
  // the last valid positions are 3 and 0.
  int at = std::clamp(Caret, 0, edit->document()->characterCount() - 1);
  // A format tag belongs to the expression before the caret. In "[x]" with the caret at 3 the
  // character before it is "]", so the tag goes in at 2 and gives "[x #d…]".
  if (IntoBrackets && at > 0 && edit->document()->characterAt(at - 1) == QLatin1Char(']')) --at;
  cursor.setPosition(at);
  cursor.insertText(ToQString(Value));
  // Leaves the caret behind the inserted text, ready for further typing.
  edit->setTextCursor(cursor);
}

void TfrMemoEditorForm::LocalFormatClick(TObject*) {
  // Read before the dialog opens, as ExprClick and AggregateClick do too.
  const int caret = Caret();
  Owned<TfrFormatEditorForm> dialog = MakeOwned<TfrFormatEditorForm>(nullptr);
  if (!dialog->Execute()) return;
  InsertAt(caret, FormatTag(*dialog->EditedFormat(), LocaleDecimalSeparator()), true);
}

void TfrMemoEditorForm::ExprClick(TObject*) {
  if (!expressionSource_ || memoView_ == nullptr) return;
  const int caret = Caret();
  const std::string expression = expressionSource_();
  if (expression.empty()) return;
  // The expression comes with its own delimiters, so after a "]" it starts a new pair instead of
  // going into the old one.
  InsertAt(caret, ExpressionInDelimiters(expression, memoView_->ExpressionDelimiters()), false);
}

void TfrMemoEditorForm::AggregateClick(TObject*) {
  const int caret = Caret();
  Owned<TfrSysMemoEditorForm> dialog = MakeOwned<TfrSysMemoEditorForm>(nullptr);
  dialog->SetAggregateOnly(true);
  if (dialog->Execute()) InsertAt(caret, dialog->TextOut(), false);
}

KALO_PUBLISHED(TfrMemoEditorForm) {}
KALO_WIDGET_CLASS(TfrMemoEditorForm);

// Text is left untouched on a cancel. The form is freed on each way out, so the text is copied
// before the return.
bool frEditMemoText(TfrxCustomMemoView* Memo, std::string& Text) {
  Owned<TfrMemoEditorForm> form = MakeOwned<TfrMemoEditorForm>(nullptr);
  form->SetMemoView(Memo);
  if (!form->Execute()) return false;
  Text = form->Text();
  return true;
}
