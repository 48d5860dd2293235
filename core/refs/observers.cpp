// The observer registry: an AVL tree of (object, observer) pairs and the
// announcement that the bus's before-free hook makes for plain objects.
#include "core/refs/observers.h"

#include <atomic>
#include <cstdint>
#include <functional>

#include "core/bus/bus.h"
#include "core/bus/deferred_error.h"
#include "core/bus/event_list.h"
#include "core/containers/avl_tree.h"
#include "core/refs/safe_ref.h"
#include "platform/rtl/logging.h"

namespace {

// One registered pair; the watched object is the key.
struct ObserverPair {
  TObject* Object;
  TSafeRef* Observer;
};

int CompareAddresses(const void* a, const void* b) {
  return std::less<const void*>()(a, b) ? -1 : (a == b ? 0 : 1);
}

class TtdaObservers : public tTreeDataAdapter {
  KALO_CLASS(TtdaObservers, tTreeDataAdapter)
 public:
  TtdaObservers() : tTreeDataAdapter(/*duplicates=*/true) {}

  int CompareKey(const void* k1, const void* k2) override {
    return CompareAddresses(*static_cast<TObject* const*>(k1), *static_cast<TObject* const*>(k2));
  }
  const void* ExtractKey(const void* p) override {
    return &static_cast<const ObserverPair*>(p)->Object;
  }
  int CompareData(const void* p1, const void* p2) override {
    return CompareAddresses(static_cast<const ObserverPair*>(p1)->Observer,
                            static_cast<const ObserverPair*>(p2)->Observer);
  }
  int DataLength(const void*) override { return sizeof(ObserverPair); }
};

// The registry of the calling thread. Each thread that has a bus watches
// the plain objects freed on it, as it announces its other objects; one
// registry shared by threads would be changed by two of them at once.
// Plain data, so that it stays usable while thread_local objects with
// destructors are being destroyed.
thread_local tAVLTree* tTree = nullptr;
thread_local bool tBusy = false;
thread_local int32_t tUsers = 0;
std::atomic<bool> gHookInstalled{false};
std::atomic<TPlainObjectFreeHook> gPreviousHook{nullptr};

void PlainObjectFree(TObject* obj) {
  AnnounceObjectFree(obj);
  if (TPlainObjectFreeHook previous = gPreviousHook.load()) previous(obj);
}

// Sets the busy flag for a scope and clears it on the way out.
class BusyScope {
 public:
  BusyScope() { tBusy = true; }
  ~BusyScope() { tBusy = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

// Frees the tree when the last user leaves it empty.
void ReleaseUser() {
  if (--tUsers == 0 && tTree != nullptr && tTree->IsEmpty()) FreeAndNil(tTree);
}

// Deletes the pair when it is still registered.
void DeletePair(const ObserverPair& pair) {
  Owned<tTreeEnumerator> cursor(tTree->FindData(&pair));
  if (cursor) tTree->Delete(cursor.get());
}

}  // namespace

void RegisterObserver(TObject* obj, TSafeRef* observer) {
  if (!gHookInstalled.exchange(true)) gPreviousHook.store(SetPlainObjectFreeHook(&PlainObjectFree));
  BusyScope busy;
  if (tTree == nullptr) tTree = new tAVLTree(ndtCopy, new TtdaObservers());
  ObserverPair pair{obj, observer};
  tTree->Insert(&pair);
}

void UnregisterObserver(TObject* obj, TSafeRef* observer) {
  if (tTree == nullptr) return;
  BusyScope busy;
  ++tUsers;
  struct Release {
    ~Release() { ReleaseUser(); }
  } release;
  DeletePair(ObserverPair{obj, observer});
}

void AnnounceObjectFree(TObject* obj) {
  if (tTree == nullptr || tBusy || As<TEventInfo>(obj) != nullptr || As<TEventList>(obj) != nullptr)
    return;
  BusyScope busy;
  ++tUsers;
  struct Release {
    ~Release() { ReleaseUser(); }
  } release;
  for (;;) {
    ObserverPair pair;
    {
      Owned<tTreeEnumerator> cursor(tTree->Find(kFindFirst | kFindEqual, &obj));
      if (!cursor) break;
      pair = *static_cast<const ObserverPair*>(cursor->Current());
    }
    tBusy = false;
    TComEvent event;
    // Like every destruction handler's: the others must still hear of it.
    LogFailureOf(kMsgDestructionFailed, [&] { pair.Observer->hnd_InstanceFree(event); });
    tBusy = true;
    DeletePair(pair);
  }
}

int ObserverCount() {
  if (tTree == nullptr) return 0;
  Owned<tTreeEnumerator> cursor(tTree->Find(kFindFirst, nullptr));
  if (!cursor) return 0;
  int count = 1;
  while (cursor->Next(kTreeForward)) ++count;
  return count;
}
