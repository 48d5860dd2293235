// Keeps an editing dataset (a record card) on the record that a scrolling
// dataset (a browser's grid) shows and, after the card posts or deletes,
// brings the grid back in line.
#pragma once

#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "platform/classes/custom_connection.h"
#include "platform/classes/dataset.h"

class TMasterController;

// Which scrolling synchronizer serves a dataset (on either dataset; data:
// TScrollingSynchronizer**; the synchronizer answers, handled).
inline constexpr std::string_view kEvFindSynchronizer = "IT8PT7FST";
inline constexpr char _SNoSynchronizer[] = "Не удалось получить синхронизатор для таблицы @%s\"";

class TScrollingSynchronizer : public TSBaseClass {
  KALO_CLASS(TScrollingSynchronizer, TSBaseClass)
 public:
  // Contract: both datasets. Freed when either goes.
  TScrollingSynchronizer(TDataSet* ScrollingDataSet, TDataSet* EditingDataSet);

  TDataSet* ScrollingDataSet() const { return FScrollingDataSet; }
  TDataSet* EditingDataSet() const { return FEditingDataSet; }
  // The card follows the grid (nothing while a synchronization runs).
  void DirectSynchronization();

 protected:
  // Before the grid moves: the card's pending change is posted or cancelled
  // (its browse-mode check).
  virtual void DoBeforeScroll();
  virtual void DoDirectSynchronization() = 0;
  virtual void DoReverseSynchronization() = 0;

 private:
  void ReverseSynchronization();
  void hnd_Find(TComEvent& event);
  void hnd_ScrollingRequery(TComEvent& event);
  void hnd_ScrollingBeforeScroll(TComEvent& event);
  void hnd_ScrollingAfterScroll(TComEvent& event);
  void hnd_EditingBeforePost(TComEvent& event);
  void hnd_EditingAfterCancel(TComEvent& event);
  void hnd_EditingAfterScroll(TComEvent& event);
  void hnd_EditingAfterPost(TComEvent& event);
  void hnd_EditingAfterDelete(TComEvent& event);

  TDataSet* FEditingDataSet;
  TDataSet* FScrollingDataSet;
  bool FPostedFromInsert = false;
  bool FSkipReverse = false;
  bool FBusy = false;
  bool FRequerying = false;
  TMasterController* FMasterController;
};

// Without KeyField both datasets show one table and the card follows the
// grid's record identifier; with it, the grid's KeyField holds the value of
// the card table's LinkField (its primary key when not given).
class TDefaultScrollingSynchronizer : public TScrollingSynchronizer {
  KALO_CLASS(TDefaultScrollingSynchronizer, TScrollingSynchronizer)
 public:
  // The grid must have a connection (IDataSetWithConnection).
  TDefaultScrollingSynchronizer(TDataSet* ScrollingDataSet, TDataSet* EditingDataSet,
                                const std::string& KeyField, const std::string& TableName,
                                const std::string& LinkField);
  ~TDefaultScrollingSynchronizer() override;

 protected:
  // An empty card after a key-value synchronization ends the scroll
  // silently (EAbort).
  void DoDirectSynchronization() override;
  void DoReverseSynchronization() override;

 private:
  std::string FKeyField;
  std::string FTableName;
  std::string FLinkField;
  TCustomConnection* FConnection;
  TDataSet* FFullScrollingDataSet = nullptr;
};

bool TryGetSynchronizer(TDataSet* DataSet, TScrollingSynchronizer*& Synchronizer);
// Contract failure _SNoSynchronizer with the table name when there is none.
TScrollingSynchronizer* GetSynchronizer(TDataSet* DataSet);
