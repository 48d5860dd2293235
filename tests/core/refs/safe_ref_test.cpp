#include "core/refs/safe_ref.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/bus/event_list.h"
#include "core/refs/observers.h"

namespace {

class TTarget : public TSBaseClass {
  KALO_CLASS(TTarget, TSBaseClass)
};

// A plain object: no carrier, watched through the observer registry.
class TPlain : public TObject {
  KALO_CLASS(TPlain, TObject)
 public:
  explicit TPlain(int* freed = nullptr) : freed_(freed) {}
  ~TPlain() override {
    if (freed_ != nullptr) ++*freed_;
  }

 private:
  int* freed_;
};

// Records the "B3JZTZJJQ" notifications of a reference.
class TListener : public TSBaseClass {
  KALO_CLASS(TListener, TSBaseClass)
 public:
  void Listen(TSafeRef* ref) {
    InstallEventHandler(ref, kEvSafeRefCleared,
                        TComEventHandler::Bind<&TListener::hnd_Cleared>(this));
  }
  void hnd_Cleared(TComEvent& event) {
    gone.push_back(event.Data);
    auto* ref = static_cast<TSafeRef*>(EventObject(event));
    stillAssigned.push_back(ref->Assigned());
  }
  std::vector<void*> gone;
  std::vector<bool> stillAssigned;
};

// Handlers on `obj`'s "9XPB7LCKW" that are bound to `ref`.
int Subscriptions(TObject* obj, TSafeRef* ref) {
  TEventInfo* entry = GetEventInfo(obj, kEvBeforeFree);
  int n = 0;
  for (THandlerNode* node = entry ? entry->Head() : nullptr; node; node = node->next)
    if (node->handler && node->handler.Instance() == ref) ++n;
  return n;
}

TEST(SafeRefTest, ClearedWhenItsInstanceIsFreed) {
  auto* target = new TTarget;
  Owned<TSafeRef> ref(new TSafeRef(target));
  Owned<TListener> listener(new TListener);
  listener->Listen(ref.get());
  ref->set_Instance(target);  // the same object again: still one subscription
  EXPECT_EQ(Subscriptions(target, ref.get()), 1);
  EXPECT_EQ(ref->get_Instance(), target);

  FreeObject(target);
  EXPECT_FALSE(ref->Assigned());
  EXPECT_EQ(listener->gone, std::vector<void*>{target});
  EXPECT_EQ(listener->stillAssigned, std::vector<bool>{false});
  try {
    ref->get_Instance();
    FAIL();
  } catch (const ESafeRefUnassigned& e) {
    EXPECT_EQ(e.Message(), "Попытка использования неопределённого объекта.");
  }
  // The reference can watch again; ASan would catch a handler left behind.
  Owned<TTarget> next(new TTarget);
  ref->set_Instance(next.get());
  TSafeRef* gone = ref.get();
  EXPECT_EQ(Subscriptions(next.get(), gone), 1);
  ref.reset();
  EXPECT_EQ(Subscriptions(next.get(), gone), 0);
}

TEST(SafeRefTest, PlainObjectsAreWatchedThroughTheRegistry) {
  int freed = 0;
  auto* plain = new TPlain(&freed);
  Owned<TSafeRef> a(new TSafeRef(plain));
  Owned<TSafeRef> b(new TSafeRef(plain));
  Owned<TSafeRef> other(new TSafeRef(new TPlain(&freed), /*owned=*/true));
  Owned<TListener> listener(new TListener);
  listener->Listen(a.get());
  listener->Listen(b.get());
  EXPECT_EQ(ObserverCount(), 3);

  FreeObject(plain);
  EXPECT_EQ(freed, 1);
  EXPECT_FALSE(a->Assigned());
  EXPECT_FALSE(b->Assigned());
  EXPECT_TRUE(other->Assigned());
  EXPECT_EQ(listener->gone, (std::vector<void*>{plain, plain}));
  EXPECT_EQ(ObserverCount(), 1);

  other.reset();  // owned: frees its plain instance, which empties the registry
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(ObserverCount(), 0);
}

TEST(SafeRefTest, EachThreadWatchesThePlainObjectsFreedOnIt) {
  auto* mine = new TPlain;
  Owned<TSafeRef> ref(new TSafeRef(mine));
  std::thread worker([] {
    // The first installation gives the thread its own bus, and a SafeRef
    // there its own registry: nothing of it reaches the main thread's.
    InstallEventHandler(GetAppEventList(), "WORKER01",
                        ProcToEventHandler([](void*, TComEvent&) {}));
    auto* theirs = new TPlain;
    Owned<TSafeRef> theirRef(new TSafeRef(theirs));
    EXPECT_EQ(ObserverCount(), 1);
    FreeObject(theirs);
    EXPECT_FALSE(theirRef->Assigned());
    EXPECT_EQ(ObserverCount(), 0);
  });
  worker.join();
  EXPECT_EQ(ObserverCount(), 1);
  FreeObject(mine);
  EXPECT_FALSE(ref->Assigned());
  EXPECT_EQ(ObserverCount(), 0);
}

TEST(SafeRefTest, OwnedReferenceFreesOnlyItsCurrentInstance) {
  int freed = 0;
  auto* first = new TPlain(&freed);
  Owned<TPlain> keep(first);
  auto* ref = new TSafeRef(first, /*owned=*/true);
  ref->set_Instance(new TPlain(&freed));  // the old instance is not freed
  EXPECT_EQ(freed, 0);
  FreeObject(ref);
  EXPECT_EQ(freed, 1);

  // An owned reference tied to die with its own instance frees it once.
  auto* tied = new TTarget;
  auto* tiedRef = new TSafeRef(tied, /*owned=*/true);
  InstallEventHandler(tied, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(tiedRef));
  FreeObject(tied);

  Owned<TTarget> target(new TTarget);
  Owned<TSafeRef> plainRef(new TSafeRef(target.get(), false));
  TSafeRef* gone = plainRef.get();
  plainRef.reset();  // not owned: the target lives on, without its handler
  EXPECT_EQ(Subscriptions(target.get(), gone), 0);
}

TEST(SafeRefTest, EventEntriesCannotBeWatched) {
  Owned<TTarget> target(new TTarget);
  Owned<TTarget> other(new TTarget);
  InstallEventHandler(target.get(), "AAAAAAA",
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(other.get()));
  TEventInfo* entry = GetEventInfo(target.get(), "AAAAAAA");
  ASSERT_NE(entry, nullptr);
  Owned<TSafeRef> ref(new TSafeRef());
  try {
    ref->set_Instance(entry);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Экземпляры класса \"TEventInfo\" не могут обрабатываться SafeRef.");
  }
  EXPECT_FALSE(ref->Assigned());
}

}  // namespace
