#include "platform/widgets/dbedits.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <cmath>

#include "platform/classes/fields.h"
#include "platform/rtl/date_time.h"
#include "platform/widgets/date_typing.h"
#include "platform/widgets/dbctrls.h"
#include "platform/widgets/qt_text.h"

TFieldLinkOwner::TFieldLinkOwner(TWinControl* Control, TNotifyEvent Show, TNotifyEvent Write) {
  link_->SetControl(Control);
  link_->SetOnDataChange(Show);
  link_->SetOnEditingChange(Show);
  link_->SetOnActiveChange(Show);
  link_->SetOnUpdateData(Write);
  link_->SetOnFocusControl(TFocusControlEvent::FromFunction<&FocusLinkedControl>(Control));
}

bool TFieldLinkOwner::AnswerDataLink(TMessage& Message) const {
  if (Message.Msg != CM_GETDATALINK) return false;
  Message.Result = reinterpret_cast<intptr_t>(static_cast<TDataLink*>(link_.get()));
  return true;
}

namespace {

// A TDateTime counts days from this day.
const QDate kDayZero(1899, 12, 30);
// Stands for a null date: the box shows nothing for it.
const QDate kNoDate(100, 1, 1);

}  // namespace

// --- TDBMemo -------------------------------------------------------------------

TDBMemo::TDBMemo(TComponent* AOwner)
    : TMemo(AOwner),
      TFieldLinkOwner(this, TNotifyEvent::Bind<&TDBMemo::DataChange>(this),
                      TNotifyEvent::Bind<&TDBMemo::UpdateData>(this)) {
  auto* memo = static_cast<QPlainTextEdit*>(Widget());
  Connect(memo, &QPlainTextEdit::textChanged, [this] { UserEdited(); });
  ShowField();
}

void TDBMemo::SetDataSource(TDataSource* Value) {
  link_->SetDataSource(Value);
  ShowField();
}

void TDBMemo::SetReadOnly(bool Value) {
  link_->SetReadOnly(Value);
  ShowField();
}

void TDBMemo::DataChange(TObject*) {
  if (!enteringEdit_) ShowField();
}

void TDBMemo::ShowField() {
  TField* field = link_->Field();
  showing_ = true;
  SetText(field != nullptr ? field->AsString() : std::string());
  showing_ = false;
  shownText_ = Text();
  static_cast<QPlainTextEdit*>(Widget())->setReadOnly(field == nullptr || !link_->CanModify());
}

// Qt tells of format changes too (spelling marks, say): only a changed text
// is an edit.
void TDBMemo::UserEdited() {
  if (showing_) return;
  std::string typed = Text();
  if (typed == shownText_) return;
  // Going into edit tells of the record again; showing it would replace
  // the typed text and its undo steps with the stored one.
  enteringEdit_ = true;
  const bool editing = link_->Edit();
  enteringEdit_ = false;
  if (!editing) {
    ShowField();
    return;
  }
  shownText_ = typed;
  link_->Modified();
}

void TDBMemo::UpdateData(TObject*) {
  if (TField* field = link_->Field()) field->SetAsString(Text());
}

bool TDBMemo::WidgetEvent(QEvent* Event) {
  if (Event->type() == QEvent::FocusOut && link_->IsModified()) link_->UpdateRecord();
  return TMemo::WidgetEvent(Event);
}

void TDBMemo::WndProc(TMessage& Message) {
  if (!AnswerDataLink(Message)) TMemo::WndProc(Message);
}

// --- TDBComboBox ---------------------------------------------------------------

TDBComboBox::TDBComboBox(TComponent* AOwner)
    : TComboBox(AOwner),
      TFieldLinkOwner(this, TNotifyEvent::Bind<&TDBComboBox::DataChange>(this),
                      TNotifyEvent::Bind<&TDBComboBox::UpdateData>(this)),
      values_(MakeOwned<TStringList>()) {
  auto* combo = static_cast<QComboBox*>(Widget());
  combo->setEditable(false);
  Connect(combo, &QComboBox::activated, [this](int index) { UserChose(index); });
}

void TDBComboBox::SetDataSource(TDataSource* Value) {
  link_->SetDataSource(Value);
  DataChange(this);
}

void TDBComboBox::SetValues(TStrings* Value) {
  values_->Assign(Value);
  DataChange(this);
}

std::string TDBComboBox::ValueOf(int32_t Index) const {
  if (Index < 0) return std::string();
  if (values_->Count() == 0) return Index < Items()->Count() ? Items()->Get(Index) : std::string();
  return Index < values_->Count() ? values_->Get(Index) : std::string();
}

void TDBComboBox::DataChange(TObject*) {
  TField* field = link_->Field();
  int32_t index = -1;
  if (field != nullptr && !field->IsNull()) {
    std::string value = field->Text();
    for (int32_t i = 0; i < Items()->Count() && index < 0; ++i)
      if (ValueOf(i) == value) index = i;
  }
  showing_ = true;
  SetItemIndex(index);
  showing_ = false;
}

void TDBComboBox::UserChose(int Index) {
  if (showing_) return;
  if (link_->Field() == nullptr || !link_->Edit()) {
    DataChange(this);
    return;
  }
  showing_ = true;
  SetItemIndex(Index);  // going into edit showed the field again
  showing_ = false;
  link_->Modified();
  link_->UpdateRecord();
}

void TDBComboBox::UpdateData(TObject*) {
  TField* field = link_->Field();
  if (field == nullptr) return;
  int32_t index = ItemIndex();
  if (index < 0)
    field->Clear();
  else
    field->SetText(ValueOf(index));
}

void TDBComboBox::WndProc(TMessage& Message) {
  if (!AnswerDataLink(Message)) TComboBox::WndProc(Message);
}

// --- TDBDateEdit ---------------------------------------------------------------

TDBDateEdit::TDBDateEdit(TComponent* AOwner)
    : TWinControl(AOwner, new QDateEdit),
      TFieldLinkOwner(this, TNotifyEvent::Bind<&TDBDateEdit::DataChange>(this),
                      TNotifyEvent::Bind<&TDBDateEdit::UpdateData>(this)) {
  edit_ = static_cast<QDateEdit*>(Widget());
  edit_->setCalendarPopup(true);
  edit_->setMinimumDate(kNoDate);
  edit_->setSpecialValueText(QStringLiteral(" "));
  SetDisplayFormat("dd/MM/yyyy");
  // Month and day names of the calendar in the program's language, whatever
  // the process locale.
  edit_->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
  SetBounds(0, 0, edit_->sizeHint().width(), edit_->sizeHint().height());
  // Without it the box would turn a typed day that does not exist into
  // another one (31/02 into 28/02).
  auto* line = edit_->findChild<QLineEdit*>();
  line->setValidator(new TDateTypingValidator(edit_, line->validator()));
  Connect(edit_, &QDateEdit::dateChanged, [this] { UserEdited(); });
  ShowField();
}

void TDBDateEdit::SetDataSource(TDataSource* Value) {
  link_->SetDataSource(Value);
  ShowField();
}

std::string TDBDateEdit::DisplayFormat() const { return FromQString(edit_->displayFormat()); }

void TDBDateEdit::SetDisplayFormat(const std::string& Value) {
  // Qt prints a pattern's "/" as it stands; for the system it is the place
  // of the date separator.
  edit_->setDisplayFormat(ToQString(ShownDateText(Value)));
}

std::string TDBDateEdit::Text() const {
  return edit_->date() == kNoDate ? std::string() : FromQString(edit_->text());
}

void TDBDateEdit::SetButtonEnabled(bool Value) {
  buttonEnabled_ = Value;
  edit_->setButtonSymbols(Value ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
}

void TDBDateEdit::DropDown() {
  if (!buttonEnabled_) return;
  QCalendarWidget* calendar = edit_->calendarWidget();
  if (edit_->date() != kNoDate) calendar->setSelectedDate(edit_->date());
  QWidget* popup = calendar->window();
  popup->move(edit_->mapToGlobal(QPoint(0, edit_->height())));
  popup->show();
  calendar->setFocus();
}

bool TDBDateEdit::CalendarShown() const {
  QCalendarWidget* calendar = edit_->calendarWidget();
  return calendar != nullptr && calendar->window() != edit_->window() &&
         calendar->window()->isVisible();
}

void TDBDateEdit::DataChange(TObject*) { ShowField(); }

void TDBDateEdit::ShowField() {
  TField* field = link_->Field();
  QDate date = kNoDate;
  if (field != nullptr && !field->IsNull())
    date = kDayZero.addDays(static_cast<qint64>(std::floor(field->AsDateTime())));
  showing_ = true;
  edit_->setDate(date);
  showing_ = false;
  edit_->setReadOnly(field == nullptr || !link_->CanModify());
}

void TDBDateEdit::UserEdited() {
  if (showing_) return;
  QDate chosen = edit_->date();
  if (!link_->Edit()) {
    ShowField();
    return;
  }
  if (edit_->date() != chosen) {
    showing_ = true;
    edit_->setDate(chosen);
    showing_ = false;
  }
  link_->Modified();
}

void TDBDateEdit::UpdateData(TObject*) {
  TField* field = link_->Field();
  if (field == nullptr) return;
  QDate date = edit_->date();
  if (date == kNoDate)
    field->Clear();
  else
    field->SetAsDateTime(static_cast<TDateTime>(kDayZero.daysTo(date)));
}

bool TDBDateEdit::TypeKey(const QKeyEvent& Key) {
  if (edit_->isReadOnly() || (Key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    return false;
  }
  const QString typed = Key.text();
  const std::optional<QString> blank = BlankDateText(edit_->displayFormat());
  if (typed.size() != 1 || !blank) return false;
  const QChar c = typed[0];
  // Separators are stepped over by the positions themselves.
  if (!c.isDigit()) return c.isPunct();
  QLineEdit* line = edit_->findChild<QLineEdit*>();
  QString text = line->text();
  int from = 0, to = 0;
  if (!IsTypedDateText(*blank, text)) {
    text = *blank;  // the empty box: typing starts with the day
  } else if (line->hasSelectedText()) {
    from = line->selectionStart();
    to = from + static_cast<int>(line->selectedText().size());
  } else {
    from = to = line->cursorPosition();
  }
  const std::optional<TDateTyped> result = TypeDateDigit(*blank, text, from, to, c);
  if (!result) return true;  // past the last position, as a masked edit
  {
    // The box would read a date into the text at each change and put back
    // the date it has: it hears of the text once the date is complete.
    const QSignalBlocker quiet(line);
    line->setText(result->Text);
    line->setCursorPosition(result->Cursor);
  }
  if (result->Text.contains(u'_')) return true;
  const QDate shown = edit_->date() != kNoDate ? edit_->date() : QDate::currentDate();
  const QDate date = TypedDate(edit_->displayFormat(), result->Text, shown.year());
  // A day that does not exist stays as typed; leaving the box brings back
  // the date it had.
  if (date.isValid() && date > kNoDate) {
    edit_->setDate(date);
    line->setCursorPosition(result->Cursor);
  }
  return true;
}

bool TDBDateEdit::WidgetEvent(QEvent* Event) {
  if (Event->type() == QEvent::FocusOut && link_->IsModified()) link_->UpdateRecord();
  if (Event->type() == QEvent::KeyPress) {
    return TWinControl::WidgetEvent(Event) || TypeKey(*static_cast<QKeyEvent*>(Event));
  }
  return TWinControl::WidgetEvent(Event);
}

void TDBDateEdit::WndProc(TMessage& Message) {
  if (!AnswerDataLink(Message)) TWinControl::WndProc(Message);
}
