// TOkButtonDisableHandler: keeps a dialog's OK button disabled while any of
// the required edits is empty. It is found through nothing: it listens to
// the edits' change events and frees itself with its owner component.
#pragma once

#include <string>
#include <vector>

#include "core/bus/sbase_class.h"

class TButton;
class TComponent;
class TEdit;

class TOkButtonDisableHandler : public TSBaseClass {
  KALO_CLASS(TOkButtonDisableHandler, TSBaseClass)
 public:
  // The button and the edits are Owner's components (searched through the
  // components they own as well); a missing one raises EError. The button
  // starts disabled.
  TOkButtonDisableHandler(TComponent* Owner, const std::string& ButtonName,
                          const std::vector<std::string>& EditNames);
  ~TOkButtonDisableHandler() override;

 private:
  void hnd_Change(TComEvent& event);
  void hnd_OwnerFree(TComEvent& event);
  void Update();

  TComponent* owner_;
  TButton* button_;
  std::vector<TEdit*> edits_;
};
