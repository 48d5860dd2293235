// Event entries, their handler chains and the per-object event list.
#include "core/bus/event_list.h"

#include "core/bus/bus.h"
#include "core/bus/deferred_error.h"
#include "core/bus/sbase_class.h"
#include "core/containers/dictionary.h"
#include "platform/rtl/logging.h"

namespace {

const std::string& IdName(int number) {
  static const std::string kNone;
  const std::string* name = EventIdDictionary().NamePtr(number);
  return name != nullptr ? *name : kNone;
}

void DefaultListChange(void* owner, TComEvent& event) {
  auto* change = static_cast<TEvent_EventListChange*>(event.Data);
  static_cast<TSBaseClass*>(owner)->EventListChange(change->EventId, change->Info);
}

}  // namespace

void NotifyListChange(TSBaseClass* owner, const std::string& id, TEventInfo* entry) {
  TEvent_EventListChange change{id, entry};
  SendEventEx(owner, kEvEventListChange, &change,
              TComEventHandler::FromFunction<&DefaultListChange>(owner));
}

// --- TEventInfo -------------------------------------------------------------

TEventInfo::TEventInfo(int id, TEventList* list)
    : id_(static_cast<uint16_t>(id)), list_(list), swallow_(IdName(id) == kEvBeforeFree) {}

TEventInfo::~TEventInfo() {
  // Dispose has cleared every node; only their memory is left.
  while (head_ != nullptr) delete std::exchange(head_, head_->next);
}

const std::string& TEventInfo::Id() const { return IdName(id_); }

void TEventInfo::AddHandler(const TComEventHandler& handler) {
  if (!handler) return;
  for (THandlerNode* n = head_; n != nullptr; n = n->next) {
    if (n->handler == handler) return;
  }
  auto* node = new THandlerNode{handler, head_};
  head_ = node;
  TObject* obj = handler.Instance();
  if (obj == nullptr) return;
  if (list_ != nullptr && obj == list_->Owner()) {
    node->watch = THandlerNode::kOwner;
    flags_ |= kOwnerHandlers;
  } else if (EventCarrier(obj) != nullptr) {
    node->watch = THandlerNode::kSubscribed;
    InstallEventHandler(obj, kEvBeforeFree, CleanupHandler());
  }
}

void TEventInfo::RemoveHandler(const TComEventHandler& handler) {
  if (!handler) return;
  for (THandlerNode* n = head_; n != nullptr; n = n->next) {
    if (n->handler == handler) {
      ClearNode(n);
      return;
    }
  }
}

bool TEventInfo::ChainHas(const TObject* obj) const {
  for (THandlerNode* n = head_; n != nullptr; n = n->next) {
    if (n->handler && n->handler.Instance() == obj) return true;
  }
  return false;
}

void TEventInfo::ClearNode(THandlerNode* node) {
  flags_ |= kCompactDue;
  TObject* obj = node->handler.Instance();
  THandlerNode::Watch watch = node->watch;
  // The node stays linked: a walk standing on it moves on safely.
  node->handler = nullptr;
  node->watch = THandlerNode::kNotWatched;
  if (obj == nullptr || ChainHas(obj)) return;
  if (watch == THandlerNode::kOwner) {
    flags_ &= ~kOwnerHandlers;
  } else if (watch == THandlerNode::kSubscribed) {
    RemoveEventHandler(obj, kEvBeforeFree, CleanupHandler());
  }
}

void TEventInfo::ClearObject(TObject* dying) {
  Lock();
  TDeferredError error;
  error.Run([&] {
    for (THandlerNode* n = head_; n != nullptr; n = n->next) {
      if (n->handler && n->handler.Instance() == dying) ClearNode(n);
    }
    if (list_ != nullptr && dying == list_->Owner()) flags_ &= ~kOwnerHandlers;
  });
  error.Run([&] { Unlock(); });  // may free this entry
  error.Rethrow();
}

void TEventInfo::hnd_ObjectFree(TComEvent& event) {
  ClearObject(static_cast<TObject*>(event.Data));
}

void TEventInfo::Compact() {
  THandlerNode** link = &head_;
  while (*link != nullptr) {
    if ((*link)->handler) {
      link = &(*link)->next;
    } else {
      delete std::exchange(*link, (*link)->next);
    }
  }
  flags_ &= ~kCompactDue;
}

void TEventInfo::LastUnlock() {
  if ((flags_ & kCompactDue) != 0) Compact();
  if (list_ != nullptr && head_ != nullptr) return;
  TDeferredError error;
  if (TEventList* list = list_) {
    list->Lock();
    error.Run([&] {
      list->Delete(this);
      if (list->Owner() != nullptr) NotifyListChange(list->Owner(), Id(), nullptr);
    });
    list_ = nullptr;
    error.Run([&] { list->Unlock(); });
  }
  error.Run([&] { Dispose(); });
  error.Rethrow();
}

void TEventInfo::Dispose() {
  // Clearing drops the entry's subscriptions on other objects; a failing
  // notification there must not keep the entry alive.
  TDeferredError error;
  for (THandlerNode* n = head_; n != nullptr; n = n->next) {
    if (n->handler) error.Run([&] { ClearNode(n); });
  }
  FreeObject(this);
  error.Rethrow();
}

// --- TEventList -------------------------------------------------------------

TEventList::TEventList(TSBaseClass* owner) : TSortedItemsArray(1, 1), owner_(owner) {}

TEventList::~TEventList() {
  // Dispose has emptied the list; this only guards the base from freeing
  // entries as plain objects.
  FreeAllLogged(*this);
}

TEventInfo* TEventList::Find(std::string_view id) {
  int i = 0;
  if (!SearchBy(
          [&](void* item) { return CompareOrdinal(static_cast<TEventInfo*>(item)->Id(), id); },
          i)) {
    return nullptr;
  }
  return Entry(i);
}

TEventInfo* TEventList::FindOrAdd(std::string_view id, bool& created) {
  int i = 0;
  created = false;
  if (SearchBy([&](void* item) { return CompareOrdinal(static_cast<TEventInfo*>(item)->Id(), id); },
               i)) {
    return Entry(i);
  }
  auto* entry = new TEventInfo(EventIdDictionary().Number(id), this);
  try {
    AtInsert(i, entry);
  } catch (...) {
    FreeObject(entry);
    throw;
  }
  created = true;
  return entry;
}

void TEventList::Unlock() {
  if (--lock_ > 0) return;
  if (owner_ == nullptr || Count() == 0) Dispose(owner_ != nullptr);
}

void TEventList::OwnerDestroyed() {
  if (lock_ > 0) {
    // A send, installation or removal on the owner is running: the list
    // lives on detached and frees itself at its last unlock.
    owner_->eventList_ = nullptr;
    owner_ = nullptr;
    return;
  }
  Dispose(true);
}

// Backwards, because entries that become empty leave the list at once.
void TEventList::ClearOwnerHandlers() {
  for (int i = Count() - 1; i >= 0; --i) {
    if (i >= Count()) continue;
    TEventInfo* entry = Entry(i);
    if (entry->HasOwnerHandler()) entry->ClearObject(owner_);
  }
}

void TEventList::Dispose(bool notify) {
  TDeferredError error;
  // Held during the notifications, so that a bus call on the owner from a
  // handler cannot free the list under this loop.
  ++lock_;
  if (notify && owner_ != nullptr) {
    for (int i = 0; i < Count(); ++i) {
      error.Run([&] { NotifyListChange(owner_, Entry(i)->Id(), nullptr); });
    }
  }
  if (owner_ != nullptr && owner_->eventList_ == this) owner_->eventList_ = nullptr;
  owner_ = nullptr;
  // A failing FreeItem drops the failed item, so this ends.
  while (Count() > 0) error.Run([&] { FreeAll(); });
  FreeObject(this);
  error.Rethrow();
}

void TEventList::FreeItem(void* item) {
  auto* entry = static_cast<TEventInfo*>(item);
  if (entry->LockCount() > 0) {
    entry->Detach();  // freed by its last unlock
  } else {
    entry->Dispose();
  }
}

int TEventList::Compare(const void* key1, const void* key2) {
  return CompareOrdinal(*static_cast<const std::string*>(key1),
                        *static_cast<const std::string*>(key2));
}

const void* TEventList::KeyOf(void* item) { return &static_cast<TEventInfo*>(item)->Id(); }
