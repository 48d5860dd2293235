// The notices printed from the foreign guest's registration card: the
// notification of arrival (which also records when it was printed) and the
// departure notification.
#pragma once

#include "app/cards/registration_report.h"
#include "uiframework/forms/cards/card_handler.h"

class TButton;

inline constexpr char _SReportFileMissing[] =
    "Невозможно выполнить отчёт, не найден файл %s.\r\nОбратитесь к администратору!";
inline constexpr char kNotificationReport[] = "Notification_Record.RWF";
inline constexpr char kNotificationTemplate[] = "Notification.XLS";

class TFHPrintUVEDOML : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHPrintUVEDOML, TCommonViewEditFormHandler)
 public:
  explicit TFHPrintUVEDOML(tCommonViewEditForm* Form);
  // Enabled on a card that may change a registration no user locked.
  void UpdateState();
  // A missing report file raises EError _SReportFileMissing and nothing is
  // written; otherwise the card's changes are posted (as a command's post),
  // the print's date and time are written from one moment, the notice runs
  // and a run that was not cancelled closes the card.
  void Print();

 private:
  void ButtonClick(TObject* Sender);
  void hnd_PrepareRecord(TComEvent& Event);
  TButton* button_;
};

class TFHExecuteUnregNotification : public TFHExecuteRegistrationReport {
  KALO_CLASS(TFHExecuteUnregNotification, TFHExecuteRegistrationReport)
 public:
  using TFHExecuteRegistrationReport::TFHExecuteRegistrationReport;

 protected:
  // Also not while a user locked the registration.
  bool CanExecute() override;
};
