// The check mark on the registration card of a foreign guest: whether the
// registration is marked as checked against the scans of the guest's
// document, who checked it and when, the button that sets or cancels the
// mark, and the history of its checks. The mark may be set only when the
// state system refused the registration with the known error of its
// document type, and cancelled only while its last export is neither
// accepted nor waiting; a user-locked registration allows neither.
#pragma once

#include <string>

#include "platform/widgets/forms.h"

class TAction;
class TBitBtn;
class TCustomConnection;
class TDataSet;
class TLabel;
class TSection;
class TTabSheet;
class TTableDataSource;
class tCommonViewEditForm;

inline constexpr char kRegistrationCheckFrame[] = "{ED435EE4-6300-460A-8E53-224AD0E26935}";

inline constexpr char _SCheckActionCancel[] = "Снять отметку";
inline constexpr char _SCheckActionMark[] = "Установить отметку";
inline constexpr char _SCheckStatusChecked[] = "Данные проверены";
inline constexpr char _SCheckStatusUnchecked[] = "Отметка о проверке данных не установлена";
inline constexpr char _SCheckHistoryCaption[] = "История проверок";

class TRegistrationCheckFrame : public TFrame {
  KALO_CLASS(TRegistrationCheckFrame, TFrame)
 public:
  // Owned by Form, a card of "REGISTRY" whose main dataset is open on a
  // connection.
  explicit TRegistrationCheckFrame(tCommonViewEditForm* Form);
  ~TRegistrationCheckFrame() override;

  // Status, the action's caption and state and the history label from the
  // database; nothing while the frame's tab (if it has one) is not shown.
  void Refresh();
  // Posts pending edits of the card (a failing post stops it with the
  // framework's error), then cancels the active check or marks the
  // registration checked, and reads the card's dataset again.
  void ToggleCheck();
  // Opens the history of the registration's checks.
  void ShowHistory();

  TSection* HistorySection() const { return history_; }
  TTableDataSource* CheckSource() const { return checkSource_; }

 private:
  void hnd_Execute(TComEvent& Event);
  void hnd_PrepareRecord(TComEvent& Event);
  void hnd_HistoryClick(TComEvent& Event);
  void ButtonClick(TObject* Sender);
  void PageChange(TObject* Sender);
  void hnd_FormShow(TComEvent& Event);
  void FindSheet();
  int32_t Registration() const;

  tCommonViewEditForm* form_;
  TDataSet* dataSet_;
  TCustomConnection* connection_;
  TAction* action_;
  TBitBtn* button_;
  TLabel* status_;
  TLabel* historyLabel_;
  TTableDataSource* checkSource_;
  TSection* history_;
  TTabSheet* sheet_ = nullptr;
  bool sheetSearched_ = false;
  TNotifyEvent pageChange_;  // the page control's handler before ours
};

// A new check frame of Form 10 pixels below what HostPanel holds, aligned
// to the top; it refreshes whenever the card is shown.
TRegistrationCheckFrame* AddRegistrationCheckFrame(tCommonViewEditForm* Form,
                                                   TWinControl* HostPanel);
