// A second, small browser of the same table kept in step with a master
// browser (the records already chosen above the rows of a choice window):
// one handler keeps the columns and the horizontal scroll the same, one
// sets the second browser under the master's column titles (the title row
// grows by its height) showing a driven number of rows, one gives it a
// reduced command menu with "Убрать из списка". Each handler is made for a
// master, takes its second browser once, and frees itself with the master.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/bus/sbase_class.h"

class TTableBrowser;

// On the second browser's grid: take its current row out of the choice (no
// data; the keeper of the marks answers).
inline constexpr std::string_view kEvRemoveRowFromChoice = "7IXJBCCCT";
inline constexpr char _SRemoveRowFromChoice[] = "Убрать из списка";
inline constexpr char _SNoSecondBrowser[] = "Не задано ведомое представление";
inline constexpr char _SSecondBrowserTable[] =
    "Не совпадают таблицы Мастера и ведомого представления";

// The master's columns and sizing to the slave: with KeepSlaveState the
// slave's automatic sizing and focused column stay, else both are off/0.
void CopyGridLayout(TTableBrowser* Master, TTableBrowser* Slave, bool KeepSlaveState);
// The same only while the master is open; whether it copied.
bool CopyMasterGridLayout(TTableBrowser* Master, TTableBrowser* Slave, bool KeepSlaveState);
// The master's whole browser layout (joins, sorts, columns) to the slave.
void CopyTableBrowserLayout(TTableBrowser* Master, TTableBrowser* Slave, bool KeepSlaveState);
bool CopyMasterTableBrowserLayout(TTableBrowser* Master, TTableBrowser* Slave, bool KeepSlaveState);

// Contract for every AddSecondBrowser: Slave is given and shows the master's
// table. False when Slave is already the handler's (nothing changes).
bool CheckSecondBrowser(TTableBrowser* Master, TTableBrowser* Current, TTableBrowser* Slave);

class TSyncWidthLayoutsHandler : public TSBaseClass {
  KALO_CLASS(TSyncWidthLayoutsHandler, TSBaseClass)
 public:
  explicit TSyncWidthLayoutsHandler(TTableBrowser* Master);
  ~TSyncWidthLayoutsHandler() override;
  // Copies the master's layout, takes the master's lines, places the slave
  // over the master's width and follows moved columns, the horizontal
  // scroll and the entered column both ways; columns are sized in the
  // master only.
  bool AddSecondBrowser(TTableBrowser* Slave);
  TTableBrowser* Master() const { return master_; }
  TTableBrowser* Slave() const { return slave_; }

 private:
  void CalcAndSetAddBrowserWidth();
  // Passes the event on, then (unless a step runs already) runs Work from
  // the browser whose grid or browser sent it to the other one; Keep: the
  // other is the master. Contract: the sender is one of the pair.
  void InStep(TComEvent& event,
              void (*Work)(TTableBrowser* Source, TTableBrowser* Other, bool Keep));
  void hnd_ColumnMoved(TComEvent& event);
  void hnd_ColumnAttributes(TComEvent& event);
  void hnd_TopLeft(TComEvent& event);
  void hnd_ColEnter(TComEvent& event);
  void hnd_LayoutApplied(TComEvent& event);
  void hnd_MasterResize(TComEvent& event);
  void Setup(bool Install);

  TTableBrowser* master_;
  TTableBrowser* slave_ = nullptr;
  bool masterHasVScroll_ = false;
  bool busy_ = false;
};

class TSyncHeightLayoutsHandler : public TSBaseClass {
  KALO_CLASS(TSyncHeightLayoutsHandler, TSBaseClass)
 public:
  // Answers the master's height question with room for MaxRowCount rows.
  explicit TSyncHeightLayoutsHandler(TTableBrowser* Master);
  // Gives the master's title row its height back.
  ~TSyncHeightLayoutsHandler() override;

  bool ShowSlaveStatus = false;
  int32_t MinRowCount = 1;
  int32_t MaxRowCount = 1;
  bool AllowZeroRows = false;

  int32_t DrivenRowCount() const { return drivenRowCount_; }
  // Clamped to [MinRowCount, MaxRowCount] unless AllowZeroRows and 0.
  void set_DrivenRowCount(int32_t Value);
  // The same; whether the stored count changed.
  bool change_DrivenRowCount(int32_t Value);
  // The slave's height for Rows rows: the rows with the lines between
  // them, and its status line when shown.
  int32_t CalcSecondBrowserHeight(int32_t Rows) const;
  // Places the slave under the master's titles (0 rows: nothing).
  void CalcAndSetAddBrowserHeight();
  // The slave loses its title row and (without ShowSlaveStatus) its status
  // line, turns bold, sits under the master's titles, and follows its own
  // record count from then on.
  bool AddSecondBrowser(TTableBrowser* Slave);
  int32_t AddedHeight() const { return addedHeight_; }
  TTableBrowser* Slave() const { return slave_; }

 private:
  void hnd_CalcHeight(TComEvent& event);
  void hnd_SlaveAfterOpen(TComEvent& event);
  void hnd_MasterFontChange(TComEvent& event);
  void SetMasterTitleHeight(int32_t Height);

  TTableBrowser* master_;
  TTableBrowser* slave_ = nullptr;
  int32_t addedHeight_ = 0;
  int32_t drivenRowCount_ = 1;
};

class TSyncBrowserActionHandler : public TSBaseClass {
  KALO_CLASS(TSyncBrowserActionHandler, TSBaseClass)
 public:
  TSyncBrowserActionHandler(TTableBrowser* Master, bool ShowRemove);
  ~TSyncBrowserActionHandler() override;
  // The slave loses its filter row and its menu; the new menu holds the
  // slave's record commands, some of the master's, and "Убрать из списка"
  // (Del, and Space in its grid) when ShowRemove.
  bool AddSecondBrowser(TTableBrowser* Slave);
  // Sends kEvRemoveRowFromChoice on the slave's grid.
  void RemoveRowFromChoice();
  bool ShowRemove() const { return showRemove_; }
  TTableBrowser* Slave() const { return slave_; }

 private:
  void hnd_SlaveKeyPress(TComEvent& event);
  void RemoveExecute(TObject* Sender);
  void RemoveUpdate(TObject* Sender);

  TTableBrowser* master_;
  TTableBrowser* slave_ = nullptr;
  bool showRemove_;
};
