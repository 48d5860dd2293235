// A display for progress tests: answers a progress's events the way a
// progress window would and records what reached it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "lib/progress/progress.h"
#include "lib/progress/progress_events.h"
#include "platform/os/ticks.h"

namespace progress_test {

// The tick count of progress tests, swapped in by the fixture.
inline os::ManualClock gClock{10000};

// Tests set cancel and confirm to choose the answers and read the other fields to see what was
// sent. One display can be attached to several progresses, whose events then land in the same
// fields.
class TDisplay : public TSBaseClass {
  KALO_CLASS(TDisplay, TSBaseClass)
 public:
  // The handlers are bound to this object, so the display has to outlive the events of the
  // progress; the fixtures free the progress first.
  void Attach(tProgress* p) {
    InstallEventHandler(p, kEvProgressUpdate, TComEventHandler::Bind<&TDisplay::hnd_Update>(this));
    InstallEventHandler(p, kEvProgressSetText, TComEventHandler::Bind<&TDisplay::hnd_Text>(this));
    InstallEventHandler(p, kEvProgressRatio, TComEventHandler::Bind<&TDisplay::hnd_Ratio>(this));
    InstallEventHandler(p, kEvProgressConfirmCancel,
                        TComEventHandler::Bind<&TDisplay::hnd_Confirm>(this));
    // The three switches share one handler, which tells them apart by the event's id.
    for (auto id : {kEvProgressSwitch1, kEvProgressSwitch2, kEvProgressSwitch3}) {
      InstallEventHandler(p, id, TComEventHandler::Bind<&TDisplay::hnd_Switch>(this));
    }
  }
  void hnd_Update(TComEvent& e) {
    ++updates;
    static_cast<tEvent_ProgressUpdate*>(e.Data)->Cancelled = cancel;
  }
  void hnd_Text(TComEvent& e) {
    texts.push_back(static_cast<tEvent_ProgressSetText*>(e.Data)->Text);
  }
  void hnd_Ratio(TComEvent& e) {
    ratios.push_back(static_cast<tEvent_ProgressRatio*>(e.Data)->Ratio);
  }
  void hnd_Confirm(TComEvent& e) {
    auto* d = static_cast<tEvent_ProgressConfirmCancel*>(e.Data);
    question = d->Question;
    d->Confirmed = confirm;
  }
  // One event both sets and asks: with SetIt the value is stored, without it the stored value is
  // returned. A switch not met before is created as false by the map.
  void hnd_Switch(TComEvent& e) {
    auto* d = static_cast<tEvent_ProgressSwitch*>(e.Data);
    bool& value = switches[EventId(e)];
    if (d->SetIt) {
      value = d->Value;
    } else {
      d->Value = value;
    }
  }
  bool Visible() { return switches[std::string(kEvProgressSwitch1)]; }
  // Without switch 2 the progress ignores the answer given in hnd_Update.
  void AllowCancel() { switches[std::string(kEvProgressSwitch2)] = true; }

  int updates = 0;
  bool cancel = false;
  bool confirm = true;
  std::string question;
  std::vector<std::string> texts;
  std::vector<float> ratios;
  std::map<std::string, bool> switches;
};

}  // namespace progress_test
