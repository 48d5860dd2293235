/*
 * Attaches contexts to objects purely through event handlers and finds them again by sending an
 * event to the object. SetTarget installs two handlers on the target, one that lists the context
 * and one that closes it when the target is about to be freed. Lookups collect the list first and
 * then compare names, optionally climbing the owner chain. A begetter context adds an attribute on
 * its target and follows the life of a second object as well.
 */
#include "uiframework/input/contexts.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/classes/class_errors.h"
#include "platform/rtl/format.h"

KALO_PUBLISHED(TContext) {
  p.Property("Id", &TContext::Id, &TContext::SetId);
  p.Property("Target", &TContext::Target, &TContext::SetTarget);
}

KALO_PUBLISHED(TBegetterContext) {
  p.Property("Begetter", &TBegetterContext::Begetter, &TBegetterContext::SetBegetter);
  p.Property("RelationType", &TBegetterContext::RelationType, &TBegetterContext::SetRelationType)
      .Default(BegetterRelation_Other);
}

namespace {

TComEventHandler CloseSelfOf(TSBaseClass* obj) {
  return TComEventHandler::Bind<&TSBaseClass::CloseSelf>(obj);
}

}  // namespace

void TContext::SetTarget(TSBaseClass* Value) {
  // Setting the same target again must not install the handlers twice, or the context would be
  // listed twice.
  if (Value == target_) return;
  auto answer = TComEventHandler::Bind<&TContext::hnd_GetContexts>(this);
  // The old target's handlers go before target_ changes; otherwise that object would still list
  // this context and close it on being freed.
  if (target_ != nullptr) {
    RemoveEventHandler(target_, kEvBeforeFree, CloseSelfOf(this));
    RemoveEventHandler(target_, kEvGetContexts, answer);
  }
  target_ = Value;
  if (target_ != nullptr) {
    InstallEventHandler(target_, kEvBeforeFree, CloseSelfOf(this));
    InstallEventHandler(target_, kEvGetContexts, answer);
  }
}

void TContext::hnd_GetContexts(TComEvent& event) {
  // The event stays unhandled, so the other contexts of the same target can add themselves too.
  static_cast<TEvent_GetContexts*>(event.Data)->List->Add(this);
}

TBegetterContext::TBegetterContext() { SetId(kBegetterContextId); }

// In this destructor the virtual call still reaches TBegetterContext::SetTarget, which deletes the
// attribute; in the base destructor it no longer would.
TBegetterContext::~TBegetterContext() { SetTarget(nullptr); }

void TBegetterContext::SetTarget(TSBaseClass* Value) {
  // Checked before anything changes, so a violation leaves the present target marked. The present
  // target is exempt because its attribute holds this very context.
  if (Value != nullptr && Value != Target())
    Contract(Value->get_Attr(kBegetterContextAttr).IsNull());
  if (Target() != nullptr) Target()->DeleteAttr(kBegetterContextAttr);
  // The lambda reads Target() when it is called, not here: after success it marks the new target,
  // after an exception whichever target the base call left in place.
  auto mark = [this] {
    if (Target() != nullptr)
      Target()->set_Attr(kBegetterContextAttr,
                         Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(this))));
  };
  try {
    TContext::SetTarget(Value);
  } catch (...) {
    mark();
    throw;
  }
  mark();
}

void TBegetterContext::SetBegetter(TSBaseClass* Value) {
  if (Value == begetter_) return;
  if (begetter_ != nullptr) RemoveEventHandler(begetter_, kEvBeforeFree, CloseSelfOf(this));
  begetter_ = Value;
  if (begetter_ != nullptr) InstallEventHandler(begetter_, kEvBeforeFree, CloseSelfOf(this));
}

TContext* TContextList::Items(int Index) {
  if (Index < 0 || Index >= Count()) throw EListError(Format("%s (%d)", _SListIndexError, Index));
  return items_[static_cast<size_t>(Index)];
}

TContext* AddContext(TSBaseClass* Target, const std::string& Id) {
  // Owned frees the context if a setter throws. After release nobody holds it, and its target's
  // kEvBeforeFree ends it.
  Owned<TContext> context = MakeOwned<TContext>();
  context->SetTarget(Target);
  context->SetId(Id);
  return context.release();
}

ComPtr<IContextList> GetContexts(TSBaseClass* Target) {
  auto* list = new TContextList;
  // The reference is taken before the event is sent, so the list is freed even if a handler
  // throws.
  ComPtr<IContextList> result(static_cast<IContextList*>(list));
  TEvent_GetContexts data{list};
  SendEvent(Target, kEvGetContexts, &data);
  return result;
}

bool TryGetContext(TSBaseClass* Target, const std::string& Id, TContext*& Context) {
  ComPtr<IContextList> list = GetContexts(Target);
  for (int i = 0; i < list->Count(); ++i) {
    if (list->Items(i)->Id() == Id) {
      Context = list->Items(i);
      return true;
    }
  }
  Context = nullptr;
  return false;
}

bool IsContextExists(TSBaseClass* Target, const std::string& Id) {
  TContext* context = nullptr;
  return TryGetContext(Target, Id, context);
}

bool TryFindContext(TComponent* Component, const std::string& Id, TContext*& Context) {
  // The nearest component wins: a context on the component itself hides one of the same name on
  // its owner.
  for (TComponent* c = Component; c != nullptr; c = c->Owner())
    if (TryGetContext(c, Id, Context)) return true;
  Context = nullptr;
  return false;
}

bool IsContextFound(TComponent* Component, const std::string& Id) {
  TContext* context = nullptr;
  return TryFindContext(Component, Id, context);
}

TBegetterContext* CreateBegetter(TSBaseClass* Begetter, TSBaseClass* Target,
                                 TBegetterRelationType RelationType) {
  Owned<TBegetterContext> context = MakeOwned<TBegetterContext>();
  context->SetTarget(Target);
  context->SetBegetter(Begetter);
  context->SetRelationType(RelationType);
  return context.release();
}
