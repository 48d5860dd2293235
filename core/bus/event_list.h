// The event bus's storage: an object's event list (`TEventList`), one entry
// per event id (`TEventInfo`) and the entry's chain of handler nodes.
//
// Lifetime rules that every operation keeps:
// - An entry and a list carry lock counts: while a send, installation or
//   removal is inside them they are not freed. Removing a handler only
//   clears its node (the node stays linked, so a walk standing on it goes on
//   safely); cleared nodes are unlinked when the entry's last lock goes.
// - An entry whose chain became empty leaves its list (with a list-change
//   notification to the owner) and is freed when its last lock goes. A list
//   is freed when its last lock goes and it has no entries or no owner.
// - An entry watches the objects of its handlers: for each it subscribes to
//   that object's kEvBeforeFree and clears the object's nodes when it dies.
//   Handlers bound to the list's owner are cleared right after the owner's
//   own kEvBeforeFree send instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/event.h"
#include "core/containers/items_array.h"

class TSBaseClass;
class TEventList;

// One handler of a chain. A cleared node has no handler.
struct THandlerNode {
  enum Watch : uint8_t {
    kNotWatched,  // a plain procedure, or an object that cannot carry handlers
    kOwner,       // bound to the list's owner
    kSubscribed,  // the entry watches the object through its kEvBeforeFree
  };
  TComEventHandler handler;
  THandlerNode* next = nullptr;
  Watch watch = kNotWatched;
};

// The chain of one event id on one object. Created and freed only by the
// bus; its address is what GetEventInfo hands out and what a cache keeps
// until kEvEventListChange says the entry is gone.
class TEventInfo final : public TObject {
  KALO_CLASS(TEventInfo, TObject)
 public:
  TEventInfo(const TEventInfo&) = delete;
  TEventInfo& operator=(const TEventInfo&) = delete;

  int IdNumber() const { return id_; }
  // The id string from the thread's dictionary.
  const std::string& Id() const;
  // The list the entry belongs to, nil once detached.
  TEventList* List() const { return list_; }
  THandlerNode* Head() const { return head_; }
  int LockCount() const { return lock_; }

  void Lock() { ++lock_; }
  // Releases a lock; the last one compacts and, when the chain is empty or
  // the entry detached, takes the entry out of its list and frees it.
  void Unlock() {
    if (--lock_ == 0 && ((flags_ & kCompactDue) != 0 || list_ == nullptr || head_ == nullptr)) {
      LastUnlock();
    }
  }
  // Adds a handler at the head unless it is already in the chain, and
  // watches its object. Call under a lock.
  void AddHandler(const TComEventHandler& handler);
  // Clears the node of this handler, if any. Call under a lock.
  void RemoveHandler(const TComEventHandler& handler);
  // Clears every node bound to `dying` (under its own lock).
  void ClearObject(TObject* dying);
  // Whether the chain holds a handler bound to the list's owner.
  bool HasOwnerHandler() const { return (flags_ & kOwnerHandlers) != 0; }
  // Whether exceptions of this id's handlers are swallowed (kEvBeforeFree).
  bool SwallowsErrors() const { return swallow_; }

  // The handler by which the entry watches the objects of its handlers.
  void hnd_ObjectFree(TComEvent& event);

 private:
  friend class TEventList;
  enum : uint8_t { kCompactDue = 1, kOwnerHandlers = 2 };

  TEventInfo(int id, TEventList* list);
  ~TEventInfo() override;

  void LastUnlock();
  void ClearNode(THandlerNode* node);
  bool ChainHas(const TObject* obj) const;
  void Compact();
  TComEventHandler CleanupHandler() {
    return TComEventHandler::Bind<&TEventInfo::hnd_ObjectFree>(this);
  }
  // Clears every node and frees the entry.
  void Dispose();
  // Detaches the entry from its list (it is then freed by its last unlock).
  void Detach() { list_ = nullptr; }

  uint16_t id_;
  THandlerNode* head_ = nullptr;
  TEventList* list_;
  uint16_t lock_ = 0;
  uint8_t flags_ = 0;
  bool swallow_;
};

// The event ids of one object, sorted by id string. Owned by its owner's
// TSBaseClass (or, once the owner has gone, by itself until its last lock).
class TEventList final : public TSortedItemsArray {
  KALO_CLASS(TEventList, TSortedItemsArray)
 public:
  explicit TEventList(TSBaseClass* owner);
  TEventList(const TEventList&) = delete;
  TEventList& operator=(const TEventList&) = delete;

  TSBaseClass* Owner() const { return owner_; }
  TEventInfo* Entry(int index) const { return static_cast<TEventInfo*>(At(index)); }
  int LockCount() const { return lock_; }

  // The entry of `id`, or nil.
  TEventInfo* Find(std::string_view id);
  // The entry of `id`, created and inserted when absent (`created` tells);
  // the caller notifies the owner of a new one. Call under the list's lock.
  TEventInfo* FindOrAdd(std::string_view id, bool& created);

  void Lock() { ++lock_; }
  // Releases a lock; the last one frees the list when it has no owner or no
  // entries.
  void Unlock();
  // Called by the owner's destructor: frees the list now (notifying the
  // owner of every id) or, when locked, detaches it from the owner so that it
  // frees itself at its last unlock.
  void OwnerDestroyed();
  // Takes the owner's own handlers off its chains: after its kEvBeforeFree
  // ran them, or before the base destructor announces a death whose derived
  // parts are gone. Call under the list's lock.
  void ClearOwnerHandlers();

  void FreeItem(void* item) override;
  int Compare(const void* key1, const void* key2) override;
  const void* KeyOf(void* item) override;

 private:
  ~TEventList() override;
  // Notifies the owner of every remaining id, clears the owner's field and
  // frees the entries and the list.
  void Dispose(bool notify);

  TSBaseClass* owner_;
  uint16_t lock_ = 0;
};

// The owner's event list, created when absent.
TEventList* EnsureEventList(TSBaseClass* owner);
// Sends kEvEventListChange on `owner` for `id` with the new entry (or nil);
// the default handler calls the owner's EventListChange.
void NotifyListChange(TSBaseClass* owner, const std::string& id, TEventInfo* entry);
