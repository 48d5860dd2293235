#include "uiframework/requests/req_factories.h"

#include <cstring>

#include "platform/classes/filer.h"
#include "platform/rtl/coding.h"

const TTypeInfo kReqFlagsType{
    tkSet,
    "tReqFlags",
    // Bit positions as the request nodes keep them (rqfVer20 is bit 7).
    {"rqfGroup", "rqfWithLink", "rqfWithSubName", "rqfInvalid", "rqfInstalled", "rqfUser",
     "rqfReserved6", "rqfVer20"},
    nullptr};
const TTypeInfo kReqLimitFlagsType{
    tkSet,
    "tReqLimitFlags",
    // Bit positions as the limits keep them (lfHigh is bit 4).
    {"lfReserved0", "lfReserved1", "lfReserved2", "lfReserved3", "lfHigh", "lfError", "lfVirtual",
     "lfOnCall", "lfAbsent"},
    nullptr};

const TObjectXMLClasses kRequestTextClasses = {
    "tRootReqFactory", "tLimitReqFactory", "tLogicReqFactory", "tReqLimitFactory",
    "tLimitFactory_1v", "tSComponent",     "tTransfInfo",      "tFieldInfo",
    "TOraReqOptions"};

void TReqOwnerComponent::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TComponent::GetChildren(Proc, Root);
  for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
}

TComponent* TReqOwnerComponent::Child(const std::string& Name) const {
  for (int i = 0; i < ComponentCount(); ++i) {
    if (Components(i)->Name() == Name) return Components(i);
  }
  return nullptr;
}

TClass TReqComponentList::StaticClass() {
  static const TClassInfo info{"tSComponent", TReqOwnerComponent::StaticClass(),
                               rtl_detail::FactoryFor<TReqComponentList>()};
  return &info;
}

void tLimitFactory_1v::DefineProperties(TFiler* Filer) {
  TReqOwnerComponent::DefineProperties(Filer);
  Filer->DefineProperty("Data", TReaderProc::Bind<&tLimitFactory_1v::ReadData>(this),
                        TWriterProc::Bind<&tLimitFactory_1v::WriteData>(this), !data_.IsEmpty());
}

void tLimitFactory_1v::ReadData(TReader* Reader) {
  switch (Reader->NextValue()) {
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
      data_ = Variant(static_cast<int>(Reader->ReadInteger()));
      break;
    case TValueType::vaInt64:
      data_ = Variant(static_cast<long long>(Reader->ReadInt64()));
      break;
    case TValueType::vaExtended:
    case TValueType::vaSingle:
    case TValueType::vaCurrency:
    case TValueType::vaDate:
      data_ = Variant(Reader->ReadFloat());
      break;
    case TValueType::vaFalse:
    case TValueType::vaTrue:
      data_ = Variant(Reader->ReadBoolean());
      break;
    case TValueType::vaNull:
      Reader->ReadValue();
      data_ = Variant::MakeNull();
      break;
    case TValueType::vaNil:
      Reader->ReadValue();
      data_ = Variant();
      break;
    case TValueType::vaIdent:
      data_ = Variant(Reader->ReadIdent());
      break;
    default:
      data_ = Variant(Reader->ReadString());
  }
}

void tLimitFactory_1v::WriteData(TWriter* Writer) {
  switch (data_.VarType()) {
    case varBoolean:
      Writer->WriteBoolean(data_.ToBoolean());
      break;
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64:
      Writer->WriteInteger(data_.ToInt64());
      break;
    case varDouble:
    case varCurrency:
    case varDate:
      Writer->WriteFloat(data_.ToDouble());
      break;
    case varNull:
      Writer->WriteIdent("Null");
      break;
    default:
      Writer->WriteString(VarToStr(data_));
  }
}

KALO_PUBLISHED(TRequestFactory) {
  p.OrdProperty(
      "wFlags", &kReqFlagsType,
      [](const TObject* o) { return int64_t{static_cast<const TRequestFactory*>(o)->wFlags()}; },
      [](TObject* o, int64_t v) { static_cast<TRequestFactory*>(o)->SetwFlags(uint16_t(v)); });
}
KALO_PUBLISHED(tRootReqFactory) { p.Property("Table", &tRootReqFactory::Table, &tRootReqFactory::SetTable); }
KALO_PUBLISHED(tLimitReqFactory) {
  p.Property("FldName", &tLimitReqFactory::FldName, &tLimitReqFactory::SetFldName);
  p.Property("LimitOp", &tLimitReqFactory::LimitOp, &tLimitReqFactory::SetLimitOp);
}
KALO_PUBLISHED(tLogicReqFactory) {
  p.Property("Compl", &tLogicReqFactory::Compl, &tLogicReqFactory::SetCompl);
  p.Property("lOper", &tLogicReqFactory::lOper, &tLogicReqFactory::SetlOper);
}
KALO_PUBLISHED(tLimitFactory_1v) {
  p.OrdProperty(
      "wFlags", &kReqLimitFlagsType,
      [](const TObject* o) { return int64_t{static_cast<const tLimitFactory_1v*>(o)->wFlags()}; },
      [](TObject* o, int64_t v) { static_cast<tLimitFactory_1v*>(o)->SetwFlags(uint16_t(v)); });
  p.Property("fType", &tLimitFactory_1v::fType, &tLimitFactory_1v::SetfType);
  p.Property("fSpec", &tLimitFactory_1v::fSpec, &tLimitFactory_1v::SetfSpec);
  p.Property("wSize", &tLimitFactory_1v::wSize, &tLimitFactory_1v::SetwSize);
  p.Property("ValueIsParam", &tLimitFactory_1v::ValueIsParam, &tLimitFactory_1v::SetValueIsParam);
}
KALO_PUBLISHED(TOraReqOptions) {
  p.Property("UseUnion", &TOraReqOptions::UseUnion, &TOraReqOptions::SetUseUnion);
}
KALO_PUBLISHED(tFieldInfo) { p.Property("FldName", &tFieldInfo::FldName, &tFieldInfo::SetFldName); }
KALO_PUBLISHED(tTransfInfo) {
  p.Property("SrcField", &tTransfInfo::SrcField, &tTransfInfo::SetSrcField);
  p.Property("DstField", &tTransfInfo::DstField, &tTransfInfo::SetDstField);
  p.Property("Table", &tTransfInfo::Table, &tTransfInfo::SetTable);
}

void RegisterRequestFactoryClasses() {
  RegisterClasses({TReqComponentList::StaticClass(), tRootReqFactory::StaticClass(),
                   tLimitReqFactory::StaticClass(), tLogicReqFactory::StaticClass(),
                   tReqLimitFactory::StaticClass(), tLimitFactory_1v::StaticClass(),
                   TOraReqOptions::StaticClass(), tFieldInfo::StaticClass(),
                   tTransfInfo::StaticClass()});
}
