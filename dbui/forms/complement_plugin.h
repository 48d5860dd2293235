// "Дополнить" (Ctrl+F9) in the pop-up menu of table browsers over the
// engine's tables, after the command that hides a record: the browser then
// shows exactly the records its temporary selection had hidden (records
// hidden by hand, a grid filter, temporary requests).
#pragma once

#include "uiframework/forms/browser/table_browser.h"

class TAction;

// The plug-in's frame: its action list, action and menu joiner.
inline constexpr char kComplementFrame[] = "{C0D95A51-6625-4944-8878-A1F59C89D849}";

class TComplementPlugIn : public TTableBrowserPlugIn {
  KALO_CLASS(TComplementPlugIn, TTableBrowserPlugIn)
 public:
  // Loads the frame into the browser (which owns it) and takes over its
  // action.
  explicit TComplementPlugIn(TTableBrowserConnector* Connector);
  TAction* Action() const { return action_; }

 private:
  // Enabled while the browser has a dataset.
  void hnd_Update(TComEvent& Event);
  // On an engine table: the selection after the temporary one is cancelled,
  // exclusive-or the selection before; the cursor back at its number, or
  // on the last record when there are fewer now.
  void hnd_Execute(TComEvent& Event);

  TAction* action_ = nullptr;
};

// Installs (true) or removes the handler of "GFQK08AMF" that attaches the
// plug-in to every browser over a framework DB dataset.
void InstallComplementPlugIn(bool Install);
