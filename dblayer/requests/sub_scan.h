// The walk through a table and, recursively, its subordinate tables: the
// tables of the same database whose key fields refer to the table's main
// key. For each table on the walk the scanner builds the selection of the
// records linked from the parent's selection and announces the table
// through events on itself, so that handler objects do their work per
// table and decide whether to descend. The walk does nothing with the
// records itself.
//
// Every event carries a tEvent_SubScannerProcess. A handler that sets
// Handled replaces the step's default; one that calls PassEvent runs the
// step (and the handlers after it) and regains control afterwards.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/bus/bus.h"
#include "core/bus/sbase_class.h"

class TObject;
class TSubSchema;
class tASubd;
class tTabSelect;

// One table (sent to the scanner; default: process it, see below).
inline constexpr std::string_view kEvScanTable = "JW19TJRSG";
// Build the table's selection (scanner; default: the records linked from
// the parent's selection, or every record of the start table).
inline constexpr std::string_view kEvScanPrepare = "K8SNZQA28";
// The subordinates, application-wide (application list; default: resend
// kEvScanSubordinates to the scanner).
inline constexpr std::string_view kEvScanSubordinatesApp = "2ICXNIVA9";
// Walk the subordinate tables (scanner; default: walk them).
inline constexpr std::string_view kEvScanSubordinates = "KLK25WSC0";
// The keys of a candidate subordinate (scanner; default: resend
// kEvScanKeysApp to the application list).
inline constexpr std::string_view kEvScanKeys = "D90N4S10X";
// The keys, application-wide (application list; default: the fields of the
// candidate of the parent key's class flagged as keys).
inline constexpr std::string_view kEvScanKeysApp = "CW98YLIR5";

class tSubScanner;

struct tEvent_SubScannerProcess {
  tSubScanner* Scanner = nullptr;
  tTabSelect* Parent = nullptr;          // the parent's selection; nil for the start table
  int16_t ParentField = -1;              // the parent's main key; -1 for the start table
  TSubSchema* Descriptor = nullptr;      // the table being processed
  std::vector<int16_t>* Keys = nullptr;  // this table's fields that refer to the parent key
  tTabSelect* Selection = nullptr;       // this table's selection
  bool Stop = false;                     // set to stop the walk
};

class tSubScanner : public TSBaseClass {
  KALO_CLASS(tSubScanner, TSBaseClass)
 public:
  tSubScanner() = default;
  ~tSubScanner() override;

  // Walks from `selection` (its table is the start table); true unless the
  // walk was stopped. The scan database is opened before and closed after.
  bool ProcessTable(tTabSelect* selection);
  // The same from a description, starting with every record of its table.
  bool ProcessSub(TSubSchema* descr);

  // Takes the database of `obj`. A database opened for one project sees
  // only that project's tables: the walk then looks at the tables of a
  // second instance opened from the full description beside it ("<name>.KST"
  // in the database's folder). False without database or schema, or when
  // the second instance cannot be opened.
  bool InitLDBMS(TObject* obj);
  // Frees the second instance, if any.
  void DoneLDBMS();

  static void FillEventParam(tEvent_SubScannerProcess& event, tSubScanner* scanner,
                             tTabSelect* parent, int16_t parentField, TSubSchema* descr,
                             std::vector<int16_t>* keys, tTabSelect* selection);
  // Sends kEvScanTable with its default; true when the walk was not stopped.
  bool SendProcessTable(tEvent_SubScannerProcess& event);

 private:
  bool Walk(TObject* owner, tTabSelect* selection, TSubSchema* descr);
  void DefProcessTable(TComEvent& event);
  void DefPrepare(TComEvent& event);
  void DefSubordinatesApp(TComEvent& event);
  void DefSubordinates(TComEvent& event);
  void DefKeys(TComEvent& event);

  std::vector<TSubSchema*> walk_;  // the tables on the walk (no cycles)
  tASubd* db_ = nullptr;
  tASubd* scanDb_ = nullptr;  // db_ or the owned second instance
};

// Restricts a scanner's walk to the entity tables: a subordinate whose
// description has flag bit 4 is skipped, keys count only when flagged
// unique (bit 14) or cascading (bit 27), and the walk descends only below
// tables whose description has flag bit 3. Frees itself with the scanner.
class thScanEntities : public TSBaseClass {
  KALO_CLASS(thScanEntities, TSBaseClass)
 public:
  explicit thScanEntities(tSubScanner* scanner);

 private:
  void hnd_Table(TComEvent& event);
  void hnd_Subordinates(TComEvent& event);
};
