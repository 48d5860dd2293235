// The record count of a browser whose dataset counts its records on
// request (INeedCalcRecordCount): the command "Подсчет количества записей"
// (Ctrl+R), joined into the browser's menu before "Удалить запись с
// экрана", and a count taken at idle time, 2 seconds after the last one,
// while the dataset's count is not exact yet.
#pragma once

#include "core/bus/sbase_class.h"

class TDataSet;
class TIdleClient;
class TTableBrowser;
class TWinControl;

// The name of the loaded frame in the browser: one per browser.
inline constexpr char kRecordCountFrameName[] = "Frame1";
inline constexpr int32_t kRecordCountIdleMs = 2000;

class TBrowserRecordCount : public TSBaseClass {
  KALO_CLASS(TBrowserRecordCount, TSBaseClass)
 public:
  // Loads the frame into the browser and joins its item into the menu.
  // The frame and the idle count go with DataSet; nobody frees this.
  TBrowserRecordCount(TTableBrowser* Browser, TDataSet* DataSet);
  TIdleClient* IdleClient() const { return idleClient_; }

 protected:
  ~TBrowserRecordCount() override;

 private:
  void hnd_Execute(TComEvent& event);
  void hnd_FrameFree(TComEvent& event);
  void IdleCount();

  TTableBrowser* browser_;
  TWinControl* frame_;       // owned by the browser; freed here, nil once gone
  TIdleClient* idleClient_;  // owned
};
