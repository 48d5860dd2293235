// The kinds of standing restrictions of a selection table: a condition on
// one key field (tOneLimit), a count of repeated values (tCountLimit),
// membership in a list another table holds (tTransfer, which owns that
// table), and a complement. Users make them and insert them into the
// table's restriction master (tResMaster), which applies them in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "descriptions/db_const.h"
#include "dblayer/tables/res_master.h"

class tCode;
class tSimTable;
class TTabSelect1;

// One field of a table as a restrictor keeps it.
struct tRestrictorField {
  std::string TableName;  // the record holding the field (a component of a compound record), 8 chars
  int16_t FieldNo = 0;    // from 1
  std::string FieldName;  // 10 chars
  DataType Type = indASCII;
  uint16_t Length = 0;    // stored length
};

tRestrictorField AssignDataType(tTable* table, int16_t fieldNo);

class tFieldRestrictor : public TAbsRestrictor {
  KALO_CLASS(tFieldRestrictor, TAbsRestrictor)
 public:
  // A field number below 1 raises a logged EError.
  tFieldRestrictor(tTable* table, lOperation op, int16_t fieldNo, uint16_t extraMask = 0);

  lOperation Op;
  tRestrictorField Field;

 protected:
  // The same field and operation as a restrictor being copied.
  tFieldRestrictor(const tRestrictorField& field, lOperation op, uint16_t extraMask);
};

class tOneLimit : public tFieldRestrictor {
  KALO_CLASS(tOneLimit, tFieldRestrictor)
 public:
  // Copies the field's length of bytes from `value`.
  tOneLimit(tTable* table, lOperation op, Select select, int16_t fieldNo, const void* value);
  void DoRestrict(TTabSelect1* table) override;
  bool CopyRestrict(TAbsRestrictor*& copy) override;
  // Zero-fills the value, then copies the field's length of bytes.
  void SetLLimit(const void* value);
  const std::vector<char>& Value() const { return value_; }
  // table := a one-field in-memory table able to hold the value. A code
  // field takes its code layout from its table in the main database; false
  // (table nil) when that table or field is missing or not a code.
  bool STConstruct(tSimTable*& table);

  Select SelectOp;

 protected:
  tOneLimit(const tOneLimit& source);

 private:
  std::vector<char> value_;
};

// A one-value restriction of a codifier on its code field: the codes
// subordinate to the value as the Subordinate flags say (kept in SelectOp).
class tCodeLimit : public tOneLimit {
  KALO_CLASS(tCodeLimit, tOneLimit)
 public:
  tCodeLimit(tCode* code, lOperation op, uint8_t flags, const void* value);
  // The table must be a codifier (EDBException otherwise).
  void DoRestrict(TTabSelect1* table) override;
  bool CopyRestrict(TAbsRestrictor*& copy) override;
};

class tCountLimit : public tFieldRestrictor {
  KALO_CLASS(tCountLimit, tFieldRestrictor)
 public:
  tCountLimit(tTable* table, lOperation op, int16_t fieldNo, int32_t minCount, int32_t maxCount);
  void DoRestrict(TTabSelect1* table) override;
  bool CopyRestrict(TAbsRestrictor*& copy) override;
  void SetCount(int32_t minCount, int32_t maxCount);

  int32_t MinCount = 0;
  int32_t MaxCount = 0;

 private:
  tCountLimit(const tCountLimit& source);
};

class tTransfer : public tFieldRestrictor {
  KALO_CLASS(tTransfer, tFieldRestrictor)
 public:
  // Takes `projTable` (owned from here on, also when this raises).
  tTransfer(tTable* table, lOperation op, int16_t fieldNo, int16_t projFieldNo, TTabSelect1* projTable,
            bool complement);
  ~tTransfer() override;
  void DoRestrict(TTabSelect1* table) override;
  bool CopyRestrict(TAbsRestrictor*& copy) override;
  tTable* SourceTable() override;
  // Frees the current list table and takes `projTable`; a nil table or a
  // field number below 1 raises a logged EError.
  void SetProjTable(int16_t projFieldNo, TTabSelect1* projTable);
  TTabSelect1* ProjTable() const { return projTable_; }

  tRestrictorField ProjField;
  bool Complement = false;

 private:
  tTransfer(const tTransfer& source, TTabSelect1* projTable);
  TTabSelect1* projTable_ = nullptr;
};

class tComplement : public TAbsRestrictor {
  KALO_CLASS(tComplement, TAbsRestrictor)
 public:
  void DoRestrict(TTabSelect1* table) override;
  bool CopyRestrict(TAbsRestrictor*& copy) override;
};
