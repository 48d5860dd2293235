#include "core/bus/bus.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/containers/dictionary.h"
#include "tests/support/log_capture.h"

namespace {

constexpr std::string_view kTest = "TESTEV001";
constexpr std::string_view kOther = "TESTEV002";

std::vector<std::string> gLog;

// A bus participant whose handlers write their name into gLog.
class TNode : public TSBaseClass {
  KALO_CLASS(TNode, TSBaseClass)
 public:
  explicit TNode(std::string name = "node") : name_(std::move(name)) {}

  void hnd_Log(TComEvent&) { gLog.push_back(name_); }
  void hnd_Second(TComEvent&) { gLog.push_back(name_ + "2"); }
  void hnd_Handle(TComEvent& e) {
    gLog.push_back(name_ + "!");
    e.Handled = true;
  }
  void hnd_Pass(TComEvent& e) {
    gLog.push_back(name_ + "<");
    PassEvent(e);
    gLog.push_back(name_ + ">");
  }
  void hnd_PassTwice(TComEvent& e) {
    gLog.push_back(name_ + "<");
    PassEvent(e);
    gLog.push_back(name_ + "<<");
    PassEvent(e);
    gLog.push_back(name_ + ">>");
  }
  void hnd_Throw(TComEvent&) {
    gLog.push_back(name_ + "^");
    throw std::runtime_error("handler failed");
  }
  void hnd_FreeSelf(TComEvent& e) {
    gLog.push_back(name_ + "-free");
    FreeObject(this);
    gLog.push_back(EventObject(e) == nullptr ? "detached" : "attached");
  }
  void hnd_Default(TComEvent& e) {
    gLog.push_back("default(" + EventId(e) + (EventObject(e) ? ",obj" : ",nil") + ")");
  }

  TComEventHandler Log() { return TComEventHandler::Bind<&TNode::hnd_Log>(this); }
  TComEventHandler Second() { return TComEventHandler::Bind<&TNode::hnd_Second>(this); }
  TComEventHandler Handle() { return TComEventHandler::Bind<&TNode::hnd_Handle>(this); }
  TComEventHandler Pass() { return TComEventHandler::Bind<&TNode::hnd_Pass>(this); }
  TComEventHandler Throw() { return TComEventHandler::Bind<&TNode::hnd_Throw>(this); }
  TComEventHandler Default() { return TComEventHandler::Bind<&TNode::hnd_Default>(this); }

 private:
  std::string name_;
};

// Caches its entry of kTest from list-change notifications, as hot paths do.
class TSender : public TSBaseClass {
  KALO_CLASS(TSender, TSBaseClass)
 public:
  TEventInfo* cached = nullptr;
  std::vector<std::string> changes;
  void EventListChange(const std::string& id, TEventInfo* entry) override {
    changes.push_back(id + (entry ? "+" : "-"));
    if (id == kTest) {
      // A new entry is announced before its first handler is in it.
      if (entry != nullptr) {
        EXPECT_EQ(entry->Head(), nullptr);
      }
      cached = entry;
    }
  }
};

class BusTest : public ::testing::Test {
 protected:
  void SetUp() override { gLog.clear(); }
  std::vector<std::string> Log(std::initializer_list<const char*> items) {
    return std::vector<std::string>(items.begin(), items.end());
  }
};

TEST_F(BusTest, ChainRunsNewestFirstThenDefaultAndIgnoresSecondInstall) {
  Owned<TNode> obj(new TNode("obj")), a(new TNode("a")), b(new TNode("b"));
  InstallEventHandler(obj.get(), kTest, a->Log());
  InstallEventHandler(obj.get(), kTest, b->Log());
  InstallEventHandler(obj.get(), kTest, a->Log());  // no effect
  InstallEventHandler(obj.get(), kTest, a->Second());
  SendEventEx(obj.get(), kTest, nullptr, obj->Default());
  EXPECT_EQ(gLog, Log({"a2", "b", "a", "default(TESTEV001,obj)"}));

  gLog.clear();
  RemoveEventHandler(obj.get(), kTest, a->Log());  // one removal takes it out
  RemoveEventHandler(obj.get(), kTest, a->Log());  // not bound: nothing
  InstallEventHandler(obj.get(), kTest, b->Handle());
  TComEventDef def;
  def.Default = obj->Default();
  SendEventDef(obj.get(), kTest, def);
  EXPECT_TRUE(def.Handled);
  EXPECT_EQ(gLog, Log({"b!"}));

  // Without handlers (or carrier) only the default runs, with no entry.
  gLog.clear();
  def.Handled = false;
  SendEventDef(obj.get(), kOther, def);
  SendEventEx(nullptr, kTest, nullptr, obj->Default());
  EXPECT_EQ(gLog, Log({"default(,nil)", "default(,nil)"}));
}

TEST_F(BusTest, PassEventRunsTheRestAndTheDefaultAtMostOnce) {
  Owned<TNode> obj(new TNode("obj")), a(new TNode("a")), b(new TNode("b")), c(new TNode("c"));
  InstallEventHandler(obj.get(), kTest, c->Log());
  InstallEventHandler(obj.get(), kTest, b->Pass());
  InstallEventHandler(obj.get(), kTest, a->Pass());
  // A handler equal to the send's default is skipped in the chain.
  InstallEventHandler(obj.get(), kTest, obj->Default());
  SendEventEx(obj.get(), kTest, nullptr, obj->Default());
  EXPECT_EQ(gLog, Log({"a<", "b<", "c", "default(TESTEV001,obj)", "b>", "a>"}));

  // PassEvent called twice, then once more by an older handler: the default
  // still runs once.
  gLog.clear();
  Owned<TNode> other(new TNode("other"));
  InstallEventHandler(other.get(), kTest, b->Pass());
  InstallEventHandler(other.get(), kTest, TComEventHandler::Bind<&TNode::hnd_PassTwice>(a.get()));
  SendEventEx(other.get(), kTest, nullptr, obj->Default());
  EXPECT_EQ(gLog, Log({"a<", "b<", "default(TESTEV001,obj)", "b>", "a<<", "a>>"}));
}

TEST_F(BusTest, ChangesDuringASend) {
  Owned<TNode> obj(new TNode("obj")), a(new TNode("a")), b(new TNode("b"));
  struct Mutator {
    TNode* obj;
    TNode* a;
    TNode* b;
    void hnd(TComEvent&) {
      gLog.push_back("m");
      InstallEventHandler(obj, kTest, a->Log());  // not called in this send
      RemoveEventHandler(obj, kTest, b->Log());   // not called after removal
    }
  };
  // Mutator is not a TObject: its handler is a plain method with data.
  Mutator m{obj.get(), a.get(), b.get()};
  auto mutate = TComEventHandler::FromFunctionPointer(
      [](void* d, TComEvent& e) { static_cast<Mutator*>(d)->hnd(e); }, &m);
  InstallEventHandler(obj.get(), kTest, b->Log());
  InstallEventHandler(obj.get(), kTest, mutate);
  SendEvent(obj.get(), kTest, nullptr);
  EXPECT_EQ(gLog, Log({"m"}));
  gLog.clear();
  RemoveEventHandler(obj.get(), kTest, mutate);
  SendEvent(obj.get(), kTest, nullptr);
  EXPECT_EQ(gLog, Log({"a"}));
}

TEST_F(BusTest, ListChangeNotificationsOnFirstAndLastHandler) {
  Owned<TSender> s(new TSender);
  Owned<TNode> a(new TNode("a")), b(new TNode("b"));
  InstallEventHandler(s.get(), kTest, a->Log());
  ASSERT_NE(s->cached, nullptr);
  EXPECT_EQ(s->cached, GetEventInfo(s.get(), kTest));
  InstallEventHandler(s.get(), kTest, b->Log());
  EXPECT_EQ(s->changes, (std::vector<std::string>{"TESTEV001+"}));

  // The last handler removed during a send: the entry leaves at the send's end.
  struct Remover {
    TSender* s;
    TNode* a;
    TNode* b;
    TComEventHandler self;
  } r{s.get(), a.get(), b.get(), {}};
  r.self = TComEventHandler::FromFunctionPointer(
      [](void* d, TComEvent&) {
        auto* r = static_cast<Remover*>(d);
        RemoveEventHandler(r->s, kTest, r->a->Log());
        RemoveEventHandler(r->s, kTest, r->b->Log());
        RemoveEventHandler(r->s, kTest, r->self);
        gLog.push_back(r->s->cached != nullptr ? "still" : "gone");
      },
      &r);
  InstallEventHandler(s.get(), kTest, r.self);
  SendEvent(s.get(), kTest, nullptr);
  EXPECT_EQ(gLog, Log({"still"}));
  EXPECT_EQ(s->cached, nullptr);
  EXPECT_EQ(GetEventInfo(s.get(), kTest), nullptr);
  EXPECT_EQ(s->changes, (std::vector<std::string>{"TESTEV001+", "TESTEV001-"}));
  EXPECT_EQ(s->EventList(), nullptr);  // the last entry took the list with it
}

TEST_F(BusTest, HandlerExceptionsPropagateExceptOnBeforeFree) {
  Owned<TNode> obj(new TNode("obj")), a(new TNode("a")), b(new TNode("b"));
  InstallEventHandler(obj.get(), kTest, a->Log());
  InstallEventHandler(obj.get(), kTest, b->Throw());
  EXPECT_THROW(SendEventEx(obj.get(), kTest, nullptr, obj->Default()), std::runtime_error);
  EXPECT_EQ(gLog, Log({"b^"}));
  // Locks were released: removing both handlers takes the entry away.
  RemoveEventHandler(obj.get(), kTest, a->Log());
  RemoveEventHandler(obj.get(), kTest, b->Throw());
  EXPECT_EQ(GetEventInfo(obj.get(), kTest), nullptr);

  // A failing kEvDestroying handler cannot stop the destruction, but its
  // failure is logged.
  gLog.clear();
  TNode* failing = new TNode("failing");
  InstallEventHandler(failing, kEvDestroying, b->Throw());
  {
    LogCapture log;
    FreeObject(failing);
    EXPECT_EQ(log.Count("handler failed"), 1);
  }
  EXPECT_EQ(GetEventInfo(b.get(), kEvBeforeFree), nullptr);

  gLog.clear();
  TNode* dying = new TNode("dying");
  InstallEventHandler(dying, kEvBeforeFree, a->Log());
  InstallEventHandler(dying, kEvBeforeFree, b->Throw());
  FreeObject(dying);
  EXPECT_EQ(gLog, Log({"b^", "a"}));
}

TEST_F(BusTest, ObjectFreedInsideItsOwnHandler) {
  Owned<TNode> a(new TNode("a"));
  TNode* self = new TNode("self");
  InstallEventHandler(self, kTest, a->Log());
  InstallEventHandler(self, kTest, TComEventHandler::Bind<&TNode::hnd_FreeSelf>(self));
  InstallEventHandler(self, kTest, a->Second());
  SendEventEx(self, kTest, nullptr, a->Default());
  EXPECT_EQ(gLog, Log({"a2", "self-free", "detached", "a", "default(TESTEV001,nil)"}));
  // The detached list freed itself (ASan reports a leak or a use otherwise),
  // and `a` keeps no subscription on the dead object.
  EXPECT_EQ(a->EventList(), nullptr);
}

TEST_F(BusTest, FreedListenerLeavesNoHandlerAndFreedSourceAnnouncesInOrder) {
  Owned<TNode> source(new TNode("source")), keep(new TNode("keep"));
  TNode* listener = new TNode("listener");
  InstallEventHandler(source.get(), kTest, listener->Log());
  InstallEventHandler(source.get(), kOther, listener->Log());
  InstallEventHandler(source.get(), kOther, keep->Log());
  ASSERT_NE(listener->EventList(), nullptr);  // watched through its kEvBeforeFree
  FreeObject(listener);
  EXPECT_EQ(GetEventInfo(source.get(), kTest), nullptr);
  SendEvent(source.get(), kOther, nullptr);
  EXPECT_EQ(gLog, Log({"keep"}));

  // A source freed while others listen: kEvBeforeFree, kEvDestroying, then
  // list-change notifications of its remaining ids (in id order) with nil.
  gLog.clear();
  struct Recorder {
    static void Change(void*, TComEvent& e) {
      auto* change = static_cast<TEvent_EventListChange*>(e.Data);
      gLog.push_back(change->EventId + (change->Info ? "+" : "-"));
    }
  };
  Owned<TNode> watcher(new TNode("w"));
  TNode* src = new TNode("src");
  InstallEventHandler(src, kEvBeforeFree, watcher->Log());
  InstallEventHandler(src, kEvDestroying, watcher->Second());
  InstallEventHandler(src, kEvEventListChange, ProcToEventHandler(&Recorder::Change));
  gLog.clear();
  FreeObject(src);
  EXPECT_EQ(gLog, Log({"w", "w2", "9XPB7LCKW-", "B2EVF3XIE-", "H7ST026R5-"}));
  // watcher's subscriptions on src went with src's list.
  EXPECT_EQ(GetEventInfo(watcher.get(), kEvBeforeFree), nullptr);
}

// A listener whose constructor fails after subscribing: the unwinding never
// goes through FreeObject, yet the sources must drop its handlers, or the
// next send (or the source's own death) reaches a freed object.
class TFailingListener : public TNode {
  KALO_CLASS(TFailingListener, TNode)
 public:
  // Its own handler on its own death, and a watcher of it.
  TFailingListener(TNode* source, TNode* watcher) : TNode("failing") {
    InstallEventHandler(source, kTest, Log());
    InstallEventHandler(this, kEvBeforeFree, Log());
    InstallEventHandler(this, kEvBeforeFree, watcher->Log());
    throw std::runtime_error("constructor failed");
  }
};

TEST_F(BusTest, ListenerWhoseConstructorThrowsLeavesNoHandler) {
  Owned<TNode> source(new TNode("source"));
  Owned<TNode> watcher(new TNode("w"));
  EXPECT_THROW(Owned<TFailingListener>(new TFailingListener(source.get(), watcher.get())),
               std::runtime_error);
  EXPECT_EQ(GetEventInfo(source.get(), kTest), nullptr);
  // The watcher heard of the death; the half-built object's own handler,
  // whose parts were gone, did not run.
  EXPECT_EQ(gLog, Log({"w"}));
  gLog.clear();
  SendEvent(source.get(), kTest, nullptr);
  EXPECT_TRUE(gLog.empty());
  // A released object is announced once, not again by its destructor.
  TNode* freed = new TNode("freed");
  InstallEventHandler(freed, kEvBeforeFree, watcher->Log());
  FreeObject(freed);
  EXPECT_EQ(gLog, Log({"w"}));
}

TEST_F(BusTest, CachedEntryAfterHandlerObjectsDied) {
  Owned<TSender> s(new TSender);
  Owned<TNode> fallback(new TNode("fallback"));
  TNode* a = new TNode("a");
  TNode* b = new TNode("b");
  InstallEventHandler(s.get(), kTest, a->Log());
  InstallEventHandler(s.get(), kTest, b->Log());
  TEventInfo* entry = s->cached;
  FreeObject(b);
  EXPECT_EQ(s->cached, entry);
  SendEventDirectlyEx(s->cached, nullptr, fallback->Default());
  EXPECT_EQ(gLog, Log({"a", "default(TESTEV001,obj)"}));
  gLog.clear();
  FreeObject(a);
  EXPECT_EQ(s->cached, nullptr);
  SendEventDirectlyEx(s->cached, nullptr, fallback->Default());
  EXPECT_EQ(gLog, Log({"default(,nil)"}));

  // An object that is not an entry: nothing happens, not even the default.
  gLog.clear();
  SendEventDirectlyEx(fallback.get(), nullptr, fallback->Default());
  EXPECT_TRUE(gLog.empty());
}

TEST_F(BusTest, CloseSelfDispatchAndAppList) {
  // CloseSelf makes an object die with another.
  int destroyed = 0;
  TNode* master = new TNode("master");
  TNode* slave = new TNode("slave");
  auto count = TComEventHandler::FromFunctionPointer(
      [](void* d, TComEvent&) { ++*static_cast<int*>(d); }, &destroyed);
  InstallEventHandler(slave, kEvDestroying, count);
  InstallEventHandler(master, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(slave));
  FreeObject(master);
  EXPECT_EQ(destroyed, 1);

  // Two objects tied both ways die once each, whichever goes first.
  for (bool firstGoesFirst : {true, false}) {
    destroyed = 0;
    TNode* first = new TNode("first");
    TNode* second = new TNode("second");
    InstallEventHandler(first, kEvDestroying, count);
    InstallEventHandler(second, kEvDestroying, count);
    InstallEventHandler(second, kEvBeforeFree,
                        TComEventHandler::Bind<&TSBaseClass::CloseSelf>(first));
    InstallEventHandler(first, kEvBeforeFree,
                        TComEventHandler::Bind<&TSBaseClass::CloseSelf>(second));
    FreeObject(firstGoesFirst ? first : second);
    EXPECT_EQ(destroyed, 2);
  }

  // Dispatch: handlers see the message first and may swallow it.
  struct TWindow : TSBaseClass {
    int dispatched = 0;
    void StandardDispatch(void* message) override { dispatched += *static_cast<int*>(message); }
  };
  Owned<TWindow> w(new TWindow);
  Owned<TNode> spy(new TNode("spy"));
  int msg = 5;
  w->Dispatch(&msg);
  InstallEventHandler(w.get(), kEvDispatch, spy->Handle());
  w->Dispatch(&msg);
  EXPECT_EQ(w->dispatched, 5);
  EXPECT_EQ(gLog, Log({"spy!"}));

  gLog.clear();
  InstallAppEventHandler(kTest, spy->Log());
  ASSERT_NE(AppEventList(), nullptr);
  SendEvent(GetAppEventList(), kTest, nullptr);
  SetupAppEventHandler(kTest, spy->Log(), false);
  SendEvent(AppEventList(), kTest, nullptr);
  EXPECT_EQ(gLog, Log({"spy"}));
}

// A plain object that carries its handlers on a TSBaseClass.
class TPlainCarrier : public TInterfacedObject, public IEventCarrier {
  KALO_CLASS(TPlainCarrier, TInterfacedObject)
 public:
  TPlainCarrier() : carrier_(new TSBaseClass) {}
  ~TPlainCarrier() override { FreeObject(carrier_); }
  TSBaseClass* GetEventCarrier() override { return carrier_; }

 private:
  TSBaseClass* carrier_;
};

TObject* gPlainFreed = nullptr;

TEST_F(BusTest, CarriersAndPlainObjects) {
  Owned<TNode> spy(new TNode("spy"));
  TPlainCarrier* plain = new TPlainCarrier;
  InstallEventHandler(plain, kTest, spy->Log());
  SendEvent(plain, kTest, nullptr);
  InstallEventHandler(plain, kEvBeforeFree, spy->Second());
  // Announced on its carrier; then the carrier itself dies and is announced.
  FreeObject(plain);
  EXPECT_EQ(gLog, Log({"spy", "spy2", "spy2"}));

  // Objects without a carrier: nothing to install on; the plain-object hook
  // hears of their release.
  Owned<TObject> bare(new TObject);
  InstallEventHandler(bare.get(), kTest, spy->Log());
  EXPECT_EQ(GetEventInfo(bare.get(), kTest), nullptr);
  TPlainObjectFreeHook previous = SetPlainObjectFreeHook([](TObject* obj) { gPlainFreed = obj; });
  TObject* raw = bare.release();
  FreeObject(raw);
  SetPlainObjectFreeHook(previous);
  EXPECT_EQ(gPlainFreed, raw);
}

// The carrier is each object's own whatever was asked before: objects of
// one class give their own carriers, and classes alternate.
TEST_F(BusTest, EachObjectGivesItsOwnCarrier) {
  Owned<TNode> a(new TNode("a")), b(new TNode("b"));
  Owned<TPlainCarrier> p(new TPlainCarrier), q(new TPlainCarrier);
  Owned<TObject> bare(new TObject);
  ASSERT_NE(p->GetEventCarrier(), q->GetEventCarrier());
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(EventCarrier(p.get()), p->GetEventCarrier());
    EXPECT_EQ(EventCarrier(a.get()), a.get());
    EXPECT_EQ(EventCarrier(bare.get()), nullptr);
    EXPECT_EQ(EventCarrier(q.get()), q->GetEventCarrier());
    EXPECT_EQ(EventCarrier(b.get()), b.get());
  }
  EXPECT_EQ(EventCarrier(nullptr), nullptr);
}

TEST_F(BusTest, InterfacedSBaseClassCounting) {
  Owned<TNode> spy(new TNode("spy"));
  auto* counted = new TInterfacedSBaseClass(true);
  InstallEventHandler(counted, kEvBeforeFree, spy->Log());
  EXPECT_EQ(counted->AddRef(), 1);
  EXPECT_EQ(counted->AddRef(), 2);
  EXPECT_EQ(counted->Release(), 1);
  EXPECT_EQ(counted->Release(), 0);  // freed, and announced
  EXPECT_EQ(gLog, Log({"spy"}));

  Owned<TInterfacedSBaseClass> plain(new TInterfacedSBaseClass(false));
  EXPECT_EQ(plain->AddRef(), -1);
  EXPECT_EQ(plain->Release(), -1);
  EXPECT_EQ(plain->Release(), -1);
  void* out = nullptr;
  EXPECT_EQ(plain->QueryInterface(IInterface::IID, &out), S_OK);
  EXPECT_EQ(plain->QueryInterface(IEventCarrier::IID, &out), E_NOINTERFACE);
}

TEST_F(BusTest, OtherThreadsGetTheirOwnBus) {
  std::vector<std::string> seen;
  std::thread worker([&] {
    TNode* obj = new TNode("obj");
    TNode* listener = new TNode("t");
    InstallEventHandler(obj, kTest, listener->Log());
    FreeObject(listener);  // announced on this thread too
    InstallEventHandler(obj, kTest, obj->Log());
    SendEvent(obj, kTest, nullptr);
    seen = gLog;
    FreeObject(obj);
  });
  worker.join();
  EXPECT_EQ(seen, Log({"obj"}));
}

}  // namespace
