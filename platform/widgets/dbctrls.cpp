/*
 * Ties an edit box, a check box and a row of navigation buttons to a dataset through data links.
 * When the link reports a change, the field controls show the field again. A user's change goes
 * the other way: the control asks the link for edit mode, marks it modified, and writes the field
 * in UpdateData. Both field controls raise showing_ while they set their own state, so that it is
 * not taken for the user's input. The navigator's link refreshes the enabled state of the buttons,
 * and their clicks call the dataset directly.
 */
#include "platform/widgets/dbctrls.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "core/sys/message_box.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/widget_classes.h"

// The pointer arrives untyped and must have been a TWinControl* when it was bound, because a cast
// from void* cannot adjust the address to a base class. That is why the constructors cast `this`
// first.
bool FocusLinkedControl(void* control, TObject*) {
  auto* c = static_cast<TWinControl*>(control);
  if (!c->CanFocus()) return false;
  c->SetFocus();
  return true;
}

// --- TDBEdit -------------------------------------------------------------------

TDBEdit::TDBEdit(TComponent* AOwner) : TEdit(AOwner), link_(MakeOwned<TFieldDataLink>()) {
  link_->SetControl(this);
  link_->SetOnDataChange(TNotifyEvent::Bind<&TDBEdit::DataChange>(this));
  link_->SetOnEditingChange(TNotifyEvent::Bind<&TDBEdit::EditingChange>(this));
  link_->SetOnUpdateData(TNotifyEvent::Bind<&TDBEdit::UpdateData>(this));
  link_->SetOnActiveChange(TNotifyEvent::Bind<&TDBEdit::DataChange>(this));
  link_->SetOnFocusControl(
      TFocusControlEvent::FromFunction<&FocusLinkedControl>(static_cast<TWinControl*>(this)));
  auto* edit = WidgetAs<QLineEdit>();
  Connect(edit, &QLineEdit::textEdited, [this] { UserEdited(); });
  ShowField();
}

void TDBEdit::SetDataSource(TDataSource* Value) {
  link_->SetDataSource(Value);
  ShowField();
}

void TDBEdit::SetReadOnly(bool Value) {
  link_->SetReadOnly(Value);
  ShowField();
}

void TDBEdit::DataChange(TObject*) { ShowField(); }

void TDBEdit::EditingChange(TObject*) { ShowField(); }

void TDBEdit::ShowField() {
  TField* field = link_->Field();
  std::string text;
  // While focused or editing, the box holds the field's Text(), the form that UpdateData hands
  // back to SetText; DisplayText() is only for looking at.
  if (field != nullptr) text = Focused() || link_->Editing() ? field->Text() : field->DisplayText();
  showing_ = true;
  SetText(text);
  showing_ = false;
  WidgetAs<QLineEdit>()->setReadOnly(field == nullptr || !link_->CanModify());
}

void TDBEdit::UserEdited() {
  if (showing_) return;
  auto* edit = WidgetAs<QLineEdit>();
  // Text and caret are taken before Edit(), which can run ShowField through EditingChange and
  // replace both.
  std::string typed = Text();
  int caret = edit->cursorPosition();
  if (!link_->Edit()) {
    ShowField();  // the dataset refuses: the field's value stays
    return;
  }
  // Going into edit shows the field again; what the user typed stays.
  if (Text() != typed) {
    showing_ = true;
    SetText(typed);
    showing_ = false;
    edit->setCursorPosition(caret);
  }
  // This only marks the link. The field gets the text in UpdateData, which the loss of focus asks
  // for through UpdateRecord.
  link_->Modified();
}

void TDBEdit::UpdateData(TObject*) {
  if (TField* field = link_->Field()) field->SetText(Text());
}

bool TDBEdit::WidgetEvent(QEvent* Event) {
  // Escape is consumed only when there is a change to drop; otherwise it goes on to TEdit like any
  // other key.
  if (Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape && link_->IsModified()) {
    link_->Reset();
    WidgetAs<QLineEdit>()->selectAll();
    return true;
  }
  if (Event->type() == QEvent::FocusOut && link_->IsModified()) {
    try {
      // Validation comes first, so a text it throws on is not written to the field. After a throw
      // from either call, TEdit does not see the FocusOut.
      ValidateEdit();
      link_->UpdateRecord();
    } catch (...) {
      // The value is refused: the user stays to mend it.
      WidgetAs<QLineEdit>()->selectAll();
      Widget()->setFocus();
      throw;
    }
  }
  return TEdit::WidgetEvent(Event);
}

void TDBEdit::WndProc(TMessage& Message) {
  // The cast to TDataLink* comes before the one to an integer, so the receiver can turn the number
  // back into exactly that base pointer.
  if (Message.Msg == CM_GETDATALINK)
    Message.Result = reinterpret_cast<intptr_t>(static_cast<TDataLink*>(link_.get()));
  else
    TEdit::WndProc(Message);
}

// --- TDBCheckBox ---------------------------------------------------------------

TDBCheckBox::TDBCheckBox(TComponent* AOwner)
    : TCheckBox(AOwner), link_(MakeOwned<TFieldDataLink>()) {
  link_->SetControl(this);
  link_->SetOnDataChange(TNotifyEvent::Bind<&TDBCheckBox::DataChange>(this));
  link_->SetOnUpdateData(TNotifyEvent::Bind<&TDBCheckBox::UpdateData>(this));
  link_->SetOnActiveChange(TNotifyEvent::Bind<&TDBCheckBox::DataChange>(this));
  link_->SetOnFocusControl(
      TFocusControlEvent::FromFunction<&FocusLinkedControl>(static_cast<TWinControl*>(this)));
}

void TDBCheckBox::WndProc(TMessage& Message) {
  if (Message.Msg == CM_GETDATALINK)
    Message.Result = reinterpret_cast<intptr_t>(static_cast<TDataLink*>(link_.get()));
  else
    TCheckBox::WndProc(Message);
}

void TDBCheckBox::SetDataSource(TDataSource* Value) {
  link_->SetDataSource(Value);
  DataChange(this);
}

// No field and a null value both count as unchecked. For a field that is not boolean only a match
// with valueChecked_ checks the box; any other text, not just valueUnchecked_, leaves it clear.
bool TDBCheckBox::FieldChecked() const {
  TField* field = link_->Field();
  if (field == nullptr || field->IsNull()) return false;
  if (field->DataType() == ftBoolean) return field->AsBoolean();
  return SameText(field->Text(), valueChecked_);
}

void TDBCheckBox::DataChange(TObject*) {
  // With showing_ set, a Click brought on by SetChecked skips the write to the field and goes
  // straight to TCheckBox::Click.
  showing_ = true;
  SetChecked(FieldChecked());
  showing_ = false;
}

void TDBCheckBox::Click() {
  if (!showing_) {
    bool wanted = Checked();
    // When the change cannot be made, the return also skips TCheckBox::Click.
    if (link_->Field() == nullptr || !link_->Edit()) {
      DataChange(this);  // nothing to change: the box shows the field again
      return;
    }
    // Going into edit showed the field again; the user's choice stays.
    showing_ = true;
    SetChecked(wanted);
    showing_ = false;
    link_->Modified();
    // The choice is written at once, not on loss of focus as in TDBEdit. UpdateData reads
    // Checked(), so the user's choice must be back in the box by now.
    link_->UpdateRecord();
  }
  TCheckBox::Click();
}

void TDBCheckBox::UpdateData(TObject*) {
  TField* field = link_->Field();
  if (field != nullptr) WriteChecked(field, Checked());
}

// The counterpart of FieldChecked, with the same split by type: what is written here reads back as
// the same state as long as SameText tells the two texts apart.
void TDBCheckBox::WriteChecked(TField* Field, bool Checked) {
  if (Field->DataType() == ftBoolean)
    Field->SetAsBoolean(Checked);
  else
    Field->SetText(Checked ? valueChecked_ : valueUnchecked_);
}

// --- TDBNavigator --------------------------------------------------------------

const TTypeInfo kNavButtonSetType{tkSet,
                                  "TButtonSet",
                                  {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete",
                                   "nbEdit", "nbPost", "nbCancel", "nbRefresh"},
                                  nullptr};

// The enabled state depends on activity, position and edit mode together, so each of these notices
// leads to the same full refresh.
void TNavDataLink::ActiveChanged() { navigator_->UpdateButtons(); }
void TNavDataLink::DataSetChanged() { navigator_->UpdateButtons(); }
void TNavDataLink::EditingChanged() { navigator_->UpdateButtons(); }

namespace {
// The buttons' faces and hints.
const char* const kNavFaces[kNavigateButtons] = {"|<", "<", ">", ">|", "+",
                                                 "-",  "^", "v", "x",  "@"};
// Indexed like kNavFaces. The constructor casts the same index to TNavigateBtn, so the order here
// must follow the enum.
const char* const kNavHints[kNavigateButtons] = {
    "Первая запись",      "Предыдущая запись", "Следующая запись", "Последняя запись",
    "Вставить запись",    "Удалить запись",    "Изменить запись",  "Сохранить изменения",
    "Отменить изменения", "Обновить данные"};
}  // namespace

TDBNavigator::TDBNavigator(TComponent* AOwner)
    : TWinControl(AOwner, new QWidget), link_(MakeOwned<TNavDataLink>(this)) {
  SetTabStop(false);
  for (int i = 0; i < kNavigateButtons; ++i) {
    auto* b = new QToolButton(Widget());
    b->setText(QString::fromLatin1(kNavFaces[i]));
    b->setToolTip(ToQString(kNavHints[i]));
    // A click leaves the keyboard focus where it is, so by itself it sends no FocusOut to an edit
    // box being typed in.
    b->setFocusPolicy(Qt::NoFocus);
    auto button = static_cast<TNavigateBtn>(i);
    Connect(b, &QToolButton::clicked, [this, button] { BtnClick(button); });
    buttons_[i] = b;
  }
  // Both calls dereference every entry of buttons_, so they must come after the loop that fills
  // it.
  ArrangeButtons();
  UpdateButtons();
}

// The link points back to the navigator and calls UpdateButtons, so it is detached while the
// buttons still exist.
TDBNavigator::~TDBNavigator() { link_->SetDataSource(nullptr); }

void TDBNavigator::SetDataSource(TDataSource* Value) {
  link_->SetDataSource(Value);
  UpdateButtons();
}

void TDBNavigator::SetVisibleButtons(TNavButtonSet Value) {
  visible_ = Value;
  ArrangeButtons();
}

void TDBNavigator::BoundsChanged() {
  TWinControl::BoundsChanged();
  ArrangeButtons();
}

void TDBNavigator::ArrangeButtons() {
  int shown = 0;
  // Bit i of visible_ stands for button i: a value of 9 (bits 0 and 3) shows nbFirst and nbLast.
  for (int i = 0; i < kNavigateButtons; ++i) shown += (visible_ >> i) & 1;
  // The test avoids dividing by zero when no button is visible. The division drops the remainder:
  // 10 buttons in 245 pixels get 24 each, and 5 pixels stay free on the right.
  int width = shown > 0 ? Width() / shown : 0, x = 0;
  for (int i = 0; i < kNavigateButtons; ++i) {
    bool visible = (visible_ >> i) & 1;
    buttons_[i]->setVisible(visible);
    if (!visible) continue;
    buttons_[i]->setGeometry(x, 0, width, Height());
    x += width;
  }
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn Button) const {
  // An inactive link disables every button. BtnClick relies on this too, as it uses the dataset
  // without a null test of its own.
  TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
  if (ds == nullptr) return false;
  bool browsing = ds->State() == dsBrowse;
  bool changing = ds->State() == dsEdit || ds->State() == dsInsert;
  bool canModify = ds->CanModify() && !link_->ReadOnly();
  switch (Button) {
    case nbFirst:
    case nbPrior:
      return browsing && !ds->Bof();
    case nbNext:
    case nbLast:
      return browsing && !ds->Eof();
    // Insert works on an empty dataset, while delete and edit need a record. Post and cancel do
    // not look at canModify, so a change already begun can still be finished or dropped.
    case nbInsert:
      return canModify && !changing;
    case nbDelete:
      return canModify && browsing && !ds->IsEmpty();
    case nbEdit:
      return canModify && browsing && !ds->IsEmpty();
    case nbPost:
    case nbCancel:
      return changing;
    case nbRefresh:
      return browsing;
  }
  return false;
}

void TDBNavigator::UpdateButtons() {
  for (int i = 0; i < kNavigateButtons; ++i)
    buttons_[i]->setEnabled(ButtonEnabled(static_cast<TNavigateBtn>(i)));
}

void TDBNavigator::BtnClick(TNavigateBtn Button) {
  // The state is tested again at the click, since it may have moved on since the last
  // UpdateButtons. A click that fails the test reaches neither handler.
  if (!ButtonEnabled(Button)) return;
  // Runs before the dataset is touched, so an exception thrown here stops the action.
  if (beforeAction_) beforeAction_(this, Button);
  TDataSet* ds = link_->DataSet();
  switch (Button) {
    case nbFirst:
      ds->First();
      break;
    case nbPrior:
      ds->Prior();
      break;
    case nbNext:
      ds->Next();
      break;
    case nbLast:
      ds->Last();
      break;
    case nbInsert:
      ds->Insert();
      break;
    case nbDelete:
      // With confirmDelete_ off the question is skipped. A refusal returns instead of breaking, so
      // onClick_ is not called although beforeAction_ already was.
      if (confirmDelete_ && MessageBox(os::AnsiToOem("Удалить запись?"),
                                       kMbKindConfirmation | kMbYesNo) != kMbResultYes)
        return;
      ds->Delete();
      break;
    case nbEdit:
      ds->Edit();
      break;
    case nbPost:
      ds->Post();
      break;
    case nbCancel:
      ds->Cancel();
      break;
    case nbRefresh:
      ds->Refresh();
      break;
  }
  // Reached only when the dataset's call returned without throwing.
  if (onClick_) onClick_(this, Button);
}

KALO_PUBLISHED(TDBEdit) {
  p.Property("DataSource", &TDBEdit::DataSource, &TDBEdit::SetDataSource);
  p.Property("DataField", &TDBEdit::DataField, &TDBEdit::SetDataField);
}

// The two value texts matter only for fields that are not ftBoolean.
KALO_PUBLISHED(TDBCheckBox) {
  p.Property("DataSource", &TDBCheckBox::DataSource, &TDBCheckBox::SetDataSource);
  p.Property("DataField", &TDBCheckBox::DataField, &TDBCheckBox::SetDataField);
  p.Property("ValueChecked", &TDBCheckBox::ValueChecked, &TDBCheckBox::SetValueChecked);
  p.Property("ValueUnchecked", &TDBCheckBox::ValueUnchecked, &TDBCheckBox::SetValueUnchecked);
}

// The navigator's OnClick (TNavClickEvent) is attached in code, as handlers
// do; the stream keeps the inherited one.
KALO_PUBLISHED(TDBNavigator) {
  p.Property("DataSource", &TDBNavigator::DataSource, &TDBNavigator::SetDataSource);
  // The set travels as an integer, one bit per button in the order of the names in
  // kNavButtonSetType. Going through SetVisibleButtons also lays the row out again.
  p.OrdProperty(
      "VisibleButtons", &kNavButtonSetType,
      [](const TObject* o) {
        return int64_t(static_cast<const TDBNavigator*>(o)->VisibleButtons());
      },
      [](TObject* o, int64_t v) {
        static_cast<TDBNavigator*>(o)->SetVisibleButtons(static_cast<TNavButtonSet>(v));
      });
  p.Property("ConfirmDelete", &TDBNavigator::ConfirmDelete, &TDBNavigator::SetConfirmDelete)
      .Default(1);
  p.Event<TNavClickEvent>("BeforeAction", "ENavClick", &TDBNavigator::BeforeAction,
                          &TDBNavigator::SetBeforeAction);
}

KALO_WIDGET_CLASS(TDBEdit);
KALO_WIDGET_CLASS(TDBCheckBox);
KALO_WIDGET_CLASS(TDBNavigator);
