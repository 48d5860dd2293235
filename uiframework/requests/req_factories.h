// The request factory components: the storable form of a request tree
// (dblayer/requests/requests.h), one component per node, and the tree into
// which a request text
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
#include <utility>
#include <vector>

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

inline constexpr char _SUnknownReqFlags[] = "Неизвестная комбинация опций запроса %d";

// The node's flags byte as stored: bit $40 has no member and raises a
// logged EError _SUnknownReqFlags with it.
uint8_t ReqFlagsToSet(uint8_t flags);

// Registers the classes below, the limit, record and user-request factories by name
// (matched without regard to case) and installs the answers to the factory
// request (descriptions/components/factory.h) for request nodes, limits and
// records. Once a process (the answers once a thread); later calls do
// nothing.
void RegisterRequestFactoryClasses();

// `Made` (a new factory) put under Owner (when given) and filled by Fill;
// freed when Fill raises.
template <class F, class FillProc>
F* PlaceFactory(F* Made, TComponent* Owner, FillProc&& Fill) {
  Owned<F> f(Made);
  if (Owner != nullptr) Owner->InsertComponent(f.get());
  Fill(f.get());
  return f.release();
}

class tRequest;
// The transfer list ("Item1".. of tTransfInfo) of a path, owned by Owner
// under Name; nil for no path or one without steps.
TComponent* GetTransferList(TComponent* Owner, const tTransferInfo* Path, const std::string& Name);

// A component that owns what it holds in a stream: its owned components are
// written as its children and read back as its own.
class TReqOwnerComponent : public TComponent {
  KALO_CLASS(TReqOwnerComponent, TComponent)
 public:
  TComponent* GetChildOwner() override { return this; }
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  // The owned component of that name (nil: none).
  TComponent* Child(const std::string& Name) const;

 protected:
  // A reference to another component of the tree, cleared when that one
  // is freed first.
  template <class C>
  void SetReference(C*& Ref, C* Target) {
    Ref = Target;
    if (Target != nullptr) Target->FreeNotification(this);
  }
  template <class C>
  static void ForgetRemoved(C*& Ref, TComponent* Removed, TOperation Operation) {
    if (Operation == opRemove && Ref == Removed) Ref = nullptr;
  }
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
  uint16_t wWeigth() const { return weight_; }
  void SetwWeigth(uint16_t v) { weight_ = v; }
  uint8_t AccessLevel() const { return accessLevel_; }
  void SetAccessLevel(uint8_t v) { accessLevel_ = v; }

  // Fills the factory and its children from a node (which stays the
  // caller's). A flags byte with bit $40 raises _SUnknownReqFlags.
  virtual void SetNode(tRequest* Node);

  // The texts of the names that the last recovery (recover_request.h)
  // found no longer matching the schema; not stored.
  const std::vector<std::string>& MismatchList() const { return mismatches_; }
  void SetMismatchList(std::vector<std::string> texts) { mismatches_ = std::move(texts); }

 private:
  std::vector<std::string> mismatches_;
  uint16_t flags_ = 0;
  uint16_t weight_ = 0;
  uint8_t accessLevel_ = 0;
};

class tRSItem;

// One joined table of a limit set's result-set field list: its node name,
// its path (a reference to its own child "Path", a list of tTransfInfo),
// the factory of its request ("ReqFactory") and the items joined under it
// ("RSItems"). The recovery (recover_request.h) builds the list again.
class tRsItemFactory : public TReqOwnerComponent {
  KALO_CLASS(tRsItemFactory, TReqOwnerComponent)
 public:
  const std::string& NodeName() const { return nodeName_; }
  void SetNodeName(const std::string& v) { nodeName_ = v; }
  TComponent* Path() const { return path_; }
  void SetPath(TComponent* v) { SetReference(path_, v); }
  // Not stored: the item this factory was made from, or the one the last
  // recovery built from it; the conditions' references to joined fields
  // are resolved through it. Nil: none yet.
  tRSItem* Item() const { return item_; }
  void SetItem(tRSItem* v) { item_ = v; }
  // The factory in this tree (this one first, then its RSItems depth first)
  // that remembers Item; nil when none does.
  tRsItemFactory* FindByItem(const tRSItem* Item);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  std::string nodeName_;
  TComponent* path_ = nullptr;
  tRSItem* item_ = nullptr;
};

class tLimitReqFactory : public TRequestFactory {
  KALO_CLASS(tLimitReqFactory, TRequestFactory)
 public:
  const std::string& FldName() const { return fldName_; }
  void SetFldName(const std::string& v) { fldName_ = v; }
  RequestType LimitOp() const { return limitOp_; }
  void SetLimitOp(RequestType v) { limitOp_ = v; }
  FunCalcType Func() const { return func_; }
  void SetFunc(FunCalcType v) { func_ = v; }
  const std::string& FuncFieldName() const { return funcFieldName_; }
  void SetFuncFieldName(const std::string& v) { funcFieldName_ = v; }
  // The joined table that holds the function field; nil: the node's table.
  tRsItemFactory* FuncFieldRsItem() const { return funcItem_; }
  void SetFuncFieldRsItem(tRsItemFactory* v) { SetReference(funcItem_, v); }

  void SetNode(tRequest* Node) override;

 private:
  std::string fldName_;
  RequestType limitOp_ = slNone;
  FunCalcType func_ = fFunNone;
  std::string funcFieldName_;
  tRsItemFactory* funcItem_ = nullptr;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
};

class tLogicReqFactory : public TRequestFactory {
  KALO_CLASS(tLogicReqFactory, TRequestFactory)
 public:
  bool Compl() const { return compl_; }
  void SetCompl(bool v) { compl_ = v; }
  lOperation lOper() const { return oper_; }
  void SetlOper(lOperation v) { oper_ = v; }

  void SetNode(tRequest* Node) override;

 private:
  bool compl_ = false;
  lOperation oper_ = opAnd;
};

class tReqLimitFactory : public tLogicReqFactory {
  KALO_CLASS(tReqLimitFactory, tLogicReqFactory)
 public:
  const std::string& Table() const { return table_; }
  void SetTable(const std::string& v) { table_ = v; }
  // Kept for older streams; nothing reads it.
  const std::string& DataBase() const { return dataBase_; }
  void SetDataBase(const std::string& v) { dataBase_ = v; }

  void SetNode(tRequest* Node) override;

 private:
  std::string table_;
  std::string dataBase_;
};

class tRootReqFactory : public tReqLimitFactory {
  KALO_CLASS(tRootReqFactory, tReqLimitFactory)
 public:
  void SetNode(tRequest* Node) override;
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
  // The joined table that holds the field; nil: the node's table.
  tRsItemFactory* RsItem() const { return item_; }
  void SetRsItem(tRsItemFactory* v) { SetReference(item_, v); }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  std::string fldName_;
  tRsItemFactory* item_ = nullptr;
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
