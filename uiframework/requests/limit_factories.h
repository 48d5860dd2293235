// The limit factories: the storable components of a request's limit values
// (dblayer/requests/req_limit.h) inside a stored request tree
// (req_factories.h). A constant keeps its value as a Variant (limit_value.h);
// a parameter keeps its name; a relative date its period settings and its
// two sub-limits as children; a limit by request the factory tree of its
// request. The classes of older streams, without the "_1v", are read as the
// new ones, with their 16-bit dates taken from the older day numbering.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dblayer/requests/req_limit.h"
#include "platform/rtl/variant.h"
#include "uiframework/requests/req_factories.h"

class TCustomConnection;
class tRootReq;

inline constexpr char _SUnknownLimitFlags[] = "Неизвестная комбинация опций границы запроса %d";
inline constexpr char _SLimitSizeMismatch[] =
    "Размер значения границы запроса (%d байт) не соответствует её типу %d (%d байт).";

// The limit's flags word as stored: only lfHigh .. lfAbsent ($10 .. $100);
// other bits raise a logged EError _SUnknownLimitFlags with those bits.
uint16_t LimitFlagsToSet(uint16_t flags);

// A limit whose value is the result of a request on another table, listing
// its field FieldName: a value-set limit (kind lmLink, always lfVirtual)
// that owns its request.
class TLimitByReq : public tLimit {
  KALO_CLASS(TLimitByReq, tLimit)
 public:
  TLimitByReq();
  explicit TLimitByReq(uint16_t flags);
  ~TLimitByReq() override;
  // The request (owned from now on; the previous one is freed) and the
  // table that it runs on (not owned; may be nil).
  void SetRequest(tRootReq* request, TObject* table);
  tRootReq* Request() const { return request_; }

 protected:
  tLimit* NewCopy() const override;

 private:
  tRootReq* request_ = nullptr;
};

class TAbstractLimitFactory : public TReqOwnerComponent {
  KALO_CLASS(TAbstractLimitFactory, TReqOwnerComponent)
 public:
  uint16_t wFlags() const { return flags_; }
  void SetwFlags(uint16_t v) { flags_ = v; }
  DataType fType() const { return type_; }
  void SetfType(DataType v) { type_ = v; }
  int32_t fSpec() const { return spec_; }
  void SetfSpec(int32_t v) { spec_ = v; }
  int32_t wSize() const { return size_; }
  void SetwSize(int32_t v) { size_ = v; }
  bool ValueIsParam() const { return valueIsParam_; }
  void SetValueIsParam(bool v) { valueIsParam_ = v; }
  const Variant& Data() const { return data_; }
  void SetData(const Variant& v) { data_ = v; }

  // Fills the factory from a limit (the limit stays the caller's). Flags
  // outside lfHigh .. lfAbsent raise _SUnknownLimitFlags.
  virtual void SetLimit(tLimit* Limit);
  // A new empty limit of the factory's kind (the caller owns it).
  virtual tLimit* CreateLimit();
  // Fills a limit made by CreateLimit. Every limit starts with lfError
  // (its own set-up clears it). A constant limit gets a zeroed value buffer
  // of the type's size (SizeOfLimitValue; a spec without a length takes the
  // type's default) holding the wSize bytes of Data; wSize 0 without Data
  // gives no value. A wSize beyond the type's size, or Data with wSize 0,
  // raises a logged EError _SLimitSizeMismatch: such a value cannot be what
  // its type says.
  virtual void SetupLimit(tLimit*& Limit, TCustomConnection* Connection);
  // Writes Data into the limit's value buffer.
  virtual void SetupLimitValue(tLimit* Limit);
  // CreateLimit, then SetupLimit; the caller owns the limit (freed when
  // the set-up raises).
  tLimit* RecoverLimit(TCustomConnection* Connection);

 private:
  uint16_t flags_ = 0;
  DataType type_ = indNone;
  int32_t spec_ = 0;
  int32_t size_ = 0;
  bool valueIsParam_ = false;
  Variant data_;
};

// Nil for a nil factory, else its RecoverLimit.
tLimit* GetLimitByFactory(TAbstractLimitFactory* Factory, TCustomConnection* Connection);

class tLimitFactory_1v : public TAbstractLimitFactory {
  KALO_CLASS(tLimitFactory_1v, TAbstractLimitFactory)
 public:
  void DefineProperties(TFiler* Filer) override;

 private:
  void ReadData(TReader* Reader);
  void WriteData(TWriter* Writer);
};

class taParamLimitFactory_1v : public tLimitFactory_1v {
  KALO_CLASS(taParamLimitFactory_1v, tLimitFactory_1v)
 public:
  const std::string& sfName() const { return name_; }
  void SetsfName(const std::string& v) { name_ = v; }
  void SetLimit(tLimit* Limit) override;
  tLimit* CreateLimit() override;
  void SetupLimit(tLimit*& Limit, TCustomConnection* Connection) override;

 private:
  std::string name_;
};

class tParamLimitFactory_1v : public taParamLimitFactory_1v {
  KALO_CLASS(tParamLimitFactory_1v, taParamLimitFactory_1v)
 public:
  tLimit* CreateLimit() override;
};

class tGParamLimitFactory_1v : public taParamLimitFactory_1v {
  KALO_CLASS(tGParamLimitFactory_1v, taParamLimitFactory_1v)
 public:
  tLimit* CreateLimit() override;
};

class tRelLimitFactory_1v : public tLimitFactory_1v {
  KALO_CLASS(tRelLimitFactory_1v, tLimitFactory_1v)
 public:
  uint16_t BaseModifier() const { return baseModifier_; }
  void SetBaseModifier(uint16_t v) { baseModifier_ = v; }
  bool BaseModifierBegin() const { return baseModifierBegin_; }
  void SetBaseModifierBegin(bool v) { baseModifierBegin_ = v; }
  uint16_t Delta() const { return delta_; }
  void SetDelta(uint16_t v) { delta_ = v; }
  bool Back() const { return back_; }
  void SetBack(bool v) { back_ = v; }

  void SetLimit(tLimit* Limit) override;
  tLimit* CreateLimit() override;
  void SetupLimit(tLimit*& Limit, TCustomConnection* Connection) override;

 private:
  uint16_t baseModifier_ = 0;
  bool baseModifierBegin_ = false;
  uint16_t delta_ = 0;
  bool back_ = false;
};

class TLimitByReqFactory_1v : public TAbstractLimitFactory {
  KALO_CLASS(TLimitByReqFactory_1v, TAbstractLimitFactory)
 public:
  const std::string& TableName() const { return tableName_; }
  void SetTableName(const std::string& v) { tableName_ = v; }
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& v) { fieldName_ = v; }

  void SetLimit(tLimit* Limit) override;
  tLimit* CreateLimit() override;
  // The inner request is recovered strictly: a request that no longer
  // fits the schema fails the whole set-up with RecoverRequest's EError.
  void SetupLimit(tLimit*& Limit, TCustomConnection* Connection) override;

 private:
  std::string tableName_;
  std::string fieldName_;
};

// The classes of older streams. Each reads as its new class; a limit of
// type indDate then has its 16-bit value moved from the older day
// numbering (core/dates/old_sdate.h). New streams never use these names.
class TLimitFactory : public tLimitFactory_1v {
  KALO_CLASS(TLimitFactory, tLimitFactory_1v)
 public:
  void SetupLimitValue(tLimit* Limit) override;
};
class TaParamLimitFactory : public taParamLimitFactory_1v {
  KALO_CLASS(TaParamLimitFactory, taParamLimitFactory_1v)
 public:
  void SetupLimitValue(tLimit* Limit) override;
};
class TParamLimitFactory : public tParamLimitFactory_1v {
  KALO_CLASS(TParamLimitFactory, tParamLimitFactory_1v)
 public:
  void SetupLimitValue(tLimit* Limit) override;
};
class TGParamLimitFactory : public tGParamLimitFactory_1v {
  KALO_CLASS(TGParamLimitFactory, tGParamLimitFactory_1v)
 public:
  void SetupLimitValue(tLimit* Limit) override;
};
class TRelLimitFactory : public tRelLimitFactory_1v {
  KALO_CLASS(TRelLimitFactory, tRelLimitFactory_1v)
 public:
  void SetupLimitValue(tLimit* Limit) override;
};
class TLimitByReqFactory : public TLimitByReqFactory_1v {
  KALO_CLASS(TLimitByReqFactory, TLimitByReqFactory_1v)
 public:
  void SetupLimitValue(tLimit* Limit) override;
};

// The classes above, for streaming (req_factories.h registers them).
std::vector<TClass> LimitFactoryClasses();
// The answer to the factory request for a limit: a new limit factory
// owned by Owner, or nil when Obj is none of the limit kinds.
TComponent* NewLimitFactory(TObject* Obj, TComponent* Owner);
