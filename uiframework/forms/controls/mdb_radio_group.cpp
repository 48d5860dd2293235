/*
 * Shows a boolean field as two radio buttons and writes the user's choice back. Field changes
 * arrive through the data link at DataChange and go to the buttons through SetValue; a click goes
 * the other way through ButtonClick, which puts the dataset into edit and updates the record at
 * once. The flags settingValue_ and editing_ keep the two directions from setting each other off,
 * and rearranging_ does the same for the layout.
 */
#include "uiframework/forms/controls/mdb_radio_group.h"

#include <algorithm>

#include "platform/classes/fields.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/forms/text_measure.h"

namespace {
// A button's room besides its text: the round mark and the gaps.
constexpr int32_t kButtonExtra = 27;
constexpr int32_t kButtonHeight = 20;
}  // namespace

TMDBRadioGroup::TMDBRadioGroup(TComponent* AOwner)
    : TFrame(AOwner), link_(MakeOwned<TFieldDataLink>()) {
  trueButton_ = new TRadioButton(this);
  trueButton_->SetCaption("Да");
  falseButton_ = new TRadioButton(this);
  falseButton_->SetCaption("Нет");
  for (TRadioButton* b : {trueButton_, falseButton_}) {
    b->SetParent(this);
    b->SetOnClick(TNotifyEvent::Bind<&TMDBRadioGroup::ButtonClick>(this));
    InstallEventHandler(b, kEvControlExit,
                        TComEventHandler::Bind<&TMDBRadioGroup::hnd_ButtonExit>(this));
  }
  link_->SetControl(this);
  link_->SetOnDataChange(TNotifyEvent::Bind<&TMDBRadioGroup::DataChange>(this));
  link_->SetOnActiveChange(TNotifyEvent::Bind<&TMDBRadioGroup::DataChange>(this));
  link_->SetOnUpdateData(TNotifyEvent::Bind<&TMDBRadioGroup::UpdateData>(this));
  ReArrange(true);
}

// Detached first, so that the data source sends no notices to a group being destroyed.
TMDBRadioGroup::~TMDBRadioGroup() { link_->SetDataSource(nullptr); }

void TMDBRadioGroup::SetDataSource(TDataSource* Value) {
  link_->SetDataSource(Value);
  DataChange(this);
}

void TMDBRadioGroup::SetDataField(const std::string& Value) {
  link_->SetFieldName(Value);
  DataChange(this);
}

void TMDBRadioGroup::WndProc(TMessage& Message) {
  // Hands the link to whoever asks by message. The cast to TDataLink comes before the cast to an
  // integer, so that the receiver gets the address of that base.
  if (Message.Msg == CM_GETDATALINK)
    Message.Result = reinterpret_cast<intptr_t>(static_cast<TDataLink*>(link_.get()));
  else
    TFrame::WndProc(Message);
}

bool TMDBRadioGroup::FieldValue() const {
  TField* field = link_->Field();
  // A missing field and a null value both count as false, so the second caption's button is
  // checked for them.
  return field != nullptr && !field->IsNull() && field->AsBoolean();
}

void TMDBRadioGroup::DataChange(TObject*) {
  // While ButtonClick switches the dataset into edit, the field still holds the old value; showing
  // it would undo the user's click.
  if (!editing_) SetValue(FieldValue());
}

void TMDBRadioGroup::UpdateData(TObject*) {
  if (TField* field = link_->Field()) field->SetAsBoolean(GetValue());
}

void TMDBRadioGroup::SetValue(bool Value) {
  TRadioButton* checked = Button(Value);
  // Checking a button can raise its click event; the flag makes ButtonClick ignore it, also when
  // the field is merely being displayed.
  settingValue_ = true;
  try {
    checked->SetChecked(true);  // the other button goes off with it
  } catch (...) {
    settingValue_ = false;
    throw;
  }
  settingValue_ = false;
  TCustomForm* form = GetParentForm(this);
  TWinControl* active = form == nullptr ? nullptr : form->ActiveControl();
  // The focus follows the check mark only if it is already on the other button, so showing a new
  // record does not pull it from elsewhere in the form.
  if ((active == trueButton_ || active == falseButton_) && active != checked) checked->SetFocus();
}

bool TMDBRadioGroup::GetValue() const { return trueButton_->Checked(); }

void TMDBRadioGroup::ButtonClick(TObject*) {
  // Leaves out the group's own changes, a group without a field, and a click that alters nothing,
  // which would otherwise put the dataset into edit.
  if (settingValue_ || link_->Field() == nullptr || GetValue() == FieldValue()) return;
  bool wanted = GetValue();
  if (!link_->Editing()) {
    // Going into edit shows the field again: that change is the group's own.
    editing_ = true;
    bool editable = false;
    try {
      editable = link_->Edit();
    } catch (...) {
      editing_ = false;
      SetValue(FieldValue());
      throw;
    }
    editing_ = false;
    if (!editable) {
      SetValue(FieldValue());  // the dataset refuses: the field's value stays
      return;
    }
  }
  // The choice is put back before the update, because UpdateData reads it from the buttons.
  // Modified comes before UpdateRecord, which writes only a link marked as modified.
  SetValue(wanted);
  link_->Modified();
  link_->UpdateRecord();
}

void TMDBRadioGroup::hnd_ButtonExit(TComEvent& event) {
  PassEvent(event);
  if (ContainsFocus()) return;  // the focus stays within the pair
  try {
    link_->UpdateRecord();
  } catch (...) {
    // If the update fails, the buttons return to what the field holds before the error goes on.
    SetValue(FieldValue());
    throw;
  }
}

void TMDBRadioGroup::SetBooleanCaption(bool Which, const std::string& Text) {
  Button(Which)->SetCaption(Text);
  // The button widths and the group's size come from the caption texts.
  ReArrange(true);
}

std::string TMDBRadioGroup::GetBooleanCaption(bool Which) const { return Button(Which)->Caption(); }

void TMDBRadioGroup::SetLayout(TMDBRadioGroupLayout Value) {
  layout_ = Value;
  ReArrange(true);
}

void TMDBRadioGroup::SetOrder(TMDBRadioGroupOrder Value) {
  order_ = Value;
  ReArrange(true);
}

// The order swaps places only; each button keeps its boolean meaning.
TRadioButton* TMDBRadioGroup::First() const { return Button(order_ == mdbrgoTrueFalse); }
TRadioButton* TMDBRadioGroup::Second() const { return Button(order_ != mdbrgoTrueFalse); }

int32_t TMDBRadioGroup::FirstWidth() {
  return GetTextWidth(this, First()->Caption()) + kButtonExtra;
}

int32_t TMDBRadioGroup::GetDefaultControlWidth() {
  // The 47 is kButtonExtra for one button plus the 20 that ReArrange allows for the other.
  return GetTextWidth(this, trueButton_->Caption() + falseButton_->Caption()) + 47;
}

void TMDBRadioGroup::ReArrange(bool Full) {
  // SetBounds below comes back through BoundsChanged; the flag ends that nested call.
  if (rearranging_) return;
  rearranging_ = true;
  try {
    TRadioButton* first = First();
    TRadioButton* second = Second();
    int32_t firstWidth = FirstWidth();
    if (Full) {
      // Aligned controls take their places in the order they joined: the
      // second joins again, after the first.
      first->SetAlign(alNone);
      second->SetAlign(alNone);
      second->SetParent(nullptr);
      second->SetParent(this);
      first->SetTabOrder(0);
      second->SetTabOrder(1);
      if (layout_ == mdbrglHorizontal) {
        first->SetWidth(firstWidth);
        first->SetAlign(alLeft);
        second->SetAlign(alClient);
        // With captions 15 and 25 wide, the first button gets 42 and the group 42 + 25 + 20 = 87.
        SetBounds(Left(), Top(), firstWidth + GetTextWidth(this, second->Caption()) + 20,
                  kButtonHeight);
      } else {
        first->SetHeight(kButtonHeight);
        first->SetAlign(alTop);
        second->SetAlign(alClient);
        // With the same captions stacked, the wider button needs 52, so the group becomes 52 by
        // 40.
        int32_t wider = std::max(firstWidth, GetTextWidth(this, second->Caption()) + kButtonExtra);
        SetBounds(Left(), Top(), wider, 2 * kButtonHeight);
      }
    } else if (layout_ == mdbrglHorizontal) {
      // The second button fills the rest by its alignment, so only the first needs its width
      // restored.
      first->SetWidth(firstWidth);
    }
  } catch (...) {
    rearranging_ = false;
    throw;
  }
  rearranging_ = false;
}

void TMDBRadioGroup::BoundsChanged() {
  // A full pass here would replace the size just given with the one reckoned from the captions.
  ReArrange(false);
  TFrame::BoundsChanged();
}

KALO_PUBLISHED(TMDBRadioGroup) {
  p.Property("DataSource", &TMDBRadioGroup::DataSource, &TMDBRadioGroup::SetDataSource);
  p.Property("DataField", &TMDBRadioGroup::DataField, &TMDBRadioGroup::SetDataField);
  p.Property("Layout", &TMDBRadioGroup::Layout, &TMDBRadioGroup::SetLayout)
      .Default(mdbrglHorizontal);
  p.Property("Order", &TMDBRadioGroup::Order, &TMDBRadioGroup::SetOrder).Default(mdbrgoTrueFalse);
}

KALO_WIDGET_CLASS(TMDBRadioGroup);
