// TEditUpperCaseHandler: keeps an edit's text in capitals (1251) as the user
// types, whatever the keyboard's case. It listens to the edit's change event
// and lives as long as the edit.
#pragma once

#include "core/bus/sbase_class.h"

class TEdit;

class TEditUpperCaseHandler : public TSBaseClass {
  KALO_CLASS(TEditUpperCaseHandler, TSBaseClass)
 public:
  // Freed with Edit (which must not be nil).
  explicit TEditUpperCaseHandler(TEdit* Edit);
  ~TEditUpperCaseHandler() override;

 private:
  void hnd_Change(TComEvent& event);
  void hnd_EditFree(TComEvent& event);

  TEdit* edit_;
};
