// A program's dashboard above the desktops: a frame from a stored layout
// that shows while a user is logged in and refreshes its figures at idle
// time, 1 second after the login and then every 60 seconds (a refresh never
// overlaps another: its idle client is disabled while it runs). Outside
// programs ask for an early refresh through the application's "F2V90FAWM"
// (the program's refresh socket raises it). A refresh that fails hides the
// tool bar until the next login and passes its failure on to the idle
// manager.
#pragma once

#include <string>

#include "core/sys/resources.h"
#include "platform/widgets/forms.h"

class TCustomConnection;
class TIdleClient;
class TSafeRef;
class ThIdleClient_TimeOut;

inline constexpr int32_t kToolBarFirstRefreshMs = 1000;
inline constexpr int32_t kToolBarRefreshPeriodMs = 60000;

class TProjectToolBar : public TFrame {
  KALO_CLASS(TProjectToolBar, TFrame)
 public:
  // Loads the layout LayoutId of Module into the frame (a base constructor
  // reaches no override, so the derived class names it here) and hides it.
  TProjectToolBar(TComponent* AOwner, TModuleHandle Module, const std::string& LayoutId);
  ~TProjectToolBar() override;

  // The logged-in user's connection; nil before a login, after the logout
  // or a failed refresh.
  TCustomConnection* Connection() const;
  TIdleClient* IdleClient() const { return idleClient_; }
  int32_t RefreshPeriod() const;

  // The idle procedure, also run after the commands: RefreshCounts with the
  // idle client disabled and the next refresh a full period away.
  void Refresh();

  // The new-record card of Table (CreateNewRecordForm), shown modally; on
  // OK the saved desktop opens at idle time positioned on the new record;
  // then the counts are refreshed. Nothing when no card can be made.
  void AddNewRecord(const std::string& Table, const std::string& Desktop,
                    const std::string& Caption);
  // The saved desktop (in the storage folder "WDS") at idle time.
  void OpenDesktop(const std::string& Desktop, const std::string& Caption);
  // The folder (below the start directory unless absolute) in the desktop's
  // file manager, when it exists.
  void OpenFolder(const std::string& Name);

 protected:
  virtual void RefreshCounts() {}
  // The tool bar was shown or hidden, or its connection changed.
  virtual void StateChanged() {}
  // Forgets the connection and hides the tool bar until the next login.
  void Forget();

 private:
  void hnd_LoggedIn(TComEvent& Event);
  void hnd_LoggedOut(TComEvent& Event);
  void hnd_RefreshRequest(TComEvent& Event);

  TSafeRef* connection_;
  TIdleClient* idleClient_;
  ThIdleClient_TimeOut* timeOut_;  // lives as long as the client
};
