// The report buttons of registration cards: available while the card may
// change its record, and run as a post started by a card command.
#pragma once

#include "guestdomain/forms/report_on_button.h"

class TFHExecuteRegistrationReport : public TFHExecuteReportByTemplate {
  KALO_CLASS(TFHExecuteRegistrationReport, TFHExecuteReportByTemplate)
 public:
  // The button is enabled by CanExecute now and at every record
  // preparation.
  TFHExecuteRegistrationReport(tCommonViewEditForm* Form, std::string TemplateName,
                               std::string ReportName, TControl* Button);
  // The base run while the card's dataset carries kCommandPostAttr (a post started
  // by a card command).
  void Execute() override;
  // Enables the button by CanExecute. A card calls it once its report
  // handler is made, as the constructor cannot ask a descendant's CanExecute.
  void UpdateButton();

 protected:
  // The card is not view-only.
  virtual bool CanExecute();

 private:
  void hnd_PrepareRecord(TComEvent& Event);
};
