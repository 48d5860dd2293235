// The object linker and the application events (links.h).
#include "lib/components/links.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "lib/components/component.h"
#include "lib/components/filer.h"
#include "lib/streams/stream_errors.h"
#include "platform/rtl/format.h"

namespace {

TPropInfo PseudoProperty(const char* name) {
  TPropInfo p;
  p.Name = name;
  p.EventType = "tNotifyEvent";
  return p;
}

}  // namespace

const TPropInfo OnRemovePI = PseudoProperty("OnRemove");
const TPropInfo OnDestroyPI = PseudoProperty("OnDestroy");
const TPropInfo OnCloseLinkPI = PseudoProperty("OnCloseLink");

tCreateObjectLinkProc cnCreateObjectLink = nullptr;
tDisposeObjectLinkProc cnDisposeObjectLink = nullptr;

namespace {

// The handlers of one property of one source, newest first.
struct Slot {
  const TPropInfo* prop;
  tLinkNode* first = nullptr;

  explicit Slot(const TPropInfo* p) : prop(p) {}
  ~Slot() {
    while (first != nullptr) delete std::exchange(first, first->Next);
  }
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
};

struct SourceRecord {
  std::deque<std::unique_ptr<Slot>> slots;  // newest first
};

// The source of every application event's links.
class tAppEventSource : public TObject {
 public:
  ~tAppEventSource() override = default;
};

struct Linker {
  std::recursive_mutex lock;
  std::unordered_map<TObject*, SourceRecord> sources;
  std::set<const Slot*> liveSlots;  // senders check their slot is still there
  std::map<std::string, void*> senders;
  // Application events: the pseudo property of each id.
  std::map<int32_t, std::unique_ptr<TPropInfo>> appEvents;
  tAppEventSource appSource;
  int starts = 0;
  TObjectBeforeFree previousHook = nullptr;
};

Linker& L() {
  static Linker* linker = new Linker;  // lives to the end: objects may be freed late
  return *linker;
}

[[noreturn]] void LinkerError(const std::string& text) {
  throw EObjectLinker(Format(_SObjectLinker, text.c_str()));
}

bool IsReal(const TPropInfo* prop) { return prop->GetMethod && prop->SetMethod; }

Slot* FindSlot(TObject* source, const TPropInfo* prop) {
  auto it = L().sources.find(source);
  if (it == L().sources.end()) return nullptr;
  for (auto& slot : it->second.slots) {
    if (slot->prop == prop) return slot.get();
  }
  return nullptr;
}

bool InChain(const Slot* slot, const TMethod& m) {
  for (const tLinkNode* n = slot->first; n != nullptr; n = n->Next) {
    if (n->Method == m) return true;
  }
  return false;
}

void AddNode(Slot* slot, const TMethod& m) {
  if (InChain(slot, m)) return;
  slot->first = new tLinkNode{m, slot->first};
}

Slot* MakeSlot(TObject* source, const TPropInfo* prop) {
  if (Slot* slot = FindSlot(source, prop)) return slot;
  auto& slots = L().sources[source].slots;
  slots.push_front(std::make_unique<Slot>(prop));
  L().liveSlots.insert(slots.front().get());
  return slots.front().get();
}

void DropSlot(TObject* source, const Slot* slot) {
  auto it = L().sources.find(source);
  if (it == L().sources.end()) return;
  auto& slots = it->second.slots;
  L().liveSlots.erase(slot);
  slots.erase(std::remove_if(slots.begin(), slots.end(),
                             [slot](const std::unique_ptr<Slot>& s) { return s.get() == slot; }),
              slots.end());
  if (slots.empty()) L().sources.erase(it);
}

TMethod SenderMethod(const Slot* slot) {
  auto it = L().senders.find(slot->prop->EventType);
  void* code = it == L().senders.end() ? nullptr : it->second;
  return TMethod{code, const_cast<Slot*>(slot), code};
}

bool IsSender(const TMethod& m) {
  if (m.Code == nullptr) return false;
  for (const auto& [type, code] : L().senders) {
    if (code == m.Code) return true;
  }
  return false;
}

std::vector<TMethod> Handlers(const Slot* slot) {
  std::vector<TMethod> out;
  for (const tLinkNode* n = slot->first; n != nullptr; n = n->Next) out.push_back(n->Method);
  return out;
}

// Calls every handler of the slot in chain order. A handler may unlink others
// (or free their objects): each is checked just before its call.
template <class... Args>
void SendToSlot(void* object, Args... args) {
  std::lock_guard<std::recursive_mutex> guard(L().lock);
  const auto* slot = static_cast<const Slot*>(object);
  if (!L().liveSlots.count(slot)) return;
  for (const TMethod& m : Handlers(slot)) {
    if (!L().liveSlots.count(slot)) return;
    if (InChain(slot, m)) Delegate<void(Args...)>::FromMethod(m)(args...);
  }
}

void NotifySender(void* slot, TObject* sender) { SendToSlot<TObject*>(slot, sender); }
void MessageSender(void* slot, tMessage& message) { SendToSlot<tMessage&>(slot, message); }

void RegisterStandardSenders() {
  static const bool done = [] {
    L().senders["tNotifyEvent"] = reinterpret_cast<void*>(&NotifySender);
    L().senders["tMessageMethod"] = reinterpret_cast<void*>(&MessageSender);
    return true;
  }();
  (void)done;
}

// Calls the tNotifyEvent handlers `handlers` with `arg`.
void Notify(const std::vector<TMethod>& handlers, TObject* arg) {
  for (const TMethod& m : handlers) tNotifyEvent::FromMethod(m)(arg);
}

const TPropInfo* PseudoByName(const std::string& name) {
  for (const TPropInfo* p : {&OnRemovePI, &OnDestroyPI, &OnCloseLinkPI}) {
    if (p->Name.size() == name.size() &&
        std::equal(name.begin(), name.end(), p->Name.begin(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
      return p;
    }
  }
  return nullptr;
}

const TPropInfo* ResolveProperty(TObject* source, const std::string& propName) {
  if (const TPropInfo* p = PseudoByName(propName)) return p;
  const TPropInfo* p = source != nullptr ? GetPropInfo(source->ClassType(), propName) : nullptr;
  if (p == nullptr || p->PropType == nullptr || p->PropType->Kind != tkMethod) {
    LinkerError(std::string(_SLinkNoProperty) +
                Format(_SLinkSourceName, source != nullptr ? source->ClassName().c_str() : "nil",
                       propName.c_str()));
  }
  return p;
}

size_t ChainLength(const Slot* slot) {
  size_t n = 0;
  for (const tLinkNode* p = slot->first; p != nullptr; p = p->Next) ++n;
  return n;
}

// Links a method value whose Data is already the handler (application
// events use plain procedures as handlers). A real property with one handler
// holds it directly, with more the slot's sender; either way the link is
// kept in a slot, so that freeing the handler always finds it.
void Link(TObject* source, const TPropInfo* prop, const TMethod& m) {
  std::lock_guard<std::recursive_mutex> guard(L().lock);
  RegisterStandardSenders();
  const bool hadSlot = FindSlot(source, prop) != nullptr;
  Slot* slot = MakeSlot(source, prop);
  if (IsReal(prop)) {
    const TMethod current = prop->GetMethod(source);
    // A handler set on the property outside the linker joins the chain,
    // older than m.
    if (current.Code != nullptr && !IsSender(current) && (!hadSlot || !InChain(slot, current))) {
      AddNode(slot, current);
    }
  }
  AddNode(slot, m);
  if (IsReal(prop)) {
    prop->SetMethod(source, ChainLength(slot) == 1 ? slot->first->Method : SenderMethod(slot));
  }
}

void Unlink(TObject* source, const void* handler, const TPropInfo* prop) {
  std::lock_guard<std::recursive_mutex> guard(L().lock);
  if (IsReal(prop)) {
    std::vector<TMethod> closeLink;
    if (const Slot* s = FindSlot(source, &OnCloseLinkPI)) closeLink = Handlers(s);
    Notify(closeLink, source);
  }
  Slot* slot = FindSlot(source, prop);
  // The property is cleared only when it holds this handler or the chain, so
  // that removing one object never drops another's handler.
  const auto clearIfOurs = [&] {
    if (!IsReal(prop)) return;
    const TMethod current = prop->GetMethod(source);
    if (current.Data == handler || (slot != nullptr && current == SenderMethod(slot))) {
      prop->SetMethod(source, TMethod{});
    }
  };
  if (slot == nullptr) {
    clearIfOurs();
    return;
  }
  // Every node of the handler leaves: a node left behind would call a freed
  // object.
  for (tLinkNode** p = &slot->first; *p != nullptr;) {
    if ((*p)->Method.Data == handler) {
      delete std::exchange(*p, (*p)->Next);
    } else {
      p = &(*p)->Next;
    }
  }
  if (slot->first == nullptr) {
    clearIfOurs();
    DropSlot(source, slot);
  }
}

}  // namespace

void RegisterSender(const std::string& EventType, void* Sender) {
  std::lock_guard<std::recursive_mutex> guard(L().lock);
  L().senders[EventType] = Sender;
}

void UnRegisterSender(const std::string& EventType) {
  std::lock_guard<std::recursive_mutex> guard(L().lock);
  L().senders.erase(EventType);
}

void* RegistredSender(const std::string& EventType) {
  std::lock_guard<std::recursive_mutex> guard(L().lock);
  RegisterStandardSenders();
  auto it = L().senders.find(EventType);
  return it == L().senders.end() ? nullptr : it->second;
}

void CreateObjectLink(TObject* Source, TObject* Handler, const TPropInfo* PropInfo,
                      const TMethod& Code) {
  if (Source == nullptr) LinkerError(_SLinkNoSource);
  if (Handler == nullptr) LinkerError(_SLinkNoHandler);
  if (Code.Code == nullptr) LinkerError(_SLinkNoMethod);
  if (PropInfo == nullptr) LinkerError(_SLinkNoProperty);
  const TMethod m{Code.Code, Handler, Code.Tag};
  if (cnCreateObjectLink != nullptr) {
    cnCreateObjectLink(Source, Handler, PropInfo->Name, MethodName(Handler->ClassType(), m));
  }
  Link(Source, PropInfo, m);
}

void nCreateObjectLink(TObject* Source, TObject* Handler, const std::string& PropName,
                       const std::string& MethodName) {
  if (Source == nullptr) LinkerError(_SLinkNoSource);
  if (Handler == nullptr) LinkerError(_SLinkNoHandler);
  const TMethod m = MethodAddress(Handler, MethodName);
  if (m.Code == nullptr) {
    LinkerError(std::string(_SLinkNoMethod) +
                Format(_SLinkHandlerName, Handler->ClassName().c_str(), MethodName.c_str()));
  }
  CreateObjectLink(Source, Handler, ResolveProperty(Source, PropName), m);
}

void nAddObjectLink(TObject* Source, TObject* Handler, const std::string& PropName,
                    const TMethod& Code) {
  if (Source == nullptr) LinkerError(_SLinkNoSource);
  CreateObjectLink(Source, Handler, ResolveProperty(Source, PropName), Code);
}

void DisposeObjectLink(TObject* Source, TObject* Handler, const TPropInfo* PropInfo) {
  if (Source == nullptr || Handler == nullptr || PropInfo == nullptr) return;
  if (cnDisposeObjectLink != nullptr) cnDisposeObjectLink(Source, Handler, PropInfo->Name);
  Unlink(Source, Handler, PropInfo);
}

void nDisposeObjectLink(TObject* Source, TObject* Handler, const std::string& PropName) {
  if (Source == nullptr || Handler == nullptr) return;
  DisposeObjectLink(Source, Handler, ResolveProperty(Source, PropName));
}

const tLinkNode* SearchFirstLinkHandler(TObject* Source, const TPropInfo* PropInfo) {
  std::lock_guard<std::recursive_mutex> guard(L().lock);
  const Slot* slot = FindSlot(Source, PropInfo);
  return slot != nullptr ? slot->first : nullptr;
}

const tLinkNode* GetFirstCloseLinkHandler(TObject* Source) {
  return SearchFirstLinkHandler(Source, &OnCloseLinkPI);
}

const tLinkNode* GetFirstDestroyHandler(TObject* Source) {
  return SearchFirstLinkHandler(Source, &OnDestroyPI);
}

const tLinkNode* GetFirstHandler(const TMethod& Method) {
  std::lock_guard<std::recursive_mutex> guard(L().lock);
  const auto* slot = static_cast<const Slot*>(Method.Data);
  if (!IsSender(Method) || !L().liveSlots.count(slot)) return nullptr;
  return slot->first;
}

const tLinkNode* GetNextHandler(const tLinkNode*& Node) {
  if (Node != nullptr) Node = Node->Next;
  return Node;
}

bool NotSimpleProperty(TObject* Obj, const TPropInfo* PropInfo) {
  if (Obj == nullptr || PropInfo == nullptr || !PropInfo->GetMethod) return false;
  std::lock_guard<std::recursive_mutex> guard(L().lock);
  return IsSender(PropInfo->GetMethod(Obj));
}

void DestroyNotify(TObject* Obj) {
  std::lock_guard<std::recursive_mutex> guard(L().lock);
  std::vector<TMethod> handlers;
  if (const Slot* slot = FindSlot(Obj, &OnDestroyPI)) handlers = Handlers(slot);
  Notify(handlers, Obj);
}

void RemoveAllObjectReference(TObject* Obj) {
  if (Obj == nullptr) return;
  std::lock_guard<std::recursive_mutex> guard(L().lock);
  const bool published = HasTypeInfo(Obj->ClassType());
  if (published) {
    auto it = L().sources.find(Obj);
    if (it != L().sources.end()) {
      std::vector<TMethod> onRemove;
      for (auto& slot : it->second.slots) {
        if (slot->prop == &OnRemovePI) onRemove = Handlers(slot.get());
        if (IsReal(slot->prop)) slot->prop->SetMethod(Obj, TMethod{});
        L().liveSlots.erase(slot.get());
      }
      L().sources.erase(it);
      Notify(onRemove, Obj);
    }
  }
  // Obj as a handler of other sources.
  std::vector<TObject*> sources;
  for (const auto& [source, record] : L().sources) sources.push_back(source);
  for (TObject* source : sources) {
    auto it = L().sources.find(source);
    if (it == L().sources.end()) continue;
    std::vector<const TPropInfo*> props;
    std::vector<TMethod> onRemove;
    for (const auto& slot : it->second.slots) {
      for (const tLinkNode* n = slot->first; n != nullptr; n = n->Next) {
        if (n->Method.Data != Obj) continue;
        if (slot->prop == &OnRemovePI) onRemove.push_back(n->Method);
        props.push_back(slot->prop);
        break;
      }
    }
    for (const TPropInfo* prop : props) DisposeObjectLink(source, Obj, prop);
    Notify(onRemove, source);
  }
  if (published) {
    for (const TPropInfo* prop : GetPropList(Obj->ClassType())) {
      if (prop->PropType != nullptr && prop->PropType->Kind == tkMethod && prop->SetMethod) {
        prop->SetMethod(Obj, TMethod{});
      }
    }
  }
}

namespace {

bool LinkerBeforeFree(TObject* obj) {
  const bool proceed = L().previousHook != nullptr ? L().previousHook(obj) : true;
  if (proceed && obj->Is<tPersistent>()) {
    DestroyNotify(obj);
    RemoveAllObjectReference(obj);
  }
  return proceed;
}

// What component streams store for an event: every handler, oldest first,
// so that reading links them back in the same chain order.
std::vector<TMethod> StreamedHandlers(TObject* source, const TPropInfo& prop) {
  std::lock_guard<std::recursive_mutex> guard(L().lock);
  std::vector<TMethod> out;
  const TMethod current = prop.GetMethod ? prop.GetMethod(source) : TMethod{};
  if (const Slot* slot = FindSlot(source, &prop); slot != nullptr && IsSender(current)) {
    out = Handlers(slot);
    std::reverse(out.begin(), out.end());
  } else if (current.Code != nullptr) {
    out.push_back(current);
  }
  return out;
}

tEventHandlersHook previousHandlersHook = nullptr;
tEventLinkHook previousLinkHook = nullptr;

}  // namespace

void StartObjectLinker() {
  std::lock_guard<std::recursive_mutex> guard(L().lock);
  if (L().starts++ > 0) return;
  RegisterStandardSenders();
  L().previousHook = SetObjectBeforeFree(&LinkerBeforeFree);
  previousHandlersHook = std::exchange(EventHandlersHook, &StreamedHandlers);
  previousLinkHook = std::exchange(EventLinkHook, &nCreateObjectLink);
}

void StopObjectLinker() {
  std::lock_guard<std::recursive_mutex> guard(L().lock);
  if (L().starts == 0 || --L().starts > 0) return;
  SetObjectBeforeFree(L().previousHook);
  L().previousHook = nullptr;
  EventHandlersHook = previousHandlersHook;
  EventLinkHook = previousLinkHook;
  for (auto& [source, record] : L().sources) {
    for (auto& slot : record.slots) {
      if (IsReal(slot->prop)) slot->prop->SetMethod(source, TMethod{});
    }
  }
  L().sources.clear();
  L().liveSlots.clear();
}

// --- application events ---

namespace {

struct AppCursor {
  std::vector<TMethod> handlers;
  size_t next = 0;
};

const TPropInfo* AppProperty(int32_t id, bool make) {
  auto it = L().appEvents.find(id);
  if (it != L().appEvents.end()) return it->second.get();
  if (!make) return nullptr;
  auto prop = std::make_unique<TPropInfo>();
  prop->Name = Format("AppEvent%d", id);
  prop->EventType = "tAppEventHandler";
  return L().appEvents.emplace(id, std::move(prop)).first->second.get();
}

void RunAppHandlers(tAppEvent& event) {
  auto* cursor = static_cast<AppCursor*>(event.Cursor);
  const Slot* slot = FindSlot(&L().appSource, event.Prop);
  while (!event.Handled && cursor->next < cursor->handlers.size()) {
    const TMethod m = cursor->handlers[cursor->next++];
    slot = FindSlot(&L().appSource, event.Prop);
    if (slot != nullptr && InChain(slot, m)) tAppEventHandler::FromMethod(m)(event);
  }
}

void CallProc(void* proc, tAppEvent& event) { reinterpret_cast<tAppEventProc>(proc)(event); }

}  // namespace

void RegisterAppHandler(int32_t Id, const tAppEventHandler& Handler) {
  if (!Handler) LinkerError(_SLinkNoMethod);
  std::lock_guard<std::recursive_mutex> guard(L().lock);
  Link(&L().appSource, AppProperty(Id, true), Handler.ToMethod());
}

void UnRegisterAppHandler(int32_t Id, const tAppEventHandler& Handler) {
  std::lock_guard<std::recursive_mutex> guard(L().lock);
  const TPropInfo* prop = AppProperty(Id, false);
  Slot* slot = prop != nullptr ? FindSlot(&L().appSource, prop) : nullptr;
  if (slot == nullptr) return;
  const TMethod m = Handler.ToMethod();
  for (tLinkNode** p = &slot->first; *p != nullptr; p = &(*p)->Next) {
    if ((*p)->Method == m) {
      delete std::exchange(*p, (*p)->Next);
      break;
    }
  }
  if (slot->first == nullptr) DropSlot(&L().appSource, slot);
}

int32_t SendAppEvent(int32_t Id, int32_t Data) {
  std::lock_guard<std::recursive_mutex> guard(L().lock);
  const TPropInfo* prop = AppProperty(Id, false);
  const Slot* slot = prop != nullptr ? FindSlot(&L().appSource, prop) : nullptr;
  if (slot == nullptr) return -1;
  AppCursor cursor{Handlers(slot)};
  tAppEvent event;
  event.Data = Data;
  event.Prop = prop;
  event.Cursor = &cursor;
  RunAppHandlers(event);
  return event.Data;
}

void PassAppEvent(tAppEvent& Event) {
  if (Event.Cursor == nullptr) return;
  std::lock_guard<std::recursive_mutex> guard(L().lock);
  RunAppHandlers(Event);
}

void Proc2AppEventHandler(tAppEventProc Proc, tAppEventHandler& Handler) {
  Handler = tAppEventHandler::FromFunctionPointer(&CallProc, reinterpret_cast<void*>(Proc));
}
