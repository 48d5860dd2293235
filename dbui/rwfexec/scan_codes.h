// Subordination by hierarchical codes for the report's chain walk: the
// child relation keeps the records whose link code lies below a link code
// of the parent set (request type slCodeAll), or below or equal to one
// (slRootAll). Both sides' distinct codes are read as key lists, which come
// sorted; `tbahScanCodes` walks the two lists in step while a batch
// addition fills a temporary one-field table with the matching child
// codes, and the child relation is narrowed by a transfer over that table.
#pragma once

#include <cstdint>

#include "core/bus/sbase_class.h"
#include "descriptions/db_const.h"

class TAKsTable;
class TComEvent;
class TObject;
class tBatchAdd;
class tMAB;

class tbahScanCodes : public TSBaseClass {
  KALO_CLASS(tbahScanCodes, TSBaseClass)
 public:
  // Answers the records of `Batch` (it frees itself with the batch).
  // Parent and Child are key lists whose first field is a code of the same
  // length, sorted ascending; they stay the caller's. Each record of the
  // batch gets the next matching child code; the batch finishes when either
  // list ends.
  tbahScanCodes(tBatchAdd* Batch, TAKsTable* Parent, TAKsTable* Child, RequestType Operation);
  ~tbahScanCodes() override;

 private:
  void hnd_Record(TComEvent& event);
  // Reads entry `position` of `list`; false past its end.
  static bool ReadEntry(TAKsTable* list, int32_t position);

  tBatchAdd* batch_;
  TAKsTable* parentList_;
  TAKsTable* childList_;
  const uint8_t* parentCode_;
  const uint8_t* childCode_;
  int codeLength_;
  int32_t parentPos_ = 1;
  int32_t childPos_ = 1;
  RequestType operation_;
};

// Narrows `Child` (a relation of ChildTable) to the records whose field
// ChildField holds a code below (slCodeAll), or below or equal to
// (slRootAll), a ParentField code of a record of `Parent` (a relation of
// ParentTable). Callers handle empty sides before. The temporary table,
// its relation and both key lists are freed on every path.
void SelectSubordinateCodes(tMAB* Child, TObject* ChildTable, int16_t ChildField, tMAB* Parent,
                            TObject* ParentTable, int16_t ParentField, RequestType Operation);
