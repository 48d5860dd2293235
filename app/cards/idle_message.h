// A warning shown once the application is idle: a card that finds
// something to say while it is still being built says it after the card
// is on screen.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TComponent;
class TIdleClient;

class TIdleMessage : public TSBaseClass {
  KALO_CLASS(TIdleMessage, TSBaseClass)
 public:
  // Made with new; nobody keeps or frees it. At the next idle pass of
  // Owner's idle manager Text is shown as a warning with OK and the message
  // frees itself; freed with Owner first, it shows nothing.
  TIdleMessage(TComponent* Owner, std::string Text);

 protected:
  ~TIdleMessage() override;

 private:
  void IdleShow();

  std::string text_;
  TIdleClient* client_;  // owned
};
