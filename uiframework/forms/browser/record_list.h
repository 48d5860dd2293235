// Collecting records of a browser into a small list under its grid, and
// linking them.
//
// TBrwH_RecordList keeps the list of one browser: a second, read-only
// browser of the same table at the bottom of the frame whose rows are the
// collected records. The collected keys are the row marks of the browser's
// grid (TMultiSelSyncBrowserDataHandler), so the list follows every mark;
// the list's columns follow the browser's (TSyncWidthLayoutsHandler).
//
// TBrwH_LinkRecordsMenuHandler loads a frame with two commands into the
// browser: one adds the current record, one closes the list. Adding to an
// open list asks the handlers of "DWMR7AOOT" to link the records; linked,
// the list closes; not linked (or the linking raised), the record leaves
// the list again. Both objects free themselves with the browser.
#pragma once

#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"

class TDataSet;
class TSafeRef;
class TTableBrowser;
class TMultiSelSyncBrowserDataHandler;
class TSyncWidthLayoutsHandler;

// Present (not null) on a browser that is a record list.
inline constexpr char kRecordListAttr[] = "5S5I0EAT9";
// Add the current record (on the menu handler; no data; default: add it
// and, to an open list, link).
inline constexpr std::string_view kEvRecordListAddRecord = "DJVD146F1";
// Link the records of the list (on the menu handler; data: a bool, false
// on sending; a handler that linked them answers true).
inline constexpr std::string_view kEvRecordListLinkRecords = "DWMR7AOOT";

class TBrwH_RecordList : public TSBaseClass {
  KALO_CLASS(TBrwH_RecordList, TSBaseClass)
 public:
  // The key field comes from the browser's table (record_list_key.h); a key
  // other than "ROWID" is made sure to be loaded in the browser's dataset.
  explicit TBrwH_RecordList(TTableBrowser* Browser);
  // Closes an open list.
  ~TBrwH_RecordList() override;

  // Nothing when open.
  void OpenList();
  // Row marks are forbidden again and the list and its handlers go.
  void CloseList();
  // The current record into the list (opened when closed); nothing when it
  // is there already.
  void AddRecord();
  // The current record out of the list; nothing when it is not there.
  void RemoveRecord();
  bool IsRecordInList() const;
  // Obj is given and carries kRecordListAttr.
  static bool IsListBrowser(TObject* Obj);

  TTableBrowser* Browser() const { return browser_; }
  const std::string& KeyName() const { return keyName_; }
  // Nil while the list is closed.
  TTableBrowser* ListBrowser() const { return listBrowser_; }

 private:
  TMultiSelSyncBrowserDataHandler* Marks() const;
  TSyncWidthLayoutsHandler* WidthSync() const;
  void hnd_ListBrowserFree(TComEvent& Event);

  TTableBrowser* browser_;
  std::string keyName_;
  TTableBrowser* listBrowser_ = nullptr;
  Owned<TSafeRef> marks_;
  Owned<TSafeRef> widthSync_;
};

class TBrwH_LinkRecordsMenuHandler : public TSBaseClass {
  KALO_CLASS(TBrwH_LinkRecordsMenuHandler, TSBaseClass)
 public:
  // Makes the browser's record list, loads the frame FrameResourceId (its
  // references "EXTERNAL.PopupMenu" name the browser's menu) into the
  // browser and binds the actions named AddActionName and CloseActionName,
  // found anywhere in the browser (EFindComponentByName_NotFound when
  // absent).
  TBrwH_LinkRecordsMenuHandler(TTableBrowser* Browser, const std::string& FrameResourceId,
                               const std::string& AddActionName,
                               const std::string& CloseActionName);
  ~TBrwH_LinkRecordsMenuHandler() override;

  // Contract: the record list exists.
  const std::string& KeyName() const;
  // The list browser's dataset; nil while the list is closed or gone.
  TDataSet* RecordList() const;
  TBrwH_RecordList* GetRecordList() const;
  // Sends kEvRecordListAddRecord.
  void SendAddRecord();
  // Sends kEvRecordListLinkRecords; the answer.
  bool DoLinkRecords();

 private:
  void default_AddRecord(TComEvent& Event);
  void hnd_AddUpdate(TComEvent& Event);
  void hnd_AddExecute(TComEvent& Event);
  void hnd_CloseUpdate(TComEvent& Event);
  void hnd_CloseExecute(TComEvent& Event);

  TTableBrowser* browser_;
  Owned<TSafeRef> recordList_;
  TObject* addAction_;
  TObject* closeAction_;
};
