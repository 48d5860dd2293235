// Technical fields of records added or modified in bulk: the same entry and
// change dates and times, who entered the record, who is responsible, a
// main key bound to the installation's network address and the control sum
// that a record written through the record changer carries.
//
// Every batch object gets a thBatch_TechFields handler when it is made (the
// application events of batch_opr.h, answered once SetupBatchTechFields is
// on). For each operation the handler locates the fields once in a
// tTechFieldsInfo, takes the date, the time and the greatest key of the
// installation's range, and then fills every record after the caller's
// handlers have filled it. Every record of one operation gets the same date
// and time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "lib/objects/sobject.h"

class tASubd;
class tIARecord;
class tRCVMaker;
class tBatchOperation;

// Fields to set (bits).
inline constexpr int32_t kTechRCV = 0x01;          // "КонтрСумма", computed last
inline constexpr int32_t kTechChange = 0x02;       // "ДатаИзмен.", "ВремяИзмен"
inline constexpr int32_t kTechEntry = 0x04;        // "ДатаПост.", "ВремяПост."
inline constexpr int32_t kTechEntryOnAdd = 0x08;   // as 0x04, adds only
inline constexpr int32_t kTechReception = 0x10;    // "ДатаПриема", "ВремяПрием"
inline constexpr int32_t kTechResponsible = 0x20;  // "Ответств." without alias
inline constexpr int32_t kTechEnteredBy = 0x40;    // "КтоВвел"
inline constexpr int32_t kTechKey = 0x80;          // a new main key, adds only
// What a batch gets by default.
inline constexpr int32_t kBatchAddTechFields = 167;
inline constexpr int32_t kBatchModifyTechFields = 35;

// The batch object's attribute that holds its handler (an integer; Null
// when none).
inline constexpr std::string_view kBatchTechFieldsAttr = "EC6ZEIXUE";

// Where the technical fields of one table's records lie, and the running
// state of one operation (date, time, greatest key).
class tTechFieldsInfo : public objlib::tSObject {
  KALO_CLASS(tTechFieldsInfo, objlib::tSObject)
 public:
  // Locates the fields of `fields` in `record` (nil: nothing is located).
  // The database serves the key search; nil takes the record's own.
  // A key is generated only for an add whose set holds kTechKey and whose
  // table's main key is a record identifier (IsKeyWithID).
  tTechFieldsInfo(tIARecord* record, int32_t fields, bool isAdd, tASubd* database = nullptr);
  ~tTechFieldsInfo() override;

  // Takes the date and time and, when keys are generated, the greatest key
  // of the installation in use. Raises the errors of the key search.
  void Reset();
  // Writes the located fields of `record` (a record of the same layout);
  // runs Reset first when it has not run; nil does nothing. A used-up key
  // range raises EKeyWithId_Overflow naming the table.
  void SetFields(tIARecord* record);

  int16_t KeyField() const { return keyField_; }

 private:
  void SetKey(tIARecord* record);

  bool initialised_ = false;
  tASubd* database_ = nullptr;
  std::string tableName_;
  int16_t entryDate_ = -1, entryTime_ = -1, changeDate_ = -1, changeTime_ = -1;
  int16_t receptionDate_ = -1, receptionTime_ = -1, responsible_ = -1, enteredBy_ = -1, rcv_ = -1;
  int16_t keyField_ = 0;
  tIARecord* record_ = nullptr;
  tRCVMaker* rcvMaker_ = nullptr;
  uint8_t keyType_ = 0;
  uint8_t keySize_ = 0, keyBits_ = 0;
  int32_t rangeTop_ = 0;
  int32_t currentKey_ = 0;
  std::vector<uint8_t> currentId_;
  uint16_t projectId_ = 0;
  uint16_t date_ = 0;
  int32_t time_ = 0;
};

// The fields of one record: an info made, reset, applied and freed.
void SetTechFields(tIARecord* record, bool isAdd, int32_t fields);

// The technical-fields handler of one batch object; it frees itself with
// the batch.
class thBatch_TechFields : public TSBaseClass {
  KALO_CLASS(thBatch_TechFields, TSBaseClass)
 public:
  // Becomes the batch's handler (a tBatchAdd: fields 167, a tBatchModify:
  // 35). Another object raises a logged EError naming its class.
  explicit thBatch_TechFields(tBatchOperation* batch);
  ~thBatch_TechFields() override;

  // The batch's handler, made when it has none. The batch must not be nil.
  static thBatch_TechFields* GetSelf(tBatchOperation* batch);
  // On a batch add 0x08 brings 0x04.
  void SetFieldsToSet(int32_t fields);
  int32_t FieldsToSet() const { return fields_; }

  void hnd_Operation(TComEvent& event);
  void hnd_Record(TComEvent& event);
  void hnd_BatchFree(TComEvent& event);

 private:
  void Setup(bool install);

  tBatchOperation* batch_;
  bool isAdd_ = false;
  tTechFieldsInfo* info_ = nullptr;  // while an operation runs
  int32_t fields_ = 0;
};

// Installs (or removes) the application handlers that give every new batch
// add and batch modification its technical-fields handler.
void SetupBatchTechFields(bool install);
