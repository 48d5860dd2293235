// The object linker: event chains, the pseudo events, cleaning on free,
// component streams of chained events and the application events.
#include "lib/components/links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/components/class_registry.h"
#include "lib/components/component.h"
#include "lib/components/filer.h"
#include "lib/streams/memory_stream.h"
#include "lib/streams/stream_errors.h"

namespace {

// Exercises the object linker with two small components, one that fires a published event and one
// whose methods are linked to it by name. Handlers append "tag.method:sender" to this shared log,
// and the tests compare the whole log, so the order and the number of calls are both checked. The
// fixture starts the linker and empties the log before a test and stops the linker after it. A
// test with several phases clears the log itself between them.
std::vector<std::string> calls;

class TLinkSource : public tSComponent {
  KALO_CLASS(TLinkSource, tSComponent)
 public:
  using tSComponent::tSComponent;
  tNotifyEvent OnChange() const { return onChange_; }
  void SetOnChange(tNotifyEvent e) { onChange_ = e; }
  void Change() {
    if (onChange_) onChange_(this);
  }

 private:
  tNotifyEvent onChange_;
};

// The linker finds the event by this string, so the tests' "OnChange" arguments depend on it.
KALO_PUBLISHED(TLinkSource) {
  p.Event<tNotifyEvent>("OnChange", "tNotifyEvent", &TLinkSource::OnChange,
                        &TLinkSource::SetOnChange);
}

class TLinkHandler : public tSComponent {
  KALO_CLASS(TLinkHandler, tSComponent)
 public:
  using tSComponent::tSComponent;
  std::string tag = "h";
  void hnd_A(TObject* sender) { calls.push_back(tag + ".A:" + Who(sender)); }
  void hnd_B(TObject* sender) { calls.push_back(tag + ".B:" + Who(sender)); }
  // Data is raised before the event is passed on, so handlers further down the chain work on the
  // raised value. The tag selects the behaviour: "stop" ends the chain, "pass" runs the rest from
  // inside this call, and other tags just count.
  void hnd_App(tAppEvent& e) {
    calls.push_back(tag + ".App");
    e.Data += 1;
    if (tag == "stop") e.Handled = true;
    if (tag == "pass") PassAppEvent(e);
  }

 private:
  // A handler is logged by its tag and other objects by class name, so a sender shows as "a" when
  // handler a itself raised the event and as "TLinkSource" for a source.
  static std::string Who(TObject* o) {
    auto* h = As<TLinkHandler>(o);
    return h != nullptr ? h->tag : o != nullptr ? o->ClassName() : "nil";
  }
};

// Only published methods can be linked by name; hnd_App is bound directly in the application event
// test and needs no entry here.
KALO_PUBLISHED(TLinkHandler) {
  p.Method<tNotifyEvent, &TLinkHandler::hnd_A>("hnd_A");
  p.Method<tNotifyEvent, &TLinkHandler::hnd_B>("hnd_B");
}

const TPropInfo* OnChangeInfo() { return GetPropInfo(TLinkSource::StaticClass(), "OnChange"); }

class Links : public ::testing::Test {
 protected:
  void SetUp() override {
    StartObjectLinker();
    calls.clear();
  }
  // Locals of a test body are destroyed before this runs, so the components are freed while the
  // linker is still active.
  void TearDown() override { StopObjectLinker(); }

  static Owned<TLinkHandler> Handler(const std::string& tag) {
    auto h = MakeOwned<TLinkHandler>();
    h->tag = tag;
    return h;
  }
  // GetNextHandler advances the node it is given, which is what ends the loop. Without a chain the
  // result is 0.
  static int ChainLength(TObject* source, const TPropInfo* prop) {
    int n = 0;
    for (const tLinkNode* node = SearchFirstLinkHandler(source, prop); node != nullptr;
         GetNextHandler(node)) {
      ++n;
    }
    return n;
  }
};

TEST_F(Links, OneHandlerIsSetDirectlyMoreMakeAChainNewestFirst) {
  auto source = MakeOwned<TLinkSource>();
  auto a = Handler("a"), b = Handler("b");
  nCreateObjectLink(source.get(), a.get(), "OnChange", "hnd_A");
  EXPECT_FALSE(NotSimpleProperty(source.get(), OnChangeInfo()));
  EXPECT_EQ(source->OnChange().Object(), a.get());

  // The lower-case name reaches the same event: the repeat under "OnChange" adds nothing, and the
  // length stays 2 (a and b).
  nCreateObjectLink(source.get(), b.get(), "onchange", "hnd_B");
  nCreateObjectLink(source.get(), b.get(), "OnChange", "hnd_B");  // once only
  EXPECT_TRUE(NotSimpleProperty(source.get(), OnChangeInfo()));
  EXPECT_EQ(ChainLength(source.get(), OnChangeInfo()), 2);
  EXPECT_EQ(GetFirstHandler(source->OnChange().ToMethod()),
            SearchFirstLinkHandler(source.get(), OnChangeInfo()));
  source->Change();
  EXPECT_EQ(calls, (std::vector<std::string>{"b.B:TLinkSource", "a.A:TLinkSource"}));

  // A handler set on the property by hand joins the chain when another links.
  auto c = Handler("c");
  auto other = MakeOwned<TLinkSource>();
  other->SetOnChange(tNotifyEvent::Bind<&TLinkHandler::hnd_A>(c.get()));
  // c was set without the linker, so this link must take it over as the older entry instead of
  // overwriting it.
  nCreateObjectLink(other.get(), a.get(), "OnChange", "hnd_B");
  calls.clear();
  other->Change();
  EXPECT_EQ(calls, (std::vector<std::string>{"a.B:TLinkSource", "c.A:TLinkSource"}));
}

TEST_F(Links, DisposeCallsCloseLinkAndClearsAnEmptyProperty) {
  auto source = MakeOwned<TLinkSource>();
  auto a = Handler("a"), b = Handler("b"), watcher = Handler("w");
  // OnCloseLink is not among the properties TLinkSource publishes, yet it is linked by name like
  // one. The watcher is called once per dispose call, not once per removed method: a leaves with
  // two methods but "w.A" is logged once.
  nCreateObjectLink(source.get(), watcher.get(), "OnCloseLink", "hnd_A");
  nCreateObjectLink(source.get(), a.get(), "OnChange", "hnd_A");
  nCreateObjectLink(source.get(), a.get(), "OnChange", "hnd_B");
  nCreateObjectLink(source.get(), b.get(), "OnChange", "hnd_A");
  nDisposeObjectLink(source.get(), a.get(), "OnChange");  // both of a's methods leave
  EXPECT_EQ(calls, (std::vector<std::string>{"w.A:TLinkSource"}));
  calls.clear();
  source->Change();
  EXPECT_EQ(calls, (std::vector<std::string>{"b.A:TLinkSource"}));
  nDisposeObjectLink(source.get(), b.get(), "OnChange");
  EXPECT_FALSE(source->OnChange());
  EXPECT_EQ(SearchFirstLinkHandler(source.get(), OnChangeInfo()), nullptr);

  // A handler set by hand belongs to nobody else: disposing another leaves it.
  source->SetOnChange(tNotifyEvent::Bind<&TLinkHandler::hnd_A>(b.get()));
  nDisposeObjectLink(source.get(), a.get(), "OnChange");
  EXPECT_TRUE(source->OnChange());
}

TEST_F(Links, FreeingAHandlerRemovesItFromEveryEvent) {
  auto single = MakeOwned<TLinkSource>(), chained = MakeOwned<TLinkSource>();
  auto a = Handler("a"), b = Handler("b");
  nCreateObjectLink(single.get(), a.get(), "OnChange", "hnd_A");
  nCreateObjectLink(chained.get(), a.get(), "OnChange", "hnd_A");
  nCreateObjectLink(chained.get(), b.get(), "OnChange", "hnd_B");
  // a watches `chained`: told with that source when a goes.
  nCreateObjectLink(chained.get(), a.get(), "OnRemove", "hnd_B");
  nCreateObjectLink(a.get(), b.get(), "OnDestroy", "hnd_A");
  // Two notices are raised here, in this order: a's own OnDestroy, with a as the sender, then
  // OnRemove of the source a was linked to. The second one calls a method of a itself, so it has
  // to come while a's tag is still intact.
  a.reset();
  EXPECT_EQ(calls, (std::vector<std::string>{"b.A:a", "a.B:TLinkSource"}));
  calls.clear();
  EXPECT_FALSE(single->OnChange());
  // The property became empty with its only handler gone, so this adds nothing to the log.
  single->Change();
  chained->Change();
  EXPECT_EQ(calls, (std::vector<std::string>{"b.B:TLinkSource"}));
}

TEST_F(Links, FreeingASourceCallsItsRemoveHandlersAndDropsItsLinks) {
  auto source = MakeOwned<TLinkSource>();
  auto a = Handler("a"), b = Handler("b");
  nCreateObjectLink(source.get(), a.get(), "OnChange", "hnd_A");
  nCreateObjectLink(source.get(), b.get(), "OnChange", "hnd_A");
  nCreateObjectLink(source.get(), a.get(), "OnRemove", "hnd_B");
  // Kept only as a search key for the checks below; the object behind it no longer exists after
  // the reset.
  TObject* gone = source.get();
  source.reset();
  EXPECT_EQ(calls, (std::vector<std::string>{"a.B:TLinkSource"}));
  EXPECT_EQ(SearchFirstLinkHandler(gone, &OnRemovePI), nullptr);
  EXPECT_EQ(SearchFirstLinkHandler(gone, OnChangeInfo()), nullptr);
}

TEST_F(Links, BadArgumentsRaise) {
  auto source = MakeOwned<TLinkSource>();
  auto a = Handler("a");
  // Each row breaks one argument and leaves the others valid. The message holds just the middle
  // part; the loop adds the common prefix and closing sentence.
  struct Case {
    TObject* source;
    TObject* handler;
    const char* prop;
    const char* method;
    std::string message;
  } cases[] = {
      {nullptr, a.get(), "OnChange", "hnd_A", _SLinkNoSource},
      {source.get(), nullptr, "OnChange", "hnd_A", _SLinkNoHandler},
      {source.get(), a.get(), "OnChange", "hnd_Z",
       std::string(_SLinkNoMethod) + "\rобработчик: \"TLinkHandler.hnd_Z\".\r"},
      {source.get(), a.get(), "OnNothing", "hnd_A",
       std::string(_SLinkNoProperty) + "\rисточник: \"TLinkSource.OnNothing\".\r"},
  };
  for (const Case& c : cases) {
    try {
      nCreateObjectLink(c.source, c.handler, c.prop, c.method);
      ADD_FAILURE() << c.message;
    } catch (const EObjectLinker& e) {
      EXPECT_EQ(e.Message(),
                "ObjectLinker: " + c.message + " Рекомендуется обратиться к разработчикам.");
    }
  }
  // An empty method is refused when linking, whereas disposing with a null source is quietly
  // accepted.
  EXPECT_THROW(CreateObjectLink(source.get(), a.get(), OnChangeInfo(), TMethod{}), EObjectLinker);
  EXPECT_NO_THROW(nDisposeObjectLink(nullptr, a.get(), "OnChange"));
}

TEST_F(Links, ComponentStreamsKeepEveryHandlerOfAChain) {
  components::RegisterClasses({TLinkSource::StaticClass(), TLinkHandler::StaticClass()});
  auto root = MakeOwned<TLinkSource>();
  auto* a = new TLinkHandler(root.get());
  auto* b = new TLinkHandler(root.get());
  a->tag = "a";
  b->tag = "b";
  nCreateObjectLink(root.get(), a, "OnChange", "hnd_A");
  nCreateObjectLink(root.get(), b, "OnChange", "hnd_B");
  auto stream = MakeOwned<tMemoryStream>();
  WriteComponent(*stream, root.get(), coNone);
  // Writing leaves the position behind the data, so reading must start again from 0.
  stream->SetPosition(0);
  Owned<tSComponent> copy(ReadComponent(*stream, nullptr));
  auto* read = As<TLinkSource>(copy.get());
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetComponentCount(), 2);
  // Tags are not published, so they are set again here. Values that differ from the originals
  // prove that the copy's chain points at the copied children and not at a and b.
  As<TLinkHandler>(read->GetComponent(0))->tag = "a2";
  As<TLinkHandler>(read->GetComponent(1))->tag = "b2";
  calls.clear();
  read->Change();
  EXPECT_EQ(calls, (std::vector<std::string>{"b2.B:TLinkSource", "a2.A:TLinkSource"}));
  components::UnRegisterClasses({TLinkSource::StaticClass(), TLinkHandler::StaticClass()});
}

// Multiplying, where hnd_App adds, makes the result depend on the call order.
void ProcHandler(tAppEvent& e) {
  calls.push_back("proc");
  e.Data *= 10;
}

TEST_F(Links, ApplicationEvents) {
  // With no handler registered the result is -1, not the data passed in.
  EXPECT_EQ(SendAppEvent(7001, 5), -1);
  auto first = Handler("first"), stop = Handler("stop"), pass = Handler("pass");
  tAppEventHandler proc;
  Proc2AppEventHandler(&ProcHandler, proc);
  RegisterAppHandler(7001, proc);
  RegisterAppHandler(7001, tAppEventHandler::Bind<&TLinkHandler::hnd_App>(first.get()));
  // Here (5 + 1) x 10 = 60; the opposite order would give 5 x 10 + 1 = 51.
  EXPECT_EQ(SendAppEvent(7001, 5), 60);  // newest first: +1, then x10
  EXPECT_EQ(calls, (std::vector<std::string>{"first.App", "proc"}));

  calls.clear();
  RegisterAppHandler(7001, tAppEventHandler::Bind<&TLinkHandler::hnd_App>(stop.get()));
  EXPECT_EQ(SendAppEvent(7001, 0), 1);  // handled: the others do not run
  EXPECT_EQ(calls, (std::vector<std::string>{"stop.App"}));

  // Passing runs the rest at once, and only once.
  calls.clear();
  stop.reset();  // freeing a handler object unregisters it
  RegisterAppHandler(7001, tAppEventHandler::Bind<&TLinkHandler::hnd_App>(pass.get()));
  // pass makes 1, then PassAppEvent runs first (2) and proc (20) before hnd_App returns. Running
  // those two again afterwards would give (20 + 1) x 10 = 210.
  EXPECT_EQ(SendAppEvent(7001, 0), 20);  // (0 + 1 + 1) x 10
  EXPECT_EQ(calls, (std::vector<std::string>{"pass.App", "first.App", "proc"}));

  // Freshly bound handlers remove the earlier registrations, so they are matched by object and
  // method. stop is absent because freeing it already removed it.
  for (const auto& h : {tAppEventHandler::Bind<&TLinkHandler::hnd_App>(pass.get()),
                        tAppEventHandler::Bind<&TLinkHandler::hnd_App>(first.get()), proc}) {
    UnRegisterAppHandler(7001, h);
  }
  EXPECT_EQ(SendAppEvent(7001, 5), -1);
}

}  // namespace
