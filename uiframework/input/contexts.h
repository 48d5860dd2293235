// Contexts: named marks attached to any object of the system (a dataset, a
// form, a control) saying that it is used in a particular situation, without
// its class knowing. Every context answers "97XJ60AVW" on its target, so an
// object carries any number of them and none needs a field in the object.
//
// A begetter context records which object created (begot) its target and in
// which relation, so that code can walk from an auxiliary dataset back to
// the form or control that opened it. A target carries at most one; while
// it does, the target's attribute "6G9NKDUQ5" holds the context.
//
// Contexts have no owner: a context is freed when its target (or, for a
// begetter context, its begetter) is about to be freed.
#pragma once

#include <string>
#include <string_view>

#include "platform/classes/persistent.h"
#include "platform/rtl/interface.h"

// Every context adds itself to the list (data: TEvent_GetContexts).
inline constexpr std::string_view kEvGetContexts = "97XJ60AVW";
// The name of every begetter context.
inline constexpr char kBegetterContextId[] = "IKFLB9RD9";
// The target's attribute while a begetter context marks it; its value is
// the context's address as an integer.
inline constexpr char kBegetterContextAttr[] = "6G9NKDUQ5";

class TContext : public TComponent {
  KALO_CLASS(TContext, TComponent)
 public:
  TContext() = default;

  // The context's name, compared exactly (case-sensitive).
  const std::string& Id() const { return id_; }
  void SetId(const std::string& Value) { id_ = Value; }
  TSBaseClass* Target() const { return target_; }
  // Moves the context to another object (nil: none): it answers
  // kEvGetContexts there and dies when that object is about to be freed.
  virtual void SetTarget(TSBaseClass* Value);

 private:
  void hnd_GetContexts(TComEvent& event);

  std::string id_;
  TSBaseClass* target_ = nullptr;
};

enum TBegetterRelationType : uint8_t {
  BegetterRelation_Other,
  BegetterRelation_EntityDetail,
  BegetterRelation_EntityRelation
};
KALO_ENUM_TYPE(TBegetterRelationType, "TBegetterRelationType",
               {"BegetterRelation_Other", "BegetterRelation_EntityDetail",
                "BegetterRelation_EntityRelation"})

class TBegetterContext : public TContext {
  KALO_CLASS(TBegetterContext, TContext)
 public:
  TBegetterContext();
  // Leaves its target first (the attribute goes).
  ~TBegetterContext() override;

  // A target that already carries a begetter context is a contract
  // violation; the present target loses the attribute, the new one gets it.
  void SetTarget(TSBaseClass* Value) override;
  TSBaseClass* Begetter() const { return begetter_; }
  // The context also dies when its begetter is about to be freed.
  void SetBegetter(TSBaseClass* Value);
  TBegetterRelationType RelationType() const { return relationType_; }
  void SetRelationType(TBegetterRelationType Value) { relationType_ = Value; }

 private:
  TSBaseClass* begetter_ = nullptr;
  TBegetterRelationType relationType_ = BegetterRelation_Other;
};

class IContextList : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{91EE365C-3276-4419-B669-DE0F1974442E}");
  virtual int Count() = 0;
  virtual TContext* Items(int Index) = 0;
  virtual void Add(TContext* Context) = 0;
};

// A plain list of contexts; it does not own them.
class TContextList : public TInterfacedObject, public IContextList {
  KALO_CLASS(TContextList, TInterfacedObject)
 public:
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IContextList>(this, iid, out);
  }
  int32_t AddRef() override { return TInterfacedObject::AddRef(); }
  int32_t Release() override { return TInterfacedObject::Release(); }
  int Count() override { return static_cast<int>(items_.size()); }
  // Raises EListError for an index out of range.
  TContext* Items(int Index) override;
  void Add(TContext* Context) override { items_.push_back(Context); }

 private:
  std::vector<TContext*> items_;
};

struct TEvent_GetContexts {
  IContextList* List = nullptr;
};

// A new context named Id on Target; when it cannot be set up it is freed
// and the error passes on.
TContext* AddContext(TSBaseClass* Target, const std::string& Id);
// The contexts of Target, the one added last first.
ComPtr<IContextList> GetContexts(TSBaseClass* Target);
// The first of GetContexts named Id; false (Context nil) when none.
bool TryGetContext(TSBaseClass* Target, const std::string& Id, TContext*& Context);
bool IsContextExists(TSBaseClass* Target, const std::string& Id);
// TryGetContext on the component, then up its owner chain.
bool TryFindContext(TComponent* Component, const std::string& Id, TContext*& Context);
bool IsContextFound(TComponent* Component, const std::string& Id);
// A begetter context of Target by Begetter; when it cannot be set up (Target
// already has one: contract violation) it is freed and the error passes on.
TBegetterContext* CreateBegetter(TSBaseClass* Begetter, TSBaseClass* Target,
                                 TBegetterRelationType RelationType);
