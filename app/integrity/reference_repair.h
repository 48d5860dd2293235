// `tRepareReferenses`: finds the broken references of a database and, by
// mode, lists them, deletes the records that carry them or empties them.
//
// A reference field is a key field (flag 0x2000) that is not a main key
// (0x8000); it refers to the table whose main key is built on the same
// schema field. A reference is broken when no record of that table holds
// the value (for a numbered-data table: when the value lies outside 1 up to
// its highest data number). The empty value is not broken unless the field
// has flag 0x100. All finding is done with set operations on selections;
// only the listing reads the selected records.
//
// Its lines go to the open integrity protocol (integrity_log.h): a list
// title, per table a header, one line per broken value with its count and,
// for deletions, the table's total. Lines of a table are held back until
// the table has something to list, so the title reaches the protocol only
// with the first such table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/objects/sobject.h"

class tASubd;
class TSubSchema;
class tTabSelect;

// Field and table flags the repair reads.
inline constexpr uint32_t kRefFieldFlag = 0x2000;         // a reference
inline constexpr uint32_t kRefMainKeyFlag = 0x8000;       // the main key
inline constexpr uint32_t kRefMandatoryFlag = 0x8000000;  // a mandatory reference
inline constexpr uint32_t kRefKeptFlag = 0x4000;          // never emptied here
inline constexpr uint32_t kRefEmptyIsBrokenFlag = 0x100;  // the empty value is broken
inline constexpr uint8_t kRefNoLinkCheckTable = 0x8;      // referrers are not asked

enum TRepairMode : uint8_t { kRepairDelete = 1, kRepairEmpty = 2, kRepairList = 4 };

class tRepareReferenses : public objlib::tSObject {
  KALO_CLASS(tRepareReferenses, objlib::tSObject)
 public:
  // Database must outlive the object; a protocol must be open for the lines
  // to be kept.
  explicit tRepareReferenses(tASubd* Database);

  // Goes through every table in Mode; Found tells whether a broken
  // reference was met. False when the run was stopped or a step failed;
  // engine and data layer errors go on up (a deletion or emptying that
  // raised is rolled back first).
  bool Run(TRepairMode Mode, bool& Found);

  // The records deleted in the current table (mode kRepairDelete).
  int32_t DeletedCount() const { return deleted_; }

 protected:
  // Lists the selection, then deletes its records or empties the field in
  // them, then flushes; false when a step failed or was stopped.
  virtual bool ProcessSelection(tTabSelect* Selection, const std::string& FieldName);
  // The selection sorted by the field, one line per value with its count.
  virtual bool ListSelection(tTabSelect* Selection, const std::string& FieldName);
  virtual void WriteGroupLine(const std::string& FieldName, int32_t Count,
                              const std::string& ValueText);
  virtual void WriteListTitle();
  virtual void WriteTableHeader(TSubSchema* Table);
  virtual void WriteTableFooter();
  virtual bool FlushToOutput();
  // The progress of the run; false stops it. Asks the user through the
  // check's progress routines.
  virtual bool Progress(double Fraction);
  // A table that may not be changed; true goes on with the next field.
  virtual bool ReportReadOnly(TSubSchema* Table);

 private:
  // Narrows Selection to the broken references of field Field (1-based) of
  // Table; false when there is nothing to examine.
  bool FindBroken(TSubSchema* Table, int Field, tTabSelect* Selection);
  // Keeps the records nobody refers to (delete mode) or somebody refers to
  // (empty mode); false when the table has no main key.
  bool KeepByReferrers(TSubSchema* Table, tTabSelect* Selection);
  void DeleteRecords(tTabSelect* Selection);
  void EmptyField(tTabSelect* Selection, const std::string& FieldName);
  static int ValueWidthOf(TSubSchema* Table);

  tASubd* database_;
  bool headerPending_ = false;
  bool listed_ = false;
  TRepairMode mode_ = kRepairList;
  int32_t deleted_ = 0;
  int valueWidth_ = 45;
  double fraction_ = 0;               // of the whole run
  TSubSchema* table_ = nullptr;       // the table being gone through
  std::vector<std::string> pending_;  // the lines held back
};

// The repair object of Database (the caller's).
Owned<tRepareReferenses> CreateReferenceRepair(tASubd* Database);
