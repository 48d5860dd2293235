// Batch operations: many records added to a table, loaded into its permanent
// part, or modified over a selection in one engine call. The engine runs the
// loop and calls back once per record; the batch object turns each call into
// a bus event carrying the batch's record laid over the engine's row buffer
// and turns the handlers' status into the engine's answer. Handlers' errors
// never cross the engine: they wait in the batch until the engine returns
// (the engine has rolled the loop back by then) and are raised then.
//
// Around the classes: procedural forms with plain call-backs, and index
// building.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/bus/event.h"
#include "core/bus/sbase_class.h"
#include "engine/ks.h"
#include "platform/rtl/object.h"

class tASubd;
class tIARecord;
class tTabSelect;
class tTable;
class TSubSchema;
class TEventInfo;

// Per-record events (on the batch object; data: tEvent_BatchRecord).
inline constexpr std::string_view kEvBatchRecordFilled = "FQZN8E7IU";
inline constexpr std::string_view kEvBatchRecordChanged = "1J587ZJKM";
// Operations (on the batch object; the default handler runs them).
inline constexpr std::string_view kEvBatchAppend = "BPDS4172U";  // tEvent_BatchOperation
inline constexpr std::string_view kEvBatchLoad = "IHR63LEZA";    // tEvent_BatchOperation
inline constexpr std::string_view kEvBatchModify = "IKOYW1Z2U";  // tEvent_BatchModify
// A batch object was made (sent to its database, data: the object); the
// default re-sends the application events below, where the handler of the
// technical fields attaches itself.
inline constexpr std::string_view kEvBatchAddCreated = "3OZCC67TI";
inline constexpr std::string_view kEvBatchModifyCreated = "1VWME61UE";
inline constexpr std::string_view kEvAppBatchAddCreated = "41QQICQ3A";
inline constexpr std::string_view kEvAppBatchModifyCreated = "28O0KCK46";

enum tBatchAddStatus : uint8_t { BatchAdd_Add = 0, BatchAdd_Finish = 1, BatchAdd_Error = 2 };
enum tBatchModifyStatus : uint8_t { BatchModify_Modify = 0, BatchModify_Skip = 1, BatchModify_Error = 2 };

struct tEvent_BatchRecord {
  int32_t Position = 0;         // the engine record number as a position
  tIARecord* Record = nullptr;  // laid over the row: writing a field writes the row
  void* UserData = nullptr;
  uint8_t Status = 0;           // tBatchAddStatus or tBatchModifyStatus
};
struct tEvent_BatchOperation {
  int32_t Count = 0;
  void* UserData = nullptr;
  int32_t Result = 0;
};
struct tEvent_BatchModify {
  void* UserData = nullptr;
};

// Technical fields (batch_tech_fields.h) the procedural forms set when
// given none (identifier key and control sum).
inline constexpr int32_t kBatchDefaultFields = 129;

class tBatchOperation : public TSBaseClass {
  KALO_CLASS(tBatchOperation, TSBaseClass)
 public:
  // The record of `table`'s description in `database`. Nil database or
  // description, or an empty table name, raise logged EError.
  tBatchOperation(tASubd* database, TSubSchema* table);
  ~tBatchOperation() override;

  tIARecord* Record() const { return record_.get(); }
  void* UserData() const { return userData_; }
  tASubd* Database() const { return database_; }
  const std::string& TableName() const { return tableName_; }
  TSubSchema* SubSchema() const { return subSchema_; }

 protected:
  // One engine call-back: lays the record over `row` (after its 3-byte
  // number), sends the event through `entry`, maps the status. Errors are
  // kept and answered with -1.
  int32_t RecordCallback(char* row, TEventInfo* entry, const char* what);
  // Runs `call` with the user data set; afterwards raises a kept error.
  int32_t RunEngine(void* userData, const std::function<int32_t()>& call);

 private:
  Owned<tIARecord> record_;
  void* userData_ = nullptr;
  std::exception_ptr kept_;
  tASubd* database_ = nullptr;
  std::string tableName_;
  TSubSchema* subSchema_ = nullptr;
};

class tBatchAdd : public tBatchOperation {
  KALO_CLASS(tBatchAdd, tBatchOperation)
 public:
  // Over a selection (its table handle is used) or a description of the
  // database (the handler's table is used).
  explicit tBatchAdd(tTabSelect* selection);
  tBatchAdd(tASubd* database, TSubSchema* table);

  // The engine result (rejected records or a negative status); 0 for a
  // count of 0, which does not call the engine.
  int32_t TryAppendRecords(int32_t count, void* userData);
  // Raises: a negative result as EKSException with the table name, rejected
  // records as EError naming their count.
  void AppendRecords(int32_t count, void* userData);
  // The same into the permanent part; the table's handler is closed first.
  int32_t TryLoadRecords(int32_t count, void* userData);
  void LoadRecords(int32_t count, void* userData);

  // With the switch set the engine writes the rejected records out.
  bool WriteRejected = false;

  void EventListChange(const std::string& id, TEventInfo* entry) override;

 private:
  int32_t AddFunc(char* row);
  void DoAppend(TComEvent& event);
  void DoLoad(TComEvent& event);
  int32_t Flags() const;
  int32_t RunOperation(std::string_view id, int32_t count, void* userData, const TComEventHandler& def);

  tTabSelect* selection_ = nullptr;
  TEventInfo* filled_ = nullptr;
};

class tBatchModify : public tBatchOperation {
  KALO_CLASS(tBatchModify, tBatchOperation)
 public:
  explicit tBatchModify(tTabSelect* selection);

  // Modifies every record of the selection. Raises a kept handler error,
  // EAbort on a user break, EKSException for an engine failure (code 25
  // for a duplicate of a unique key).
  void ModifyRecords(void* userData);

  void EventListChange(const std::string& id, TEventInfo* entry) override;

 private:
  int32_t ModifyFunc(char* row);
  void DoModify(TComEvent& event);

  tTabSelect* selection_ = nullptr;
  TEventInfo* changed_ = nullptr;
};

using tBatchAddPtr = Owned<tBatchAdd>;
using tBatchModifyPtr = Owned<tBatchModify>;

// Make the batch object and announce it to its database. A table without a
// database raises a logged EError.
tBatchAddPtr CreateBatchAdd(tTabSelect* selection);
tBatchAddPtr CreateBatchAdd(tASubd* database, TSubSchema* table);
tBatchModifyPtr CreateBatchModify(tTabSelect* selection);

// ---- Procedural forms ----

// Data forms: the row (without its number) and its length; true adds (or
// modifies), false finishes an add and stops a modification with an error.
using TBatchAddData = bool (*)(char* row, uint16_t length, void* userData);
using TBatchModifyData = bool (*)(int32_t position, char* row, void* userData);
// Record forms: above 0 adds / modifies, 0 finishes an add / skips a
// modification, below 0 stops with an error.
using TBatchRecordFunc = int32_t (*)(const char* recNum, tIARecord* record, void* userData);
// The selection's own record laid over the row; true modifies.
using TBatchModifyRec = bool (*)(int32_t position, tIARecord* record, void* userData);

int32_t AppendRecordsPrimEx(tTabSelect* selection, int32_t count, TBatchAddData func, void* userData,
                            bool writeRejected, int32_t fields);
int32_t AppendRecordsPrim(tTabSelect* selection, int32_t count, TBatchAddData func, void* userData,
                          bool writeRejected);
void AppendRecordsEx(tTabSelect* selection, int32_t count, TBatchAddData func, void* userData,
                     bool writeRejected, int32_t fields);
void AppendRecords(tTabSelect* selection, int32_t count, TBatchAddData func, void* userData,
                   bool writeRejected);
void AppendRecordsRec(tTabSelect* selection, int32_t count, TBatchRecordFunc func, void* userData,
                      int32_t fields, bool writeRejected);
int32_t LoadRecordsPrimEx(tASubd* database, TSubSchema* table, int32_t count, TBatchAddData func,
                          void* userData, bool writeRejected, int32_t fields);
void LoadRecordsEx(tASubd* database, TSubSchema* table, int32_t count, TBatchAddData func,
                   void* userData, bool writeRejected, int32_t fields);
void LoadRecords(tASubd* database, TSubSchema* table, int32_t count, TBatchAddData func,
                 void* userData, bool writeRejected);
void UpdateRecordsEx(tTabSelect* selection, TBatchModifyData func, void* userData, int32_t fields);
void UpdateRecords(tTabSelect* selection, TBatchModifyData func, void* userData);
void UpdateRecords1(tTabSelect* selection, TBatchRecordFunc func, void* userData, int32_t fields);
// With no call-back every record is modified unchanged.
void UpdateRecordsRecEx(tTabSelect* selection, TBatchModifyRec func, void* userData, int32_t fields);
void UpdateRecordsRec(tTabSelect* selection, TBatchModifyRec func, void* userData);

// ---- Result-set transfer: the rows of a result set become new records ----

// What the transfer's call-back gets. Both item numbers start at 0 and grow
// by one per item read, before the item is offered (the first item is 1).
struct RPARM {
  int32_t ItemNo = 0;
  int32_t ItemNo2 = 0;
  int32_t RecordLength = 0;
  int32_t ItemLength = 0;
  const char* Item = nullptr;  // into the read buffer
  char* Record = nullptr;      // the destination row
};
// 0 ends the transfer, below 0 skips the item (the next item is offered
// for the same row), above 0 adds the row as written.
using TResultsFunc = int16_t (*)(RPARM& parm, void* userData);

// Reads `result` (by `cols` up to index `high`; every field when high is
// -1) and appends its rows to `destination`; without a call-back each item
// is copied into the row (at most the record length). -5 without a
// destination; a reader failure as its status; else the append's result.
int32_t ResultsToTablePrimEx(tKsResult result, tTabSelect* destination, TResultsFunc func, void* userData,
                             const tColNum* cols, int32_t high, bool writeRejected, int32_t fields);
int32_t ResultsToTablePrim(tKsResult result, tTabSelect* destination, TResultsFunc func, void* userData,
                           const tColNum* cols, int32_t high, bool writeRejected);
// Raise on a failure (EKSException) or rejected records (EError).
void MabToTableEx(tKsResult result, tTabSelect* destination, TResultsFunc func, void* userData,
                  const tColNum* cols, int32_t high, bool writeRejected, int32_t fields);
void MabToTable(tKsResult result, tTabSelect* destination, TResultsFunc func, void* userData,
                const tColNum* cols, int32_t high, bool writeRejected);
// The source selection's physical result; a nil source raises EDBException 1.
void ResultsToTableEx(tTabSelect* source, tTabSelect* destination, TResultsFunc func, void* userData,
                      const tColNum* cols, int32_t high, bool writeRejected, int32_t fields);
void ResultsToTable(tTabSelect* source, tTabSelect* destination, TResultsFunc func, void* userData,
                    const tColNum* cols, int32_t high, bool writeRejected);

// Builds the table's indexes (flag 32 for `checkSpace`, 8 for
// `toProblem`). Code 29 (either sign) is not an error; another failure
// raises EKSException with the table name, rejected records EError.
void BuildIndexes(TSubSchema* table, const std::string& fileName, bool checkSpace, bool toProblem);
