// The observer registry: an AVL tree of (object, observer) pairs and the
// announcement that the bus's before-free hook makes for plain objects.
#include "core/refs/observers.h"

#include <cstdint>
#include <functional>

#include "core/bus/bus.h"
#include "core/bus/event_list.h"
#include "core/containers/avl_tree.h"
#include "core/refs/safe_ref.h"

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

tAVLTree* gTree = nullptr;
bool gBusy = false;
int32_t gUsers = 0;
bool gHookInstalled = false;
TPlainObjectFreeHook gPreviousHook = nullptr;

void PlainObjectFree(TObject* obj) {
  AnnounceObjectFree(obj);
  if (gPreviousHook != nullptr) gPreviousHook(obj);
}

// Sets the busy flag for a scope and clears it on the way out.
class BusyScope {
 public:
  BusyScope() { gBusy = true; }
  ~BusyScope() { gBusy = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

// Frees the tree when the last user leaves it empty.
void ReleaseUser() {
  if (--gUsers == 0 && gTree != nullptr && gTree->IsEmpty()) FreeAndNil(gTree);
}

// Deletes the pair when it is still registered.
void DeletePair(const ObserverPair& pair) {
  Owned<tTreeEnumerator> cursor(gTree->FindData(&pair));
  if (cursor) gTree->Delete(cursor.get());
}

}  // namespace

void RegisterObserver(TObject* obj, TSafeRef* observer) {
  if (!gHookInstalled) {
    gPreviousHook = SetPlainObjectFreeHook(&PlainObjectFree);
    gHookInstalled = true;
  }
  BusyScope busy;
  if (gTree == nullptr) gTree = new tAVLTree(ndtCopy, new TtdaObservers());
  ObserverPair pair{obj, observer};
  gTree->Insert(&pair);
}

void UnregisterObserver(TObject* obj, TSafeRef* observer) {
  if (gTree == nullptr) return;
  BusyScope busy;
  ++gUsers;
  struct Release {
    ~Release() { ReleaseUser(); }
  } release;
  DeletePair(ObserverPair{obj, observer});
}

void AnnounceObjectFree(TObject* obj) {
  if (gTree == nullptr || gBusy || As<TEventInfo>(obj) != nullptr || As<TEventList>(obj) != nullptr)
    return;
  BusyScope busy;
  ++gUsers;
  struct Release {
    ~Release() { ReleaseUser(); }
  } release;
  for (;;) {
    ObserverPair pair;
    {
      Owned<tTreeEnumerator> cursor(gTree->Find(kFindFirst | kFindEqual, &obj));
      if (!cursor) break;
      pair = *static_cast<const ObserverPair*>(cursor->Current());
    }
    gBusy = false;
    TComEvent event;
    try {
      pair.Observer->hnd_InstanceFree(event);
    } catch (...) {
      // Like every destruction handler's: the others must still hear of it.
    }
    gBusy = true;
    DeletePair(pair);
  }
}

int ObserverCount() {
  if (gTree == nullptr) return 0;
  Owned<tTreeEnumerator> cursor(gTree->Find(kFindFirst, nullptr));
  if (!cursor) return 0;
  int count = 1;
  while (cursor->Next(kTreeForward)) ++count;
  return count;
}
