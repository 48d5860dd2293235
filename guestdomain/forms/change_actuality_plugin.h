// The browser command "Изменить актуальность" of organisations and host-side
// persons: a record that is actual (code 1) becomes not actual (2), any
// other becomes actual again. The command stands in the browser's pop-up
// menu from the plug-in's frame, which the browser owns; it is enabled only
// while the browser shows records.
#pragma once

#include <string>

#include "uiframework/forms/browser/table_browser.h"

class TAction;

// The frame of the command: its action list, action and menu joiner.
inline constexpr char kChangeActualityFrame[] = "{8A83436F-48FA-4312-B60C-E71CF4C7550B}";
inline constexpr char _SActualityChanged[] = "Актуальность записи изменена.";

class TChangeActualityPlugin : public TTableBrowserPlugIn {
  KALO_CLASS(TChangeActualityPlugin, TTableBrowserPlugIn)
 public:
  // Loads the frame into the browser and takes over its action.
  explicit TChangeActualityPlugin(TTableBrowserConnector* Connector);

  // 2 for a record whose actuality is 1; 1 for any other (null included).
  virtual int32_t CheckGetNewActualityCode(TDataSet* DataSet);
  TAction* Action() const { return action_; }

 protected:
  // Set by each descendant's constructor.
  std::string FActualityFieldName;

 private:
  // Toggles the browser's current record through a dataset of its own and
  // says so; a failure leaves the record as stored and passes on.
  void hnd_Execute(TComEvent& Event);
  void hnd_Update(TComEvent& Event);
  bool BrowserEmpty() const;

  TAction* action_ = nullptr;
};

class THostSide_ChangeActualityPlugin : public TChangeActualityPlugin {
  KALO_CLASS(THostSide_ChangeActualityPlugin, TChangeActualityPlugin)
 public:
  explicit THostSide_ChangeActualityPlugin(TTableBrowserConnector* Connector);
};

class TCompany_ChangeActualityPlugin : public TChangeActualityPlugin {
  KALO_CLASS(TCompany_ChangeActualityPlugin, TChangeActualityPlugin)
 public:
  explicit TCompany_ChangeActualityPlugin(TTableBrowserConnector* Connector);
};
