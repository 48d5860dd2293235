/*
 * Builds and runs the chooser: a frame whose child controls all work on one field through data
 * links. UpdateContent picks the children from the settings and the table's description, makes one
 * of them the link's control and lets Arrange place them. Changes of the field reach DataChange,
 * which mostly just wakes an idle client, and the description is fetched later by an event. Keys
 * pressed in the children come to hnd_Key and end in the same ellipsis and magnifier actions as
 * the buttons. A non-empty UnreadableHint cuts all of this down to one read-only text.
 */
#include "uiframework/forms/choice/db_object_choice.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/buttons/arrowed_bit_btn.h"
#include "uiframework/forms/choice/magnifier_move.h"
#include "uiframework/forms/controls/mdb_edit.h"
#include "uiframework/forms/input/meaning_edit.h"
#include "uiframework/forms/pictures/resource_pictures.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/requests/request_list.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/row_command_access.h"

namespace {
constexpr char kEllipsisGlyph[] = "im_Ellipsis";
constexpr char kMagnifierGlyph[] = "im_Magnifier";
}  // namespace

TDBObjectChoice::TDBObjectChoice(TComponent* AOwner)
    : TFrame(AOwner), link_(MakeOwned<TFieldDataLink>()) {
  link_->SetControl(this);
  link_->SetOnDataChange(TNotifyEvent::Bind<&TDBObjectChoice::DataChange>(this));
  link_->SetOnActiveChange(TNotifyEvent::Bind<&TDBObjectChoice::DataChange>(this));
  InstallEventHandler(link_.get(), kEvLinkReadOnlyChange,
                      TComEventHandler::Bind<&TDBObjectChoice::hnd_LinkReadOnlyChange>(this));
  refresher_ =
      new TIdleClient(GetIdleManager(this), TIdleMethod::Bind<&TDBObjectChoice::DoRefresh>(this));
  // Nothing is to be fetched yet; DataChange and SetModified switch the client on.
  refresher_->Enabled = false;
  new TIdleProcBlockerOnAsyncReq(refresher_, nullptr);
  requests_ = new TRequestList;
  SetBounds(0, 0, 155, 21);
}

TDBObjectChoice::~TDBObjectChoice() {
  link_->SetControl(nullptr);
  FreeObject(refresher_);
  // The list frees what it still holds, so a request owned by someone else must have been taken
  // out with ClearRequestRef by now.
  FreeObject(requests_);
}

TCustomConnection* TDBObjectChoice::Connection() const {
  // Null when the link has no dataset or the dataset has no connection; callers test for it.
  TCustomConnection* connection = nullptr;
  TDataSet* ds = link_->DataSet();
  return ds != nullptr && TryConnectionOfDataSet(ds, connection) ? connection : nullptr;
}

TControl* TDBObjectChoice::EditorControl() const {
  // UpdateContent and ShowStoredKey leave the editing child in the link, and Clear puts the frame
  // back, so the link's control is the current answer.
  auto* control = dynamic_cast<TControl*>(link_->Control());
  return control != nullptr ? control : const_cast<TDBObjectChoice*>(this);
}

void TDBObjectChoice::WndProc(TMessage& Message) {
  // The cast to TDataLink comes first because the receiver gets a bare number: reinterpret_cast
  // would not adjust the pointer from the derived class to its base.
  if (Message.Msg == CM_GETDATALINK)
    Message.Result = reinterpret_cast<intptr_t>(static_cast<TDataLink*>(link_.get()));
  else
    TFrame::WndProc(Message);
}

void TDBObjectChoice::SetModified(bool Value) {
  modified_ = Value;
  // Setting false leaves a pending refresh alone.
  if (Value) refresher_->Enabled = true;
}

void TDBObjectChoice::ClearRequestRef(const std::string& Name) {
  if (const int i = requests_->IndexOf(Name); i >= 0) {
    // The slot is emptied before it is deleted, since deleting an entry frees the object it holds.
    // An unknown name does nothing.
    requests_->PutObject(i, nullptr);
    requests_->Delete(i);
  }
}

// Takes the first text field, in the table's order, that is flagged as a meaning. The result is
// empty without a connection, without a description of the table or without such a field, and
// UpdateContent then falls back to the other controls.
std::string TDBObjectChoice::FindMeaningField() const {
  TCustomConnection* connection = Connection();
  ComPtr<ITableSpec> table;
  if (connection == nullptr ||
      !GetIConnection(connection)->GetDBSchemaSpec()->TryGetTableSpecByName(TableName, table))
    return {};
  for (int i = 0; i < table->GetFieldSpecCount(); ++i) {
    ComPtr<IFieldSpec> f = table->GetFieldSpec(i);
    // The table's own name of the field: the one its datasets carry, which
    // differs from the described field's when the table renames it.
    if (f->GetIsMean() && f->GetDataTypeSpec()->GetTypeId() == indASCII) return f->GetFieldName();
  }
  return {};
}

void TDBObjectChoice::Clear() {
  // The link must let go of the child it points to before that child is freed. The pointers are
  // nulled afterwards because Arrange, FocusEditor and the key handlers test them to learn which
  // parts exist.
  link_->SetControl(this);
  for (TControl* c : {static_cast<TControl*>(meaningEdit_), static_cast<TControl*>(valueEdit_),
                      static_cast<TControl*>(ellipsis_), static_cast<TControl*>(magnifier_),
                      static_cast<TControl*>(description_)})
    FreeObject(c);
  meaningEdit_ = nullptr;
  valueEdit_ = nullptr;
  ellipsis_ = magnifier_ = nullptr;
  description_ = nullptr;
}

// Can be called again at any time after a setting changed, as it starts from an empty frame.
// Without a field it leaves the frame empty.
void TDBObjectChoice::UpdateContent() {
  Clear();
  if (link_->Field() == nullptr) return;
  if (Unreadable()) {
    ShowStoredKey();
    return;
  }
  std::string meaning;
  // In mem_Auto the meaning edit takes the place of a value edit, so it is looked for only where a
  // value edit is allowed. In mem_Yes a given field name wins over the search. In mem_No the name
  // stays empty.
  if (MeaningEditMode == mem_Auto && HasValueEdit)
    meaning = FindMeaningField();
  else if (MeaningEditMode == mem_Yes)
    meaning = MeaningFieldName.empty() ? FindMeaningField() : MeaningFieldName;
  // A meaning edit excludes both the value edit and the description. With no meaning field and
  // both flags set, the two stand side by side.
  const bool valueEdit = meaning.empty() && HasValueEdit;
  const bool description = meaning.empty() && HasDescription;
  const TComEventHandler key = TComEventHandler::Bind<&TDBObjectChoice::hnd_Key>(this);
  if (!meaning.empty()) {
    meaningEdit_ = CreatePopupCtrlEdit(this, Connection(), TableName, KeyName, meaning, requests_);
    meaningEdit_->SetParent(this);
    meaningEdit_->SetDataSource(DataSource());
    meaningEdit_->SetDataField(FieldName());
    // The new edit has a link of its own, so a read-only state set on the chooser's link earlier
    // must be handed to it here.
    LendReadOnly();
    meaningEdit_->SetHint(_SChoiceHintMeaning);
    meaningEdit_->AdjustHeight();
    InstallEventHandler(meaningEdit_, kEvControlKeyDown, key);
  }
  if (valueEdit) {
    valueEdit_ = new TMDBEdit(this);
    valueEdit_->SetParent(this);
    valueEdit_->SetDataSource(DataSource());
    valueEdit_->SetDataField(FieldName());
    valueEdit_->AdjustHeight();
    InstallEventHandler(valueEdit_, kEvControlKeyDown, key);
  }
  if (HasEllipsis) {
    const auto button = [&](const char* glyph, const char* hint, bool tabStop) {
      auto* b = new TArrowedBitBtn(this);
      b->SetParent(this);
      if (Owned<TBitmap> picture = LoadGlyph(glyph)) b->Glyph()->SetImage(picture->Image());
      b->SetHint(hint);
      b->SetTabStop(tabStop);
      b->SetOnClick(TNotifyEvent::Bind<&TDBObjectChoice::ButtonClick>(this));
      InstallEventHandler(b, kEvControlKeyDown, key);
      return b;
    };
    // The ellipsis is a tab stop only when nothing else could take the focus; the magnifier never
    // is one.
    ellipsis_ =
        button(kEllipsisGlyph, _SChoiceHintEllipsis, !meaningEdit_ && !valueEdit_ && !description);
    magnifier_ = button(kMagnifierGlyph, _SChoiceHintMagnifier, false);
  }
  if (description) {
    description_ = new TEdit(this);
    description_->SetParent(this);
    description_->SetReadOnly(true);
    description_->AdjustHeight();
    // Beside a value edit the description is skipped by Tab; alone it must be reachable for the
    // keys.
    description_->SetTabStop(!HasValueEdit);
    InstallEventHandler(description_, kEvControlKeyDown, key);
    InstallEventHandler(description_, kEvControlKeyDown,
                        TComEventHandler::Bind<&TDBObjectChoice::hnd_DescriptionKey>(this));
    RefreshDescription();
  }
  // The order of preference for the link's control: meaning edit, value edit, description,
  // ellipsis, and the frame itself when no child was made.
  TControl* control = meaningEdit_ != nullptr   ? static_cast<TControl*>(meaningEdit_)
                      : valueEdit_ != nullptr   ? valueEdit_
                      : description_ != nullptr ? description_
                      : ellipsis_ != nullptr    ? static_cast<TControl*>(ellipsis_)
                                                : this;
  link_->SetControl(control);
  Arrange();
}

void TDBObjectChoice::ShowStoredKey() {
  description_ = new TEdit(this);
  description_->SetParent(this);
  description_->SetReadOnly(true);
  description_->SetColor(clBtnFace);
  description_->SetHint(UnreadableHint);
  description_->SetShowHint(true);
  description_->AdjustHeight();
  InstallEventHandler(description_, kEvControlKeyDown,
                      TComEventHandler::Bind<&TDBObjectChoice::hnd_Key>(this));
  RefreshDescription();
  link_->SetControl(description_);
  Arrange();
}

// The event is passed on first, so that other handlers still get it, and then the link's state is
// copied to the meaning edit.
void TDBObjectChoice::hnd_LinkReadOnlyChange(TComEvent& event) {
  PassEvent(event);
  LendReadOnly();
}

void TDBObjectChoice::LendReadOnly() {
  if (meaningEdit_ != nullptr) meaningEdit_->DataLink()->SetReadOnly(link_->ReadOnly());
}

// Lays the parts out from left to right: value edit, ellipsis, meaning edit or description,
// magnifier. With a width of 155, edits 21 high and all four parts, the button side b is 20: the
// value edit takes 0 to 80, the ellipsis 81 to 101, the description starts at 102 and is cut from
// 53 to 32, and the magnifier takes 135 to 155.
void TDBObjectChoice::Arrange() {
  // A call that arrives while another is at work returns at once, as the frame's own bounds are
  // set below.
  if (arranging_) return;
  arranging_ = true;
  TWinControl* edit = description_ != nullptr ? static_cast<TWinControl*>(description_)
                      : valueEdit_ != nullptr ? static_cast<TWinControl*>(valueEdit_)
                                              : static_cast<TWinControl*>(meaningEdit_);
  const int b = (edit != nullptr ? edit->Height() : 21) - 1;
  int x = 0;
  // One pixel of space before each part except the first.
  const auto next = [&] { return x > 0 ? x + 1 : 0; };
  if (valueEdit_ != nullptr) {
    // At most 80 wide, and narrower when the frame leaves less room beside a button.
    const int w = std::min(Width() - b - 1, 80);
    valueEdit_->SetBounds(0, 0, w, valueEdit_->Height());
    x = w;
  }
  if (ellipsis_ != nullptr) {
    ellipsis_->SetBounds(next(), 0, b, b);
    x = ellipsis_->Left() + b;
  }
  TWinControl* last = nullptr;
  for (TWinControl* c :
       {static_cast<TWinControl*>(meaningEdit_), static_cast<TWinControl*>(description_)}) {
    if (c == nullptr) continue;
    const int left = next();
    c->SetBounds(left, 0, std::max(Width() - left, 10), c->Height());
    x = left + c->Width();
    last = c;
  }
  if (magnifier_ != nullptr) {
    if (last != nullptr) {
      // The edit first took all the remaining width; now it gives up the button and its gap, but
      // keeps at least 10, so in a very narrow frame the magnifier moves past the right edge.
      last->SetBounds(last->Left(), 0, std::max(last->Width() - b - 1, 10), last->Height());
      x = last->Left() + last->Width();
    }
    magnifier_->SetBounds(next(), 0, b, b);
  }
  int bottom = 0;
  for (int i = 0; i < ControlCount(); ++i)
    bottom = std::max(bottom, Controls(i)->Top() + Controls(i)->Height());
  // The frame takes the height of its lowest child. With no children it keeps its size.
  if (bottom > 0) SetBounds(Left(), Top(), Width(), bottom);
  arranging_ = false;
}

void TDBObjectChoice::FocusEditor() {
  for (TWinControl* c :
       {static_cast<TWinControl*>(meaningEdit_), static_cast<TWinControl*>(valueEdit_),
        static_cast<TWinControl*>(description_)}) {
    if (c != nullptr && c->CanFocus()) {
      c->SetFocus();
      return;
    }
  }
  if (CanFocus()) SetFocus();
}

void TDBObjectChoice::ButtonClick(TObject* Sender) {
  if (Sender == ellipsis_)
    EllipsisClick();
  else if (Sender == magnifier_)
    MagnifierClick();
}

void TDBObjectChoice::EllipsisClick() {
  // Two nested defaults make the order: handlers on the chooser, then those on the application
  // list, and only when neither takes the event does the focus go to the chooser's edit.
  TEvent_DBObjectChoice_Ellipsis data{this, false};
  SendEventEx(
      this, kEvDBObjectChoiceEllipsis, &data, ProcToEventHandler([](void*, TComEvent& event) {
        SendEventEx(GetAppEventList(), kEvAppDBObjectChoiceEllipsis, event.Data,
                    ProcToEventHandler([](void*, TComEvent& app) {
                      static_cast<TEvent_DBObjectChoice_Ellipsis*>(app.Data)->Choice->FocusEditor();
                    }));
      }));
}

void TDBObjectChoice::MagnifierClick() {
  // The focus moves first, because Magnify may return without opening anything.
  FocusEditor();
  Magnify(ROW_MODIFY);
}

void TDBObjectChoice::Magnify(TRowCommand Command) {
  TField* field = link_->Field();
  TCustomConnection* connection = Connection();
  if (TableName.empty() || KeyName.empty() || field == nullptr || field->IsNull() ||
      connection == nullptr || Unreadable())
    return;
  // The keys reach here also where the buttons were left out for lack of
  // the right: the right and the row command's access are checked first.
  TAuthorization* authorization = nullptr;
  if (TryGetAuthorization(connection, authorization) &&
      !TTableRight::GetRight(authorization, TableName, kRightKindView))
    return;
  // The record is read by its key into a dataset of its own, so the row command works on the
  // related record and not on the one being edited.
  Owned<TDataSet> record(
      SelectByReqStr(connection, TableName, GetSelectStr(KeyName, slEqual, field)));
  std::string message;
  // The access check gets the command itself, so viewing and modifying may be answered
  // differently.
  if (!CheckRowCommandAccess(record.get(), Command, message, true)) return;
  CreateBegetter(this, record.get(), BegetterRelation_EntityRelation);
  if (TCustomForm* form = GetParentForm(this)) {
    // The bounds of the form that holds the chooser are handed over as left, top, right and
    // bottom.
    const TRect bounds{form->Left(), form->Top(), form->Left() + form->Width(),
                       form->Top() + form->Height()};
    new THMagnifierFormReMove(record.get(), bounds);
  }
  PerformRowCommand(record.get(), Command);
}

// Serves every child. Alt+Down opens the look-up list where there is a meaning edit; otherwise it
// acts as Down does and opens the choice. Shift+Alt+F opens the card to modify, Shift+Alt+G to
// view. A key used here is set to 0; other keys are passed on.
void TDBObjectChoice::hnd_Key(TComEvent& event) {
  auto* key = static_cast<TEvent_Control_Key*>(event.Data);
  const bool altDown = key->Key == VK_DOWN && key->Shift == ssAlt;
  if (altDown && meaningEdit_ != nullptr) {
    key->Key = 0;
    FocusEditor();
    SendEvent(meaningEdit_, kEvMeaningEditOpenList, nullptr);
  } else if (key->Key == VK_DOWN && (key->Shift == 0 || altDown) && HasEllipsis && !Unreadable()) {
    key->Key = 0;
    // A key typed but not yet stored goes into the field first, so that the choice starts from it
    // and the text does not overwrite the chosen key later.
    if (valueEdit_ != nullptr && valueEdit_->DataLink()->IsModified())
      valueEdit_->DataLink()->UpdateRecord();
    EllipsisClick();
  } else if ((key->Key == 'F' || key->Key == 'G') && key->Shift == (ssShift | ssAlt)) {
    const TRowCommand command = key->Key == 'F' ? ROW_MODIFY : ROW_VIEW;
    key->Key = 0;
    Magnify(command);
  } else {
    PassEvent(event);
  }
}

// Backspace or Delete empties the field, since the read-only description offers no other way to do
// so by keyboard. The key is used up even when the field may not change.
void TDBObjectChoice::hnd_DescriptionKey(TComEvent& event) {
  auto* key = static_cast<TEvent_Control_Key*>(event.Data);
  if ((key->Key == VK_BACK || key->Key == VK_DELETE) && key->Shift == 0) {
    key->Key = 0;
    TField* field = link_->Field();
    if (field != nullptr && link_->CanModify() && link_->Edit()) field->Clear();
    return;
  }
  PassEvent(event);
}

void TDBObjectChoice::DataChange(TObject*) {
  if (description_ == nullptr) return;
  // The stored key reads nothing: shown at once.
  if (Unreadable()) {
    RefreshDescription();
    return;
  }
  // A closed dataset has nothing to describe, so the text goes at once and no request is sent.
  if (!link_->Active()) {
    description_->SetText("");
    return;
  }
  // Several changes before the next idle moment, as when scrolling through records, cost a single
  // fetch.
  refresher_->Enabled = true;
}

void TDBObjectChoice::DoRefresh() {
  // While the dataset is not ready the client stays enabled and asks again at a later idle call.
  if (!DataSetRefreshDue(refresher_, link_->DataSet())) return;
  refresher_->Enabled = false;
  RefreshDescription();
}

void TDBObjectChoice::RefreshDescription() {
  if (description_ == nullptr) return;
  TField* field = link_->Field();
  if (Unreadable()) {
    // The field's own text is shown, which needs no access to the related table.
    description_->SetText(field != nullptr && link_->Active() ? field->DisplayText() : "");
    return;
  }
  // Description starts out empty, so a null field, a missing table or key name, or an event nobody
  // answers clears the text.
  tEvent_DBObjectChoice_GetObjectDescription data{this, ""};
  if (!TableName.empty() && !KeyName.empty() && field != nullptr && !field->IsNull())
    SendEventEx(this, kEvDBObjectChoiceGetDescription, &data,
                ProcToEventHandler([](void*, TComEvent& event) {
                  SendEvent(GetAppEventList(), kEvAppDBObjectChoiceGetDescription, event.Data);
                }));
  description_->SetText(data.Description);
}
