// The request factory components: the tree into which a request text
// (uiframework/datasets/request_text.h) is loaded, one component per node,
// each with the published properties that the text sets. Nested objects
// are owned by the object that holds them and found by their names
// (ReqList, LoLimit, HiLimit, ReqLimit, FieldsList, TransferList,
// OraComponent). The request-model layer turns a loaded tree into a request
// tree against a connection's schema.
//
// The container objects of the texts are streamed under the class name
// "tSComponent" (TReqComponentList here): a plain owner of its children.
#pragma once

#include <cstdint>
#include <string>

#include "descriptions/components/table_factory.h"
#include "platform/classes/persistent.h"
#include "platform/rtl/variant.h"
#include "uiframework/datasets/object_xml.h"
#include "uiframework/requests/req_type_info.h"

// Members of the request factories' wFlags and of the value blocks' wFlags.
extern const TTypeInfo kReqFlagsType;       // rqfGroup .. rqfVer20
extern const TTypeInfo kReqLimitFlagsType;  // lfHigh .. lfAbsent

// The only classes a request text may create.
extern const TObjectXMLClasses kRequestTextClasses;

// Registers the classes below by name (once; later calls do nothing).
void RegisterRequestFactoryClasses();

// A component that owns what it holds in a stream: its owned components are
// written as its children and read back as its own.
class TReqOwnerComponent : public TComponent {
  KALO_CLASS(TReqOwnerComponent, TComponent)
 public:
  TComponent* GetChildOwner() override { return this; }
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  // The owned component of that name (nil: none).
  TComponent* Child(const std::string& Name) const;
};

class TReqComponentList : public TReqOwnerComponent {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
};

class TRequestFactory : public TReqOwnerComponent {
  KALO_CLASS(TRequestFactory, TReqOwnerComponent)
 public:
  uint16_t wFlags() const { return flags_; }
  void SetwFlags(uint16_t v) { flags_ = v; }

 private:
  uint16_t flags_ = 0;
};

class tRootReqFactory : public TRequestFactory {
  KALO_CLASS(tRootReqFactory, TRequestFactory)
 public:
  const std::string& Table() const { return table_; }
  void SetTable(const std::string& v) { table_ = v; }

 private:
  std::string table_;
};

class tLimitReqFactory : public TRequestFactory {
  KALO_CLASS(tLimitReqFactory, TRequestFactory)
 public:
  const std::string& FldName() const { return fldName_; }
  void SetFldName(const std::string& v) { fldName_ = v; }
  RequestType LimitOp() const { return limitOp_; }
  void SetLimitOp(RequestType v) { limitOp_ = v; }

 private:
  std::string fldName_;
  RequestType limitOp_ = slNone;
};

class tLogicReqFactory : public TRequestFactory {
  KALO_CLASS(tLogicReqFactory, TRequestFactory)
 public:
  bool Compl() const { return compl_; }
  void SetCompl(bool v) { compl_ = v; }
  lOperation lOper() const { return oper_; }
  void SetlOper(lOperation v) { oper_ = v; }

 private:
  bool compl_ = false;
  lOperation oper_ = opAnd;
};

class tReqLimitFactory : public TRequestFactory {
  KALO_CLASS(tReqLimitFactory, TRequestFactory)
};

// A limit value: Data holds whatever value the stream gave, converted to the
// limit's type by fType and wSize when the request is set up.
class tLimitFactory_1v : public TReqOwnerComponent {
  KALO_CLASS(tLimitFactory_1v, TReqOwnerComponent)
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

  void DefineProperties(TFiler* Filer) override;

 private:
  void ReadData(TReader* Reader);
  void WriteData(TWriter* Writer);

  uint16_t flags_ = 0;
  DataType type_ = indNone;
  int32_t spec_ = 0;
  int32_t size_ = 0;
  bool valueIsParam_ = false;
  Variant data_;
};

class TOraReqOptions : public TReqOwnerComponent {
  KALO_CLASS(TOraReqOptions, TReqOwnerComponent)
 public:
  bool UseUnion() const { return useUnion_; }
  void SetUseUnion(bool v) { useUnion_ = v; }

 private:
  bool useUnion_ = false;
};

class tFieldInfo : public TReqOwnerComponent {
  KALO_CLASS(tFieldInfo, TReqOwnerComponent)
 public:
  const std::string& FldName() const { return fldName_; }
  void SetFldName(const std::string& v) { fldName_ = v; }

 private:
  std::string fldName_;
};

class tTransfInfo : public TReqOwnerComponent {
  KALO_CLASS(tTransfInfo, TReqOwnerComponent)
 public:
  const std::string& SrcField() const { return src_; }
  void SetSrcField(const std::string& v) { src_ = v; }
  const std::string& DstField() const { return dst_; }
  void SetDstField(const std::string& v) { dst_ = v; }
  const std::string& Table() const { return table_; }
  void SetTable(const std::string& v) { table_ = v; }

 private:
  std::string src_, dst_, table_;
};
