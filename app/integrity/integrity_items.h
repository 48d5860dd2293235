// The checks of the database integrity run: each is an item with a state
// that the progress list shows as the image of its row, made anew from its
// class at every run. The run (integrity_checker.h) executes the chosen
// items in the order of their classes; each writes its own part of the
// protocol (integrity_log.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/object.h"

class tASubd;
class TListItem;

// The states, which are also the image numbers of the progress list.
enum TIntegrityCheckState : uint8_t {
  kCheckWaiting = 0,
  kCheckRunning = 1,
  kCheckPassed = 2,
  kCheckFailed = 3,  // failed or stopped
};

class TAbstractIntegrityCheckItem : public TObject {
  KALO_CLASS(TAbstractIntegrityCheckItem, TObject)
 public:
  TAbstractIntegrityCheckItem() = default;
  explicit TAbstractIntegrityCheckItem(const std::string& Name) : name_(Name) {}

  // Runs the check over Database (the connection's), writing its protocol
  // lines. How a failure ends the run is the item's own (see the classes).
  virtual void Execute(tASubd* Database) = 0;

  // Stores the state, shows it as the image of the row (when there is one)
  // and lets the interface process pending messages, so that the list shows
  // progress while the check runs.
  void SetState(TIntegrityCheckState State);
  TIntegrityCheckState State() const { return state_; }
  const std::string& Name() const { return name_; }
  bool Chosen() const { return chosen_; }
  void SetChosen(bool Value) { chosen_ = Value; }
  // The row of the progress list; nil when none. Not owned: the list clears
  // it when it dies.
  TListItem* Row() const { return row_; }
  void SetRow(TListItem* Value) { row_ = Value; }

 private:
  TIntegrityCheckState state_ = kCheckWaiting;
  std::string name_;
  bool chosen_ = false;
  TListItem* row_ = nullptr;
};

// The item classes of a run, in their order.
using TAbstractIntegrityCheckArray = std::vector<TClass>;

// Correctness of the database descriptions: the data layer's definition
// repair. A serious finding, a stop or an exception ends the whole run
// (StopsRun); an exception goes on up.
class TIntegrityCheck_CorrectDef : public TAbstractIntegrityCheckItem {
  KALO_CLASS(TIntegrityCheck_CorrectDef, TAbstractIntegrityCheckItem)
 public:
  TIntegrityCheck_CorrectDef();
  void Execute(tASubd* Database) override;
  // True after an Execute that found serious problems or was stopped.
  bool StopsRun() const { return stopsRun_; }

 private:
  bool stopsRun_ = false;
};

// Referential integrity: list the broken references, delete the records
// whose mandatory reference is broken and which nobody refers to, empty the
// remaining broken references. Passed unless the user stopped; an
// exception only marks it failed.
class TIntegrityCheck_CheckReferences : public TAbstractIntegrityCheckItem {
  KALO_CLASS(TIntegrityCheck_CheckReferences, TAbstractIntegrityCheckItem)
 public:
  TIntegrityCheck_CheckReferences();
  void Execute(tASubd* Database) override;
};

// Main keys: delete the records whose main key is empty. Failed when
// records were deleted or the user stopped; an exception only marks it
// failed.
class TIntegrityCheck_CheckNullKeys : public TAbstractIntegrityCheckItem {
  KALO_CLASS(TIntegrityCheck_CheckNullKeys, TAbstractIntegrityCheckItem)
 public:
  TIntegrityCheck_CheckNullKeys();
  void Execute(tASubd* Database) override;
};

// The texts every check writes.
inline constexpr char kNoProblemsLine[] = "  * Проблем не обнаружено";
inline constexpr char kStoppedByUserLine[] = "  *** Проверка прервана пользователем ***";
