#include "uiframework/requests/limit_factories.h"

#include <algorithm>

#include "core/dates/old_sdate.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_const.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/factory.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/filer.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/requests/limit_value.h"
#include "uiframework/requests/recover_request.h"
#include "uiframework/requests/stored_variant.h"

namespace {

constexpr uint16_t kLimitFlagBits = lfHigh | lfError | lfVirtual | lfOnCall | lfAbsent;

std::string Cut255(const std::string& text) { return text.substr(0, 255); }

TAbstractLimitFactory* NewFactoryOf(TObject* obj) {
  const std::string name = obj->ClassName();
  auto is = [&](const char* cls) { return SameText(name, cls); };
  if (is("tLimit")) return new tLimitFactory_1v();
  if (is("taParamLimit")) return new taParamLimitFactory_1v();
  if (is("tParamLimit")) return new tParamLimitFactory_1v();
  if (is("tGParamLimit")) return new tGParamLimitFactory_1v();
  if (is("tRelLimit")) return new tRelLimitFactory_1v();
  if (dynamic_cast<TLimitByReq*>(obj) != nullptr) return new TLimitByReqFactory_1v();
  return nullptr;
}

// An older stream's date value, moved to the current day numbering.
void ConvertOldDate(tLimit* limit) {
  if (limit->GetDataType() != indDate || limit->Size() < 2 || limit->Value() == nullptr) return;
  char* p = static_cast<char*>(limit->Value());
  EncodeFixed16(p, ConvertOldSDateValue(DecodeFixed16(p)));
}

}  // namespace

uint16_t LimitFlagsToSet(uint16_t flags) {
  if ((flags & ~kLimitFlagBits) != 0) {
    throw ELog(EError(Format(_SUnknownLimitFlags, flags & ~kLimitFlagBits)), 1);
  }
  return flags;
}

// ---- TLimitByReq ----

TLimitByReq::TLimitByReq() : TLimitByReq(0) {}

TLimitByReq::TLimitByReq(uint16_t flags) : tLimit(flags | lfVirtual, indNone, 0, nullptr) {
  style_ = lmLink;
}

TLimitByReq::~TLimitByReq() { FreeObject(request_); }

void TLimitByReq::SetRequest(tRootReq* request, TObject* table) {
  if (request != request_) FreeObject(request_);
  request_ = request;
  SetList(table, fieldName_, request);
}

tLimit* TLimitByReq::NewCopy() const {
  auto* copy = new TLimitByReq(flags_);
  copy->SetFieldName(fieldName_);
  if (request_ != nullptr) copy->SetRequest(static_cast<tRootReq*>(CopyReq(request_)), nullptr);
  return copy;
}

// ---- TAbstractLimitFactory ----

void TAbstractLimitFactory::SetLimit(tLimit* Limit) {
  flags_ = LimitFlagsToSet(Limit->Flags());
  type_ = Limit->GetDataType();
  spec_ = static_cast<int32_t>(Limit->Spec());
  if (!Limit->HasFlag(lfVirtual)) {
    size_ = static_cast<int32_t>(Limit->Size());
    data_ = ValueAsVariant(type_, Limit->Value(), Limit->Size());
  }
  valueIsParam_ = Limit->ValueIsParam();
}

tLimit* TAbstractLimitFactory::CreateLimit() { return new tLimit(0, indNone, 0, nullptr); }

void TAbstractLimitFactory::SetupLimit(tLimit*& Limit, TCustomConnection* /*Connection*/) {
  Limit->SetFlags(static_cast<uint16_t>((flags_ & 0x1F0) | lfError));
  Limit->SetDataType(type_);
  const bool known = (type_ & 0x7F) < kDataTypeCount;
  // A spec without a length takes the type's, as a limit made in memory does.
  uint32_t spec = static_cast<uint32_t>(spec_);
  if ((spec & 0xFFFF) == 0 && known) spec |= LenArray[type_ & 0x7F];
  // What every reader of the value takes: the buffer always has this size,
  // and the stored bytes must fit into it.
  const uint32_t expected = known ? SizeOfLimitValue(type_, spec) : 0;
  if (!Limit->HasFlag(lfVirtual)) {
    const auto size = static_cast<uint32_t>(size_);
    if (size > expected || (size == 0 && !data_.IsClear())) {
      throw ELog(EError(Format(_SLimitSizeMismatch, size_, static_cast<int>(type_),
                               static_cast<int>(expected))),
                 1);
    }
  }
  Limit->SetSpec(spec);
  if (!Limit->HasFlag(lfVirtual)) {
    Limit->ReplaceValue(size_ > 0 ? expected : 0);
    if (size_ > 0) SetupLimitValue(Limit);
  }
  Limit->SetValueIsParam(valueIsParam_);
}

void TAbstractLimitFactory::SetupLimitValue(tLimit* Limit) {
  VariantToValue(data_, type_, Limit->Value(),
                 std::min(Limit->Size(), static_cast<uint32_t>(size_)));
}

tLimit* TAbstractLimitFactory::RecoverLimit(TCustomConnection* Connection) {
  tLimit* limit = CreateLimit();
  try {
    SetupLimit(limit, Connection);
  } catch (...) {
    FreeObject(limit);
    throw;
  }
  return limit;
}

tLimit* GetLimitByFactory(TAbstractLimitFactory* Factory, TCustomConnection* Connection) {
  return Factory != nullptr ? Factory->RecoverLimit(Connection) : nullptr;
}

// ---- tLimitFactory_1v ----

void tLimitFactory_1v::DefineProperties(TFiler* Filer) {
  TAbstractLimitFactory::DefineProperties(Filer);
  Filer->DefineProperty("Data", TReaderProc::Bind<&tLimitFactory_1v::ReadData>(this),
                        TWriterProc::Bind<&tLimitFactory_1v::WriteData>(this), !Data().IsEmpty());
}

void tLimitFactory_1v::ReadData(TReader* Reader) { SetData(ReadStoredVariant(Reader)); }

void tLimitFactory_1v::WriteData(TWriter* Writer) { WriteStoredVariant(Writer, Data()); }

// ---- parameters ----

void taParamLimitFactory_1v::SetLimit(tLimit* Limit) {
  if (auto* param = dynamic_cast<taParamLimit*>(Limit)) name_ = param->ParamName();
  tLimitFactory_1v::SetLimit(Limit);
}

tLimit* taParamLimitFactory_1v::CreateLimit() { return new taParamLimit(0, std::string()); }

void taParamLimitFactory_1v::SetupLimit(tLimit*& Limit, TCustomConnection* Connection) {
  tLimitFactory_1v::SetupLimit(Limit, Connection);
  if (auto* param = dynamic_cast<taParamLimit*>(Limit)) param->SetParamName(Cut255(name_));
}

tLimit* tParamLimitFactory_1v::CreateLimit() { return new tParamLimit(0, std::string()); }

tLimit* tGParamLimitFactory_1v::CreateLimit() { return new tGParamLimit(0, std::string()); }

// ---- relative dates ----

void tRelLimitFactory_1v::SetLimit(tLimit* Limit) {
  if (auto* rel = dynamic_cast<tRelLimit*>(Limit)) {
    baseModifierBegin_ = rel->FromStart();
    baseModifier_ = rel->Period();
    delta_ = rel->OffsetUnit();
    back_ = rel->Backward();
    factory::CreateFactoryByObject(rel->GetSubLimit(1), this, "OffsetSubLimit");
    factory::CreateFactoryByObject(rel->GetSubLimit(0), this, "BaseSubLimit");
  }
  tLimitFactory_1v::SetLimit(Limit);
}

tLimit* tRelLimitFactory_1v::CreateLimit() {
  return new tRelLimit(0, indNone, true, 0, 0, false, nullptr);
}

void tRelLimitFactory_1v::SetupLimit(tLimit*& Limit, TCustomConnection* Connection) {
  tLimitFactory_1v::SetupLimit(Limit, Connection);
  auto* rel = dynamic_cast<tRelLimit*>(Limit);
  if (rel == nullptr) return;
  rel->SetFromStart(baseModifierBegin_);
  rel->SetPeriod(baseModifier_);
  rel->SetOffsetUnit(delta_);
  rel->SetBackward(back_);
  rel->SetSublimit(0,
                   GetLimitByFactory(As<TAbstractLimitFactory>(Child("BaseSubLimit")), Connection));
  rel->SetSublimit(
      1, GetLimitByFactory(As<TAbstractLimitFactory>(Child("OffsetSubLimit")), Connection));
  if (rel->Value() != nullptr) rel->ReCalc();
}

// ---- limits by request ----

void TLimitByReqFactory_1v::SetLimit(tLimit* Limit) {
  TAbstractLimitFactory::SetLimit(Limit);
  auto* byReq = dynamic_cast<TLimitByReq*>(Limit);
  if (byReq == nullptr) return;
  factory::CreateFactoryByObject(byReq->Request(), this, "Request");
  fieldName_ = byReq->FieldName();
  tableName_.clear();
  if (byReq->Request() != nullptr) reqSubName(byReq->Request(), tableName_);
}

tLimit* TLimitByReqFactory_1v::CreateLimit() { return new TLimitByReq(); }

void TLimitByReqFactory_1v::SetupLimit(tLimit*& Limit, TCustomConnection* Connection) {
  TAbstractLimitFactory::SetupLimit(Limit, Connection);
  auto* byReq = dynamic_cast<TLimitByReq*>(Limit);
  if (byReq == nullptr) return;
  byReq->SetFlag(lfVirtual, true);  // its value is always the request's
  byReq->SetFieldName(fieldName_);
  TObject* table =
      mdbapi::GetTableDescr(GetIConnection(Connection)->GetDBSchemaSpecObject(), tableName_);
  auto* request = As<TRequestFactory>(Child("Request"));
  byReq->SetRequest(request != nullptr ? RecoverRequest(request, Connection, true) : nullptr,
                    table);
}

// ---- older class names ----

#define KALO_OLD_LIMIT_FACTORY(Class, Parent)  \
  void Class::SetupLimitValue(tLimit* Limit) { \
    Parent::SetupLimitValue(Limit);            \
    ConvertOldDate(Limit);                     \
  }
KALO_OLD_LIMIT_FACTORY(TLimitFactory, tLimitFactory_1v)
KALO_OLD_LIMIT_FACTORY(TaParamLimitFactory, taParamLimitFactory_1v)
KALO_OLD_LIMIT_FACTORY(TParamLimitFactory, tParamLimitFactory_1v)
KALO_OLD_LIMIT_FACTORY(TGParamLimitFactory, tGParamLimitFactory_1v)
KALO_OLD_LIMIT_FACTORY(TRelLimitFactory, tRelLimitFactory_1v)
KALO_OLD_LIMIT_FACTORY(TLimitByReqFactory, TLimitByReqFactory_1v)
#undef KALO_OLD_LIMIT_FACTORY

// ---- published properties ----

KALO_PUBLISHED(TAbstractLimitFactory) {
  p.OrdProperty(
      "wFlags", &kReqLimitFlagsType,
      [](const TObject* o) {
        return int64_t{static_cast<const TAbstractLimitFactory*>(o)->wFlags()};
      },
      [](TObject* o, int64_t v) {
        static_cast<TAbstractLimitFactory*>(o)->SetwFlags(uint16_t(v));
      });
}
KALO_PUBLISHED(tLimitFactory_1v) {
  // The fields are the base's; the types are named for the derived class's
  // accessors.
  using B = TAbstractLimitFactory;
  p.Property<DataType>("fType", &B::fType, &B::SetfType);
  p.Property<int32_t>("fSpec", &B::fSpec, &B::SetfSpec);
  p.Property<int32_t>("wSize", &B::wSize, &B::SetwSize).Default(0);
  p.Property<bool>("ValueIsParam", &B::ValueIsParam, &B::SetValueIsParam).Default(0);
}
KALO_PUBLISHED(taParamLimitFactory_1v) {
  p.Property("sfName", &taParamLimitFactory_1v::sfName, &taParamLimitFactory_1v::SetsfName);
}
KALO_PUBLISHED(tRelLimitFactory_1v) {
  p.Property("BaseModifier", &tRelLimitFactory_1v::BaseModifier,
             &tRelLimitFactory_1v::SetBaseModifier);
  p.Property("BaseModifierBegin", &tRelLimitFactory_1v::BaseModifierBegin,
             &tRelLimitFactory_1v::SetBaseModifierBegin);
  p.Property("Delta", &tRelLimitFactory_1v::Delta, &tRelLimitFactory_1v::SetDelta);
  p.Property("Back", &tRelLimitFactory_1v::Back, &tRelLimitFactory_1v::SetBack);
}
KALO_PUBLISHED(TLimitByReqFactory_1v) {
  p.Property("TableName", &TLimitByReqFactory_1v::TableName, &TLimitByReqFactory_1v::SetTableName);
  p.Property("FieldName", &TLimitByReqFactory_1v::FieldName, &TLimitByReqFactory_1v::SetFieldName);
}

TComponent* NewLimitFactory(TObject* Obj, TComponent* Owner) {
  auto* limit = dynamic_cast<tLimit*>(Obj);
  TAbstractLimitFactory* made = limit != nullptr ? NewFactoryOf(limit) : nullptr;
  if (made == nullptr) return nullptr;
  return PlaceFactory(made, Owner, [&](TAbstractLimitFactory* f) { f->SetLimit(limit); });
}

std::vector<TClass> LimitFactoryClasses() {
  return {TAbstractLimitFactory::StaticClass(),  tLimitFactory_1v::StaticClass(),
          taParamLimitFactory_1v::StaticClass(), tParamLimitFactory_1v::StaticClass(),
          tGParamLimitFactory_1v::StaticClass(), tRelLimitFactory_1v::StaticClass(),
          TLimitByReqFactory_1v::StaticClass(),  TLimitFactory::StaticClass(),
          TaParamLimitFactory::StaticClass(),    TParamLimitFactory::StaticClass(),
          TGParamLimitFactory::StaticClass(),    TRelLimitFactory::StaticClass(),
          TLimitByReqFactory::StaticClass()};
}
