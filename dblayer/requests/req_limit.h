// Limit values of condition nodes: a constant (`tLimit`), a parameter of the
// request (`tParamLimit`: a field of the root's parameter record), a global
// parameter of the application (`tGParamLimit`: answered by the root's
// field-information method), a list of records (a value-set limit: a
// `tLimit` bound to a table whose value is a root request or a result set)
// and a date relative to today or to another limit (`tRelLimit`).
//
// A limit belongs to one condition node (or to a relative limit as one of
// its sub-limits) and is freed with it. `lfError` is meaningful after
// SetUp; a relative limit's value is valid after ReCalc, which
// GetValueAddr and GetStrRepresentation run themselves.
#pragma once

#include <cstdint>
#include <string>

#include "core/bus/sbase_class.h"
#include "dblayer/requests/req_const.h"

class tRequest;
class tIARecord;
struct tLimProperty;

class tLimit : public TInterfacedSBaseClass {
  KALO_CLASS(tLimit, TInterfacedSBaseClass)
 public:
  // Style lmValue, Flags := flags | lfError; a spec whose low word is 0
  // takes the type's default length. With lfVirtual `value` is only
  // referenced (it must outlive the limit); otherwise the limit owns a
  // zeroed value of SizeOfLimitValue bytes into which `value` (when given)
  // is copied.
  tLimit(uint16_t flags, DataType type, uint32_t spec, const void* value);
  ~tLimit() override;
  tLimit(const tLimit&) = delete;
  tLimit& operator=(const tLimit&) = delete;

  // True when the limit has a value (or references one); clears lfError
  // then, sets it otherwise.
  virtual bool SetUp(tSetUpRec& rec);
  // The value's address; nullptr when there is none.
  virtual void* GetValueAddr();
  // The value formatted for its type, trimmed; "" for lfAbsent or none.
  virtual std::string GetValueAsString();
  // Appends the limit's text form (with its markers) to `text`.
  virtual void GetStrRepresentation(std::string& text);
  // Recomputes a value that depends on today or on other limits.
  virtual void ReCalc() {}
  // The two edit codes of the limit (low, or with lfHigh the high one).
  virtual void GetEditParam(std::string& codes);
  // A new limit of the same class with the same value (the caller owns
  // it). A value-set limit that owns its list gives the copy a list of its
  // own; with lfVirtual both reference the same list.
  virtual tLimit* CopyInstance();
  // Property records of the framework's own limit kinds; nothing here.
  virtual void GetLimitProperty(tLimProperty& /*property*/) {}
  virtual void SetLimitProperty(const tLimProperty& /*property*/) {}

  // Resizes owned memory to the new spec (kept bytes stay).
  void SetSpec(uint32_t spec);
  // Frees the owned value and gives the limit a zeroed one of `size` bytes
  // (none for 0). Nothing for lfVirtual or a value-set limit. The caller
  // keeps `size` equal to SizeOfLimitValue of the type and spec, or 0:
  // every reader of the value takes that many bytes.
  void ReplaceValue(uint32_t size);
  // Makes this a value-set limit over `list` (a root request or a result
  // set; owned unless Flags has lfVirtual) listing field `fieldName` of
  // `table`. Frees the previous value.
  void SetList(TObject* table, const std::string& fieldName, TObject* list);

  LimitStyle Style() const { return style_; }
  uint16_t Flags() const { return flags_; }
  void SetFlags(uint16_t flags) { flags_ = flags; }
  bool HasFlag(uint16_t flag) const { return (flags_ & flag) != 0; }
  void SetFlag(uint16_t flag, bool on) { flags_ = on ? (flags_ | flag) : (flags_ & ~flag); }
  uint32_t Size() const { return size_; }
  // The stored value: owned memory, a referenced address, or the list
  // object of a value-set limit.
  void* Value() const { return value_; }
  TObject* ListObject() const {
    return table_ != nullptr ? static_cast<TObject*>(value_) : nullptr;
  }
  DataType GetDataType() const { return dataType_; }
  void SetDataType(DataType type) { dataType_ = type; }
  uint32_t Spec() const { return spec_; }
  TObject* Table() const { return table_; }
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& name) { fieldName_ = name; }
  bool ValueIsParam() const { return valueIsParam_; }
  void SetValueIsParam(bool on) { valueIsParam_ = on; }

 protected:
  // Releases an owned value (memory, or a value-set limit's list).
  virtual void FreeValue();
  // Owned memory of SizeOfLimitValue bytes, zeroed; nothing for lfVirtual
  // or a value-set limit.
  virtual void AllocValue();
  // A new object of this class for CopyInstance, with the base fields set.
  virtual tLimit* NewCopy() const;
  // Copies the fields every class carries into `copy`.
  void CopyBaseInto(tLimit& copy) const;

  LimitStyle style_ = lmValue;
  uint16_t flags_ = 0;
  uint32_t size_ = 0;
  void* value_ = nullptr;
  DataType dataType_ = indNone;
  uint32_t spec_ = 0;
  TObject* table_ = nullptr;
  std::string fieldName_;
  bool valueIsParam_ = false;
};

// A limit whose value is named: a parameter of the request or a global one.
class taParamLimit : public tLimit {
  KALO_CLASS(taParamLimit, tLimit)
 public:
  // tLimit(flags | lfVirtual, indNone, 0, none), ParamName := name.
  taParamLimit(uint16_t flags, const std::string& name);
  void GetStrRepresentation(std::string& text) override;
  const std::string& ParamName() const { return paramName_; }
  void SetParamName(const std::string& name) { paramName_ = name; }

 protected:
  std::string paramName_;
};

// A field of the root's parameter record.
class tParamLimit : public taParamLimit {
  KALO_CLASS(tParamLimit, taParamLimit)
 public:
  tParamLimit(uint16_t flags, const std::string& name);
  // Finds the field named ParamName in the record's ParamRec and takes its
  // type and spec; false without record or field.
  bool SetUp(tSetUpRec& rec) override;
  // The field's address when the field has flag 0x200000 or is not empty;
  // nullptr otherwise (an empty parameter drops its condition).
  void* GetValueAddr() override;
  void GetEditParam(std::string& codes) override;
  tIARecord* ParamRec() const { return paramRec_; }

 protected:
  tLimit* NewCopy() const override;

 private:
  tIARecord* paramRec_ = nullptr;  // not owned
};

// A global parameter answered by the field-information method.
class tGParamLimit : public taParamLimit {
  KALO_CLASS(tGParamLimit, taParamLimit)
 public:
  tGParamLimit(uint16_t flags, const std::string& name);
  // Keeps the record's field-information method; the parameter must be
  // known to it (kind 2). A set-valued parameter (type 0) takes its table
  // (kind 7) and needs FieldName to name a field of it.
  bool SetUp(tSetUpRec& rec) override;
  // Kind 5 of the method; nullptr without one.
  void* GetValueAddr() override;
  void GetEditParam(std::string& codes) override;
  const tFieldInfoMethod& FieldInfo() const { return fieldInfo_; }
  void SetFieldInfo(const tFieldInfoMethod& info) { fieldInfo_ = info; }

 protected:
  tLimit* NewCopy() const override;

 private:
  tFieldInfoMethod fieldInfo_;
};

// A date computed from today (or from a Base limit): aligned to the start
// of a period, moved by an offset, and taken at the start or the end of
// the period.
class tRelLimit : public tLimit {
  KALO_CLASS(tRelLimit, tLimit)
 public:
  // Takes `offset` (owned; may be none). Computes the value at once.
  tRelLimit(uint16_t flags, DataType type, bool fromStart, uint16_t period, uint16_t unit,
            bool backward, tLimit* offset);
  ~tRelLimit() override;

  bool SetUp(tSetUpRec& rec) override;
  // ReCalc; then nullptr when Base has no value or Offset is absent or has
  // no value.
  void* GetValueAddr() override;
  void GetStrRepresentation(std::string& text) override;
  void ReCalc() override;

  // 0: Base, 1: Offset, else none.
  tLimit* GetSubLimit(int i) const;
  // Replaces (and frees) sub-limit i (0 or 1) by `limit` (owned), then
  // ReCalc; other i: nothing, and `limit` stays the caller's.
  void SetSublimit(int i, tLimit* limit);

  uint16_t Period() const { return period_; }
  void SetPeriod(uint16_t period) { period_ = period; }
  bool FromStart() const { return fromStart_; }
  void SetFromStart(bool on) { fromStart_ = on; }
  uint16_t OffsetUnit() const { return offsetUnit_; }
  void SetOffsetUnit(uint16_t unit) { offsetUnit_ = unit; }
  bool Backward() const { return backward_; }
  void SetBackward(bool on) { backward_ = on; }

 protected:
  tLimit* NewCopy() const override;

 private:
  tLimit* base_ = nullptr;  // owned
  uint16_t period_ = 0;
  bool fromStart_ = true;
  uint16_t offsetUnit_ = 0;
  bool backward_ = false;
  tLimit* offset_ = nullptr;  // owned
};

// ---- Constructors; the caller owns what they answer ----
tLimit* NewVLimit(uint16_t flags, DataType type, uint32_t spec, const void* value);
// A value-set limit over `list` (a root request or a result set), owned
// unless flags contain lfVirtual.
tLimit* NewVSetLimit(uint16_t flags, TObject* table, const std::string& fieldName, TObject* list);
tLimit* NewPLimit(uint16_t flags, const std::string& name);
tLimit* NewGPLimit(uint16_t flags, const std::string& name);
tLimit* NewGPSetLimit(uint16_t flags, const std::string& fieldName, const std::string& name);
// A relative date whose offset is |amount| units (backward when amount <= 0).
tLimit* NewRLimit(uint16_t flags, bool fromStart, uint16_t period, uint16_t unit, int16_t amount);
tLimit* NewPRLimit(uint16_t flags, bool fromStart, uint16_t period, uint16_t unit, bool backward,
                   const std::string& name);
tLimit* NewGPRLimit(uint16_t flags, bool fromStart, uint16_t period, uint16_t unit, bool backward,
                    const std::string& name);
