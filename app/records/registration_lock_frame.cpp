#include "app/records/registration_lock_frame.h"

#include <cmath>

#include "uiframework/forms/task_dialog.h"
#include "app/common/form_helpers.h"
#include "app/records/dict_value_choice.h"
#include "app/records/record_locks.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "platform/classes/actions.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/message_dialog.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/force_post.h"
#include "uiframework/datasets/handle_post_error.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/compound_keys.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr char kReasonField[] = "КодБлок";

template <class T>
T* Part(TComponent* Root, const char* Name) {
  auto* found = As<T>(FindComponentByName(Root, Name, true));
  if (found == nullptr) throw EInvalidCast();
  return found;
}

}  // namespace

// Follows the card's dataset: a new record, a requery or a change of state
// redraws the frame.
class TLockFrameDataLink : public TDataLink {
  KALO_CLASS(TLockFrameDataLink, TDataLink)
 public:
  explicit TLockFrameDataLink(TRegistrationLockFrame* Frame) : frame_(Frame) {}

 protected:
  void ActiveChanged() override { Changed(); }
  void DataSetChanged() override { Changed(); }
  void EditingChanged() override { Changed(); }

 private:
  void Changed() {
    frame_->RefreshState();
    frame_->UpdateAction();
  }
  TRegistrationLockFrame* frame_;
};

TRegistrationLockFrame::TRegistrationLockFrame(tCommonViewEditForm* Form)
    : TFrame(Form), form_(Form), dataSet_(Form->MainDataSet()) {
  LoadComponent(this, kRegistrationLockFrame);
  connection_ = GetIDataSetWithConnection(dataSet_)->GetDBConnection();
  table_ = GetTableName(dataSet_);
  group_ = Part<TGroupBox>(this, "SGroupBox_RegistrationLock");
  button_ = Part<TBitBtn>(this, "BitBtn_LockRegistration");
  action_ = Part<TAction>(this, "Action_LockRegistration");
  reason_ = Part<TDBEditFrame>(this, "DBEditFrame_Reason");
  for (const char* name :
       {"DBEditFrame_Reason", "DBEditFrame_Date", "DBEditFrame_Time", "DBEditFrame_User"}) {
    Part<TDBEditFrame>(this, name)->SetDataSource(Form->DataSource);
  }
  button_->SetOnClick(TNotifyEvent::Bind<&TRegistrationLockFrame::ButtonClick>(this));
  InstallEventHandler(action_, kEvActionExecute,
                      TComEventHandler::Bind<&TRegistrationLockFrame::hnd_Execute>(this));
  InstallEventHandler(action_, kEvActionUpdate,
                      TComEventHandler::Bind<&TRegistrationLockFrame::hnd_Update>(this));
  InstallEventHandler(GetRecordController(dataSet_), kEvPrepareRecord,
                      TComEventHandler::Bind<&TRegistrationLockFrame::hnd_PrepareRecord>(this));
  link_.reset(new TLockFrameDataLink(this));
  link_->SetDataSource(Form->DataSource);
  RefreshState();
  UpdateAction();
}

TRegistrationLockFrame::~TRegistrationLockFrame() = default;

const char* TRegistrationLockFrame::KeyField() const {
  return table_ == "REG_RF" ? "КодРегРФ" : "КодРегистр";
}

bool TRegistrationLockFrame::IsLocked() const {
  if (!dataSet_->Active()) return false;
  TField* reason = dataSet_->FieldByName(kReasonField);
  return !reason->IsNull() && reason->AsInteger() != 0;
}

void TRegistrationLockFrame::RefreshState() {
  const bool locked = IsLocked();
  reason_->SetVisible(locked);
  group_->SetCaption(Format(_SLockGroupCaption, locked ? _SLockStateLocked : _SLockStateUnlocked));
  action_->SetCaption(locked ? _SLockActionUnlock : _SLockActionLock);
  button_->SetCaption(action_->Caption());
}

void TRegistrationLockFrame::UpdateAction() {
  action_->Update();
  button_->SetEnabled(action_->Enabled());
}

void TRegistrationLockFrame::ButtonClick(TObject*) { action_->Execute(); }

void TRegistrationLockFrame::hnd_Update(TComEvent& Event) {
  Event.Handled = true;
  action_->SetEnabled(dataSet_->Active() && !IsDataSetInInputMode(dataSet_) &&
                      !GetRecordController(dataSet_)->ViewOnly());
}

void TRegistrationLockFrame::hnd_Execute(TComEvent& Event) {
  Event.Handled = true;
  ToggleLock();
}

void TRegistrationLockFrame::hnd_PrepareRecord(TComEvent& Event) {
  PassEvent(Event);
  RefreshState();
  UpdateAction();
}

void TRegistrationLockFrame::ToggleLock() {
  if (IsLocked()) {
    Unlock();
  } else {
    Lock();
  }
}

void TRegistrationLockFrame::Unlock() {
  std::string description;
  const int32_t key = dataSet_->FieldByName(KeyField())->AsInteger();
  DescribeRecordUserLock(connection_, table_, KeyField(), key, description);
  if (MessageBox(os::AnsiToOem(Format(_SUnlockQuestion, description.c_str())),
                 kMbKindWarning | kMbOkCancel) != kMbResultOk) {
    return;
  }
  WriteLock(0);
}

void TRegistrationLockFrame::Lock() {
  if (IsDataSetInEditState(dataSet_)) {
    const TModalResult answer =
        ShowTaskDialog(_SUnsavedTitle, _SUnsavedText, "",
                       {{_SSaveAndLock, _SSaveAndLockHint, mrYes},
                        {_SLockWithoutSaving, _SLockWithoutSavingHint, mrNo}},
                       0);
    if (answer == mrYes) {
      try {
        WrappedPost(dataSet_);
      } catch (const Exception&) {
        MessageBox(os::AnsiToOem(_SLockInterrupted), kMbKindWarning | kMbOk);
        return;
      }
    } else if (answer == mrNo) {
      dataSet_->Cancel();
    } else {
      return;
    }
  }
  int32_t reason = 0;
  if (ChooseLockReason(connection_, reason)) WriteLock(reason);
}

void TRegistrationLockFrame::WriteLock(int32_t Reason) {
  const Owned<TDataSet> record(CreateDataSet(connection_, table_, nullptr, false));
  SyncByRecId(record.get(), GetDataSetRecId(dataSet_));
  Contract(record->Active() && !record->IsEmpty(), "The registration to lock exists");
  const TDateTime now = Now();
  record->Edit();
  record->FieldByName(kReasonField)->SetAsInteger(Reason);
  record->FieldByName("КтоБлокир")->SetAsLargeInt(UserPrivateCode);
  record->FieldByName("ДатаБлок")->SetAsDateTime(std::floor(now));
  record->FieldByName("ВремяБлок")->SetAsDateTime(now - std::floor(now));
  record->set_Attr(kNoDuplicateControlAttr, true);
  ForcePostData(record.get(), false, false);
  RequeryDataSet(dataSet_);
}

TRegistrationLockFrame* AddRegistrationLockFrame(tCommonViewEditForm* Form,
                                                 TWinControl* HostPanel) {
  auto* frame = new TRegistrationLockFrame(Form);
  PlaceBelowPanelContent(frame, HostPanel, 0);
  return frame;
}

namespace {

const bool kRegistered =
    (RegisterEventSlot("AddRegistrationLockFrame",
                       [](TComEvent& Event) {
                         auto* data = static_cast<TEvent_AddRegistrationLockFrame*>(Event.Data);
                         AddRegistrationLockFrame(data->Form, data->Panel);
                       }),
     true);

}  // namespace
