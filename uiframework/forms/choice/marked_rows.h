// The marks of a choice grid shown as records: a second browser of the same
// table lists the marked records (its dataset restricted to their keys by
// the request "87K96F2Z1") and is rebuilt whenever the marks change; taking
// a row out of that browser unmarks it in the choice grid.
#pragma once

#include <string>

#include "uiframework/forms/choice/row_marks.h"

class TTableBrowser;

// The request of the marked records in the second browser's dataset.
inline constexpr char kMarkedRecordsRequest[] = "87K96F2Z1";

class TMultiSelSyncBrowserDataHandler : public TMultiselectRowsHandler {
  KALO_CLASS(TMultiSelSyncBrowserDataHandler, TMultiselectRowsHandler)
 public:
  TMultiSelSyncBrowserDataHandler(TMDBGrid* Grid, const std::string& KeyField);
  ~TMultiSelSyncBrowserDataHandler() override;

  void ChangeMultiSelectRow() override;
  void SetMultiSelect(TStrings* Rows) override;
  // Contract: Browser is given. The same browser again is false. Its
  // dataset loads the key field and shows the marked records; "Убрать из
  // списка" on its grid unmarks its current row.
  bool AddChoiceRowBrowser(TTableBrowser* Browser);
  // The second browser's dataset anew for the marks (an empty selection
  // for none); nothing without a second browser.
  void RebuildChoiceRowBrowserData();
  void RemoveChoiceRowBrowser();
  TTableBrowser* ChoiceRowBrowser() const { return browser_; }

 protected:
  void MarksCleared() override;

 private:
  void hnd_RemoveFromChoice(TComEvent& event);
  void hnd_BrowserFree(TComEvent& event);

  TTableBrowser* browser_ = nullptr;
};
