// The user lock on a registration card: a frame at the top of the card's
// technical panel that shows whether the registration is locked, by whom,
// when and why, with the button that locks (asking for the reason) or
// unlocks it. The lock is written through a dataset of its own on the
// card's record, so a card whose record is locked can still unlock it.
#pragma once

#include <string>

#include "platform/widgets/forms.h"

class TAction;
class TBitBtn;
class TCustomConnection;
class TDataLink;
class TDataSet;
class TDBEditFrame;
class TGroupBox;
class tCommonViewEditForm;

inline constexpr char kRegistrationLockFrame[] = "{7B7BE39B-0CC0-4F5F-9B12-40EFC025C20E}";

inline constexpr char _SLockGroupCaption[] = "Состояние регистрации: %s";
inline constexpr char _SLockStateLocked[] = "заблокирована";
inline constexpr char _SLockStateUnlocked[] = "разблокирована";
inline constexpr char _SLockActionUnlock[] = "Разблокировать...";
inline constexpr char _SLockActionLock[] = "Заблокировать...";
inline constexpr char _SUnlockQuestion[] =
    "%s\r\n\r\nПосле разблокирования регистрация станет доступна для передачи в УВМ.";
inline constexpr char _SUnsavedTitle[] = "Обнаружены несохранённые изменения";
inline constexpr char _SUnsavedText[] =
    "В регистрации есть несохранённые изменения. Для того, чтобы сохранить изменения и "
    "продолжить блокирование, нажмите кнопку «Сохранить и блокировать». Для того, чтобы "
    "блокировать регистрацию без изменений, нажмите «Не сохранять и блокировать»";
inline constexpr char _SSaveAndLock[] = "Сохранить и блокировать";
inline constexpr char _SSaveAndLockHint[] = "Сохранить изменения и продолжить блокирование";
inline constexpr char _SLockWithoutSaving[] = "Не сохранять и блокировать";
inline constexpr char _SLockWithoutSavingHint[] =
    "Блокировать регистрацию без сохранения изменений";
inline constexpr char _SLockInterrupted[] =
    "Процесс блокирования регистрации прерван из-за некорректности несохранённых данных.\r\n"
    "Исправьте данные в регистрации и повторите попытку блокирования.";

class TRegistrationLockFrame : public TFrame {
  KALO_CLASS(TRegistrationLockFrame, TFrame)
 public:
  // Owned by Form, whose main dataset (of "REGISTRY" or "REG_RF") it shows
  // and locks; Form must have it open on a connection.
  explicit TRegistrationLockFrame(tCommonViewEditForm* Form);
  ~TRegistrationLockFrame() override;

  // Captions and the reason's visibility from the current record.
  void RefreshState();
  // The lock command: unlocks a locked record, locks another.
  void ToggleLock();
  // Writes the reason (0: unlocked) with the current user, date and time
  // into the card's record and reads the card's dataset again. The record
  // must exist (contract).
  void WriteLock(int32_t Reason);

  // The action's state: enabled while the dataset is not in input mode
  // and the card is not view-only; the button follows the action.
  void UpdateAction();

 private:
  void ButtonClick(TObject* Sender);
  void hnd_Execute(TComEvent& Event);
  void hnd_Update(TComEvent& Event);
  void hnd_PrepareRecord(TComEvent& Event);
  bool IsLocked() const;
  void Lock();
  void Unlock();
  const char* KeyField() const;

  tCommonViewEditForm* form_;
  TDataSet* dataSet_;
  TCustomConnection* connection_;
  std::string table_;
  TGroupBox* group_;
  TBitBtn* button_;
  TAction* action_;
  TDBEditFrame* reason_;
  Owned<TDataLink> link_;
};

// A new lock frame of Form at the top of HostPanel, below what the panel
// holds already, aligned to the top.
TRegistrationLockFrame* AddRegistrationLockFrame(tCommonViewEditForm* Form, TWinControl* HostPanel);

// The data of the slot "AddRegistrationLockFrame" (workspace_slots.h): the
// card and the panel of its technical data.
struct TEvent_AddRegistrationLockFrame {
  tCommonViewEditForm* Form = nullptr;
  TWinControl* Panel = nullptr;
};
