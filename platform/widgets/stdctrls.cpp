/*
 * Builds the program's controls on Qt widgets and keeps the two in step. Text goes one way through
 * caption_ and the CaptionChanged overrides into the widget; edits, memos and combo boxes read it
 * back from the widget, since the user may have changed it. In the other direction, constructors
 * connect Qt signals to lambdas that call Click or raise OnChange. Item lists and memo lines go
 * through TWidgetStrings, whose closures hold the raw widget pointer, so the strings object must
 * not be used after its widget is gone. The tables at the end publish the properties with their
 * defaults.
 */
#include "platform/widgets/stdctrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <cmath>

#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/safe_free.h"
#include "platform/widgets/widget_classes.h"

// --- TWidgetStrings ---------------------------------------------------------

void TWidgetStrings::CheckIndex(int Index, int Limit) const {
  // Limit is inclusive. Get and Delete pass Count() - 1, which is -1 for an empty list, so even
  // index 0 is refused there.
  if (Index < 0 || Index > Limit) throw EListError(Format("%s (%d)", _SListIndexError, Index));
}

std::string TWidgetStrings::Get(int Index) const {
  // The closures index the widget without a check of their own, so this test has to come first.
  // For a memo, Count and get each split the whole text anew, which makes a loop over all lines
  // costly on long texts.
  CheckIndex(Index, Count() - 1);
  return access_.get(Index);
}

void TWidgetStrings::Insert(int Index, const std::string& S) {
  // One more than Get allows: with 3 items, index 3 appends.
  CheckIndex(Index, Count());
  access_.insert(Index, S);
}

void TWidgetStrings::Delete(int Index) {
  CheckIndex(Index, Count() - 1);
  access_.remove(Index);
}

// --- TLabel -----------------------------------------------------------------

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, new QLabel) {
  label_ = WidgetAs<QLabel>();
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::CaptionChanged() {
  // "&" marks the accelerator, "&&" stands for itself; with a focus control
  // Qt reads the marks itself.
  QString text = ToQString(caption_);
  // This branch must agree with the buddy set in SetFocusControl: QLabel treats "&" as a mark only
  // while it has a buddy and draws it literally otherwise.
  if (hasFocusControl_) {
    label_->setText(text);
    return;
  }
  // The doubled marks are parked as \x01 so that removing the single ones spares them: "A&&B &C"
  // becomes "A\x01B &C", then "A\x01B C", then "A&B C".
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  label_->setText(text);
}

bool TLabel::WordWrap() const { return label_->wordWrap(); }
void TLabel::SetWordWrap(bool Value) { label_->setWordWrap(Value); }

void TLabel::SetFocusControl(TWinControl* Value) {
  label_->setBuddy(Value == nullptr ? nullptr : Value->Widget());
  // Set before CaptionChanged, which picks its branch by this flag; the same caption_ has to be
  // put into the label again because its marks now read differently.
  hasFocusControl_ = Value != nullptr;
  CaptionChanged();
}

TSize TLabel::TextExtent(int32_t WrapWidth) const {
  // A wrapping label gets its height from the given width; without wrapping WrapWidth plays no
  // part.
  if (label_->wordWrap()) return {WrapWidth, label_->heightForWidth(WrapWidth)};
  QSize size = label_->sizeHint();
  return {size.width(), size.height()};
}

// --- TCustomEdit ------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner, QWidget* Widget) : TWinControl(AOwner, Widget) {
  // The handler calls SetSelStart and SetSelLength, which are pure virtual in this class, so it
  // relies on the derived edit being fully built when the event arrives.
  InstallEventHandler(this, kEvControlExit, TComEventHandler::Bind<&TCustomEdit::hnd_Exit>(this));
}

void TCustomEdit::hnd_Exit(TComEvent& event) {
  // Going through the virtual pair lets this one handler serve both the line edit and the memo.
  // The event is passed on afterwards, with the caret already at the start.
  SetSelStart(0);
  SetSelLength(0);
  PassEvent(event);
}

void TCustomEdit::Change() { Changed(onChange_); }

// --- TEdit ------------------------------------------------------------------

TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner, new QLineEdit) {
  edit_ = WidgetAs<QLineEdit>();
  // textChanged also comes for text set by code, so SetText raises OnChange just as typing does;
  // setting the text it already has raises nothing.
  Connect(edit_, &QLineEdit::textChanged, [this] { Change(); });
}

void TEdit::SetPasswordChar(char Value) {
  passwordChar_ = Value;
  edit_->setEchoMode(Value == 0 ? QLineEdit::Normal : QLineEdit::Password);
}

std::string TEdit::Caption() const { return FromQString(edit_->text()); }
void TEdit::AdjustHeight() {
  // The widget takes the control's font first, because sizeHint computes the height from the font
  // the widget has.
  edit_->setFont(Font()->ToQFont());
  SetHeight(edit_->sizeHint().height());
}
void TEdit::CaptionChanged() { edit_->setText(ToQString(caption_)); }
int32_t TEdit::SelStart() const {
  // Both cases are needed: selectionStart is -1 without a selection, and with one the caret may
  // stand at either end. With characters 2 and 3 selected from left to right the caret is at 4,
  // but the start is 2.
  return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}
void TEdit::SetSelStart(int32_t Value) { edit_->setCursorPosition(Value); }
int32_t TEdit::SelLength() const { return static_cast<int32_t>(edit_->selectedText().size()); }
void TEdit::SetSelLength(int32_t Value) {
  // The start is read before the selection changes. With start 2 and Value 3 the selection covers
  // 2 to 5 and SelStart still gives 2; zero or a negative Value drops the selection and leaves the
  // caret at its start.
  int32_t start = SelStart();
  if (Value <= 0)
    edit_->setCursorPosition(start);
  else
    edit_->setSelection(start, Value);
}
bool TEdit::ReadOnly() const { return edit_->isReadOnly(); }
void TEdit::SetReadOnly(bool Value) { edit_->setReadOnly(Value); }
// 32767 is QLineEdit's own default limit and stands for "no limit" here, reported as 0. An
// explicit limit of 32767 therefore also reads back as 0.
int32_t TEdit::MaxLength() const { return edit_->maxLength() == 32767 ? 0 : edit_->maxLength(); }
void TEdit::SetMaxLength(int32_t Value) { edit_->setMaxLength(Value <= 0 ? 32767 : Value); }

TAlignment TEdit::Alignment() const {
  Qt::Alignment a = edit_->alignment();
  // The flags are tested one by one, so an alignment with neither the right nor the centre flag
  // counts as left.
  return a & Qt::AlignRight ? taRightJustify : a & Qt::AlignHCenter ? taCenter : taLeftJustify;
}

void TEdit::SetAlignment(TAlignment Value) {
  Qt::Alignment h = Value == taRightJustify ? Qt::AlignRight
                    : Value == taCenter     ? Qt::AlignHCenter
                                            : Qt::AlignLeft;
  // setAlignment replaces both directions at once, so the vertical centring has to be given again.
  edit_->setAlignment(h | Qt::AlignVCenter);
}

// --- TCustomMemo ------------------------------------------------------------

void TCustomMemo::SetMaxLength(int32_t Value) {
  // Stored before the text is cut, as setPlainText runs the textChanged handler, which compares
  // against maxLength_. With 10 characters and a new limit of 4, the handler sees 4, finds it
  // within the limit and calls Change.
  maxLength_ = Value < 0 ? 0 : Value;
  if (maxLength_ > 0 && memo_->toPlainText().size() > maxLength_)
    memo_->setPlainText(memo_->toPlainText().left(maxLength_));
}

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner, new QPlainTextEdit) {
  memo_ = WidgetAs<QPlainTextEdit>();
  Connect(memo_, &QPlainTextEdit::textChanged, [this] {
    const QString text = memo_->toPlainText();
    if (maxLength_ > 0 && text.size() > maxLength_) {
      // This re-enters the handler before it returns; the inner run finds exactly maxLength_
      // characters and goes on to Change, so the nesting ends there.
      memo_->setPlainText(text.left(maxLength_));
      // setPlainText leaves the caret at the start of the text, and further typing would land
      // there.
      memo_->moveCursor(QTextCursor::End);
      return;  // the cut text reports the change
    }
    Change();
  });
  // The closures below copy this pointer rather than this, so they depend on the widget alone.
  QPlainTextEdit* memo = memo_;
  auto lines = [memo] {
    // "a\nb\n" splits into "a", "b" and "", and dropping the last gives two lines, the same as for
    // "a\nb". An empty text splits into one empty string and so gives no lines. Only one empty
    // tail is dropped: "a\n\n" keeps its empty second line.
    QStringList all = memo->toPlainText().split(QLatin1Char('\n'));
    if (!all.isEmpty() && all.back().isEmpty()) all.pop_back();  // the text ends with a line end
    return all;
  };
  auto store = [memo](const QStringList& all) {
    // Each line gets a line end, the last one too, so that lines() reads back what was stored.
    // Without it a list of one empty line would be stored as an empty text and read back as no
    // lines.
    memo->setPlainText(all.isEmpty() ? QString() : all.join(QLatin1Char('\n')) + QLatin1Char('\n'));
  };
  // The initializers are positional and must keep the order of the Access members: count, get,
  // insert, remove, clear.
  lines_ = new TWidgetStrings({[lines] { return static_cast<int>(lines().size()); },
                               [lines](int i) { return FromQString(lines()[i]); },
                               [lines, store](int i, const std::string& s) {
                                 // Insertion and removal rewrite the whole text, so textChanged
                                 // follows, and with it OnChange and the MaxLength cut, for lines
                                 // changed by code as well.
                                 QStringList all = lines();
                                 all.insert(i, ToQString(s));
                                 store(all);
                               },
                               [lines, store](int i) {
                                 QStringList all = lines();
                                 all.removeAt(i);
                                 store(all);
                               },
                               [memo] { memo->clear(); }});
}

// The strings were created without an owner, so the memo frees them itself. This body runs before
// the base destructors.
TCustomMemo::~TCustomMemo() { FreeObject(lines_); }

std::string TCustomMemo::Caption() const {
  QString text = memo_->toPlainText();
  // The widget separates lines with "\n", callers get "\r\n". Selection positions count the
  // widget's form: in "a\nb" the "b" is at 2, while in the returned caption it is at 3.
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return FromQString(text);
}

void TCustomMemo::CaptionChanged() {
  QString text = ToQString(caption_);
  // Bare "\n" ends are accepted as they are, but come back from Caption as "\r\n".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  memo_->setPlainText(text);
}

int32_t TCustomMemo::SelStart() const { return memo_->textCursor().selectionStart(); }
void TCustomMemo::SetSelStart(int32_t Value) {
  // textCursor returns a copy, so nothing moves until setTextCursor hands it back. setPosition
  // moves the anchor too, which drops any selection.
  QTextCursor c = memo_->textCursor();
  c.setPosition(Value);
  memo_->setTextCursor(c);
}
int32_t TCustomMemo::SelLength() const {
  QTextCursor c = memo_->textCursor();
  return c.selectionEnd() - c.selectionStart();
}
void TCustomMemo::SetSelLength(int32_t Value) {
  QTextCursor c = memo_->textCursor();
  int start = c.selectionStart();
  // Collapses the old selection to its start; KeepAnchor then stretches a new one from there.
  // Start 2 and Value 3 give anchor 2 and caret 5, and a Value of 0 or less leaves just the caret.
  c.setPosition(start);
  if (Value > 0) c.setPosition(start + Value, QTextCursor::KeepAnchor);
  memo_->setTextCursor(c);
}
bool TCustomMemo::ReadOnly() const { return memo_->isReadOnly(); }
void TCustomMemo::SetReadOnly(bool Value) { memo_->setReadOnly(Value); }

// --- Buttons ----------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner, QAbstractButton* Button)
    : TWinControl(AOwner, Button), button_(Button) {}

void TButtonControl::CaptionChanged() { button_->setText(ToQString(caption_)); }
bool TButtonControl::Checked() const { return button_->isChecked(); }
void TButtonControl::SetChecked(bool Value) { button_->setChecked(Value); }

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner, new QPushButton) {
  Connect(Button(), &QPushButton::clicked, [this] { Click(); });
}

// The cast holds because the constructor creates a QPushButton and nothing replaces it.
bool TButton::Default() const { return static_cast<QPushButton*>(Button())->isDefault(); }
void TButton::SetDefault(bool Value) { static_cast<QPushButton*>(Button())->setDefault(Value); }

void TButton::Click() {
  TDispatchScope scope(this);
  // Before the handler, which may still cancel the closing (mrNone) or free
  // the form with the button (the scope keeps both alive until we return).
  TCustomForm* form = modalResult_ != 0 ? GetParentForm(this) : nullptr;
  // A handler that sets its own answer on the form comes later and so overrides this one. With
  // modalResult_ 0 form stays null and the form's answer is not touched here, even when the
  // handler throws.
  if (form != nullptr) form->SetModalResult(modalResult_);
  try {
    TControl::Click();
  } catch (...) {
    // A failed handler leaves the form open, so that the user can mend it.
    if (form != nullptr) form->SetModalResult(mrNone);
    // The caller still gets the error; only the answer has been taken back.
    throw;
  }
}

TCheckBox::TCheckBox(TComponent* AOwner) : TButtonControl(AOwner, new QCheckBox) {
  // toggled rather than clicked, so that SetChecked from code runs Click too; setting the state it
  // already has raises nothing.
  Connect(Button(), &QCheckBox::toggled, [this] { Click(); });
}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner, new QRadioButton) {
  // Moving the choice within a group toggles two buttons, the old one off and the new one on; the
  // test lets only the new one report a click.
  Connect(Button(), &QRadioButton::toggled, [this](bool on) {
    if (on) Click();
  });
}

// --- Combo and list boxes -----------------------------------------------------

TCustomListControl::TCustomListControl(TComponent* AOwner, QWidget* Widget,
                                       TWidgetStrings::Access Items)
    : TWinControl(AOwner, Widget), items_(new TWidgetStrings(std::move(Items))) {}

TCustomListControl::~TCustomListControl() { FreeObject(items_); }

namespace {

QComboBox* NewComboBox() {
  auto* combo = new QComboBox;
  // Has to happen before the TComboBox constructor body, since lineEdit() is null for a combo box
  // that is not editable.
  combo->setEditable(true);
  return combo;
}

TWidgetStrings::Access ComboItems(QComboBox* c) {
  return {[c] { return c->count(); }, [c](int i) { return FromQString(c->itemText(i)); },
          [c](int i, const std::string& s) { c->insertItem(i, ToQString(s)); },
          [c](int i) { c->removeItem(i); }, [c] { c->clear(); }};
}

// takeItem removes the row and gives its item to the caller, hence the delete. item(i) is null for
// a row that does not exist, so get relies on the index check in TWidgetStrings::Get.
TWidgetStrings::Access ListItems(QListWidget* l) {
  return {[l] { return l->count(); }, [l](int i) { return FromQString(l->item(i)->text()); },
          [l](int i, const std::string& s) { l->insertItem(i, ToQString(s)); },
          [l](int i) { delete l->takeItem(i); }, [l] { l->clear(); }};
}

}  // namespace

// The widget is made before the delegated constructor runs, because the base class needs it twice:
// as the control's widget and inside the item closures.
TComboBox::TComboBox(TComponent* AOwner) : TComboBox(AOwner, NewComboBox()) {}

TComboBox::TComboBox(TComponent* AOwner, QComboBox* Combo)
    : TCustomListControl(AOwner, Combo, ComboItems(Combo)), combo_(Combo) {
  // Typing in an editable combo box goes to its line edit, a separate child widget, which is
  // therefore announced as well.
  AddInputWidget(combo_->lineEdit());
  Connect(combo_, &QComboBox::currentTextChanged, [this] { Changed(onChange_); });
}

std::string TComboBox::Caption() const { return FromQString(combo_->currentText()); }
// Changes the typed text only and selects no item, so ItemIndex may still name the item chosen
// before.
void TComboBox::CaptionChanged() { combo_->setEditText(ToQString(caption_)); }
int32_t TComboBox::ItemIndex() const { return combo_->currentIndex(); }
void TComboBox::SetItemIndex(int32_t Value) { combo_->setCurrentIndex(Value); }

TListBox::TListBox(TComponent* AOwner) : TListBox(AOwner, new QListWidget) {}

TListBox::TListBox(TComponent* AOwner, QListWidget* List)
    : TCustomListControl(AOwner, List, ListItems(List)), list_(List) {
  // Only a click on an item counts, not one on the empty area. Unlike a check box, the list raises
  // no click when SetItemIndex changes the choice from code.
  Connect(list_, &QListWidget::itemClicked, [this] { Click(); });
}

int32_t TListBox::ItemIndex() const { return list_->currentRow(); }
void TListBox::SetItemIndex(int32_t Value) { list_->setCurrentRow(Value); }

// --- Group boxes and panels -------------------------------------------------

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner, new QGroupBox) {
  Widget()->setFocusPolicy(Qt::NoFocus);
}

void TGroupBox::CaptionChanged() {
  WidgetAs<QGroupBox>()->setTitle(ToQString(caption_));
  // The room inside the frame depends on the title, so the aligned children are placed again.
  AlignControls();
}

QRect TGroupBox::AlignArea() const { return Widget()->contentsRect(); }

void TGroupBox::SetTitleFont(const TFont* Font) {
  if (Font == nullptr) {
    Widget()->setStyleSheet(QString());
    return;
  }
  // A style rule of the title alone leaves the font of the box's controls.
  QFont f = Font->ToQFont();
  QColor c = ToQColor(Font->Color());
  // Each arg call fills the lowest marker left, so the calls must follow the order %1 to %5. A
  // bold 10 point black font "Sans" gives font-family: "Sans"; font-size: 10pt; font-weight: bold;
  // font-style: normal; color: #000000.
  Widget()->setStyleSheet(QStringLiteral("QGroupBox::title { font-family: \"%1\"; font-size: "
                                         "%2pt; font-weight: %3; font-style: %4; color: %5; }")
                              .arg(f.family())
                              .arg(f.pointSize())
                              .arg(f.bold() ? QStringLiteral("bold") : QStringLiteral("normal"))
                              .arg(f.italic() ? QStringLiteral("italic") : QStringLiteral("normal"))
                              .arg(c.name()));
}

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner, new QFrame) {
  auto* frame = WidgetAs<QFrame>();
  // Matches the initial bevelOuter_ (bvRaised), as ApplyFrame does not run until a setter calls
  // it.
  frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
  frame->setFocusPolicy(Qt::NoFocus);
  text_ = new QLabel(frame);
  text_->setAlignment(Qt::AlignCenter);
  // The caption label covers the whole panel; without this attribute it would take the mouse
  // events meant for the panel.
  text_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TPanel::CaptionChanged() { text_->setText(ToQString(caption_)); }

void TPanel::SetBevelOuter(TPanelBevel Value) {
  // No realignment here, unlike in the two setters below: BorderInset does not count the bevel, so
  // the children's area stays the same.
  bevelOuter_ = Value;
  ApplyFrame();
}

void TPanel::SetBorderStyle(TFormBorderStyle Value) {
  if (Value == borderStyle_) return;
  borderStyle_ = Value;
  ApplyFrame();
  AlignControls();
}

void TPanel::SetBorderWidth(int32_t Value) {
  // Clamped before the comparison, so -5 on a panel with width 0 is no change and causes no
  // realignment.
  Value = std::max(Value, 0);
  if (Value == borderWidth_) return;
  borderWidth_ = Value;
  ApplyFrame();
  AlignControls();
}

namespace {
void ApplyBevel(QFrame* frame, TPanelBevel Bevel) {
  switch (Bevel) {
    case bvLowered:
      frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      break;
    case bvRaised:
      frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
      break;
    // Covers both bvNone and bvSpace.
    default:
      frame->setFrameStyle(QFrame::NoFrame);
      break;
  }
}
}  // namespace

void TPanel::ApplyFrame() {
  auto* frame = WidgetAs<QFrame>();
  // A border takes precedence over the bevel, whose value is kept in bevelOuter_ and shows again
  // once the border is set back to bsNone.
  if (borderStyle_ != bsNone) {
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
  } else {
    ApplyBevel(frame, bevelOuter_);
  }
  // A frame keeps its own width as the widget's contents margins; the
  // border's gap comes inside it.
  const int inside = frame->frameWidth() + borderWidth_;
  // frameWidth is read after the style is set, because the style determines it. A line of 1 and a
  // border width of 4 give 5 pixels on each side.
  frame->setContentsMargins(inside, inside, inside, inside);
}

int32_t TPanel::BorderInset() const { return borderWidth_ + (borderStyle_ != bsNone ? 1 : 0); }

// The inset counts on both sides: with inset 5 a width of 100 leaves 90, and a width of 8 would
// give -2 and is held at 0. SetClientWidth goes the other way, from 90 to 100.
int32_t TPanel::ClientWidth() const { return std::max(Width() - 2 * BorderInset(), 0); }
void TPanel::SetClientWidth(int32_t Value) { SetWidth(Value + 2 * BorderInset()); }
int32_t TPanel::ClientHeight() const { return std::max(Height() - 2 * BorderInset(), 0); }
void TPanel::SetClientHeight(int32_t Value) { SetHeight(Value + 2 * BorderInset()); }

QRect TPanel::AlignArea() const {
  const int32_t inset = BorderInset();
  return TWinControl::AlignArea().adjusted(inset, inset, -inset, -inset);
}

bool TPanel::WidgetEvent(QEvent* Event) {
  if (Event->type() == QEvent::Resize) {
    // Keeps the caption centred over the whole panel at its new size; lower() puts it behind the
    // panel's other children so that it does not cover them.
    text_->setGeometry(Widget()->rect());
    text_->lower();
  }
  return TWinControl::WidgetEvent(Event);
}

// --- TSplitter --------------------------------------------------------------

TSplitter::TSplitter(TComponent* AOwner) : TControl(AOwner, new QFrame) {
  WidgetAs<QFrame>()->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Widget()->setCursor(Qt::SplitHCursor);
  SetAlign(alLeft);
  SetWidth(3);
  InstallEventHandler(this, kEvControlParentChange,
                      TComEventHandler::Bind<&TSplitter::hnd_ParentChange>(this));
}

TSplitter::~TSplitter() {
  // The handler sits on the parent, not on the splitter, so the parent would otherwise go on
  // calling a destroyed object at its next rescaling.
  if (Parent() != nullptr)
    RemoveEventHandler(Parent(), kEvControlScale,
                       TComEventHandler::Bind<&TSplitter::hnd_ParentScale>(this));
}

void TSplitter::hnd_ParentChange(TComEvent& event) {
  // Read before PassEvent, while Parent() still gives the parent being left.
  TWinControl* old = Parent();
  TWinControl* next = static_cast<TEvent_Control_ParentChange*>(event.Data)->NewParent;
  auto scale = TComEventHandler::Bind<&TSplitter::hnd_ParentScale>(this);
  if (old != nullptr) RemoveEventHandler(old, kEvControlScale, scale);
  PassEvent(event);
  if (next == nullptr) return;
  // The first parent has no predecessor to compare with, so minSize_ is taken to be meant for the
  // smallest form font size. Going from font size 8 to 12 turns 30 into 30 * 12 / 8 = 45; a size
  // of 0 skips the division. Detaching returned above and leaves minSize_ as it is.
  int32_t oldSize = old != nullptr ? old->Font()->Size() : GetMinFormFontSize();
  if (oldSize != 0)
    minSize_ = static_cast<int32_t>(
        std::lround(static_cast<double>(minSize_) * next->Font()->Size() / oldSize));
  // Installed after the rescaling above; from here on the new parent's own rescalings arrive in
  // hnd_ParentScale.
  InstallEventHandler(next, kEvControlScale, scale);
}

void TSplitter::hnd_ParentScale(TComEvent& event) {
  auto* d = static_cast<TEvent_Control_Scale*>(event.Data);
  // Multiplies in double before dividing and rounds once, halves away from zero: 5 scaled by 1/2
  // is 2.5 and becomes 3.
  if (d->D != 0)
    minSize_ = static_cast<int32_t>(std::lround(static_cast<double>(minSize_) * d->M / d->D));
}

KALO_PUBLISHED(TLabel) {
  p.Property("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap).Default(0);
}

KALO_PUBLISHED(TCustomEdit) {
  p.Property("Text", &TCustomEdit::Text, &TCustomEdit::SetText);
  p.Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(0);
  p.Event<TNotifyEvent>("OnChange", "TNotifyEvent", &TCustomEdit::OnChange,
                        &TCustomEdit::SetOnChange);
}

KALO_PUBLISHED(TEdit) {
  // The default 0 fits an untouched line edit because MaxLength turns Qt's 32767 into 0.
  p.Property("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength).Default(0);
  p.Property("PasswordChar", &TEdit::PasswordChar, &TEdit::SetPasswordChar).Default(0);
}

// Lines and the inherited Text both write the memo's single text, so whichever is set later
// replaces the other.
KALO_PUBLISHED(TCustomMemo) { p.Property("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines); }

KALO_PUBLISHED(TButton) {
  p.Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
  p.Property("Default", &TButton::Default, &TButton::SetDefault).Default(0);
  p.Property("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(0);
}

// Check boxes and radio buttons store whether they are checked; buttons do not.
using TCheckedSetter = void (TButtonControl::*)(bool);
KALO_PUBLISHED(TCheckBox) {
  // Setting this to a new state goes through SetChecked and so runs Click, as a user's click does.
  p.Property<bool, TCheckedSetter>("Checked", &TButtonControl::Checked, &TButtonControl::SetChecked)
      .Default(0);
}

KALO_PUBLISHED(TRadioButton) {
  p.Property<bool, TCheckedSetter>("Checked", &TButtonControl::Checked, &TButtonControl::SetChecked)
      .Default(0);
}

KALO_PUBLISHED(TCustomListControl) {
  p.Property("Items", &TCustomListControl::Items, &TCustomListControl::SetItems);
  p.Property("ItemIndex", &TCustomListControl::ItemIndex, &TCustomListControl::SetItemIndex)
      .Default(-1);
}

KALO_PUBLISHED(TComboBox) {
  p.Property("Text", &TComboBox::Text, &TComboBox::SetText);
  p.Event<TNotifyEvent>("OnChange", "TNotifyEvent", &TComboBox::OnChange, &TComboBox::SetOnChange);
}

// These defaults repeat the initial values of TPanel's fields in the header; a change to one needs
// the same change to the other.
KALO_PUBLISHED(TPanel) {
  p.Property("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter).Default(bvRaised);
  p.Property("BorderStyle", &TPanel::BorderStyle, &TPanel::SetBorderStyle).Default(bsNone);
  p.Property("BorderWidth", &TPanel::BorderWidth, &TPanel::SetBorderWidth).Default(0);
}

KALO_PUBLISHED(TSplitter) {
  // The same 30 as the initial minSize_; a splitter that has been rescaled no longer has this
  // value.
  p.Property("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).Default(30);
}

// The classes listed can be constructed without arguments; the shared bases, such as TCustomEdit
// and TButtonControl, cannot and are left out.
KALO_WIDGET_CLASS(TLabel);
KALO_WIDGET_CLASS(TEdit);
KALO_WIDGET_CLASS(TMemo);
KALO_WIDGET_CLASS(TButton);
KALO_WIDGET_CLASS(TCheckBox);
KALO_WIDGET_CLASS(TRadioButton);
KALO_WIDGET_CLASS(TComboBox);
KALO_WIDGET_CLASS(TListBox);
KALO_WIDGET_CLASS(TGroupBox);
KALO_WIDGET_CLASS(TPanel);
KALO_WIDGET_CLASS(TSplitter);
