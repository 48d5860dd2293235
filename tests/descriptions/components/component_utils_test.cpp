/*
 * Tests run the component loader from end to end: a layout is written as text, made binary by
 * ToBinary, wrapped in a stream and read back through a reader or one of the load functions.
 * Resolved references are compared by pointer with what FindComponent gives. The order of
 * announcements and Loaded calls is read from gLog, which the event handler and TTestLayout both
 * append to. gNested has to be set before a load whose text assigns Nested or NestedContent,
 * because those setters read it in the middle of that load.
 */
#include "descriptions/components/component_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "descriptions/components/factory.h"
#include "platform/classes/component_text.h"
#include "platform/classes/memory_stream.h"

namespace {

// Entries stand in call order, so an index tells what came first. A second load in the same test
// appends to those of the first unless the test clears the log.
std::vector<std::string> gLog;
std::string gNested;  // the text of a layout that a property loads while read

// Writing moves the position to the end, so it is set back to 0 for the reader. Empty bytes skip
// the write and give an empty stream. The caller owns the result; readers get the raw pointer.
Owned<TMemoryStream> StreamOf(const std::string& bytes) {
  auto s = MakeOwned<TMemoryStream>();
  if (!bytes.empty()) s->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  s->SetPosition(0);
  return s;
}

// The buffer is sized from the finished output, and the output is rewound before it is copied out,
// since the conversion leaves the position behind the last byte.
std::string ToBinary(const std::string& text) {
  auto in = StreamOf(text);
  TMemoryStream out;
  ObjectTextToBinary(*in, out);
  std::string bytes(static_cast<size_t>(out.Size()), '\0');
  out.SetPosition(0);
  out.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

// A layout component with a reference, whose Loaded is logged; its Nested
// property loads another layout in the reading context of its own.
class TTestLayout : public factory::tSComponent {
  KALO_CLASS(TTestLayout, factory::tSComponent)
 public:
  using factory::tSComponent::tSComponent;
  TComponent* Ref() const { return ref_; }
  void SetRef(TComponent* value) { ref_ = value; }
  std::string Nested() const { return std::string(); }
  // Runs while an outer reader is still assigning properties, so a second reader starts inside the
  // first one's load.
  void SetNested(std::string name) {
    auto stream = StreamOf(ToBinary(gNested));
    Owned<TComponentReader> reader = CreateComponentReader(stream.get());
    // With Isolated off the inner read takes part in the load around it: its announcement waits
    // until the outer root has been announced.
    reader->Isolated = false;
    // The root is read without an owner and the result is dropped, so a test that uses Nested has
    // to find the root by name and free it.
    reader->ReadComponent(nullptr, name);
  }
  std::string NestedContent() const { return std::string(); }
  void SetNestedContent(std::string name) {
    auto stream = StreamOf(ToBinary(gNested));
    Owned<TComponentReader> reader = CreateComponentReader(stream.get());
    reader->Isolated = false;
    // The children go straight into this component, which is itself still being read. Names in the
    // content may therefore refer to siblings that the outer text brings later.
    reader->ReadContent(this, name);
  }
  void Loaded() override {
    factory::tSComponent::Loaded();
    // The name is taken at the moment of the call, so the entry shows that the component was
    // already named when Loaded ran.
    gLog.push_back("loaded " + Name());
  }

 private:
  // Borrowed: the class does not free the component it refers to.
  TComponent* ref_ = nullptr;
};

// Root is used without a check, so an announcement must carry one, already named. For a layout
// "L1" with the root "Layout" the entry is "prepare L1 Layout". Handled is left as it came.
void LogAnnouncement(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_PrepareComponent*>(event.Data);
  gLog.push_back("prepare " + data->LayoutName + " " + data->Root->Name());
}

class ComponentLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loader is started, the classes registered and the handler installed before the test
    // body, because a stream names its classes as text and they are looked up during the read.
    StartComponentLoader();
    RegisterClasses({TTestLayout::StaticClass(), TComponent::StaticClass()});
    InstallAppEventHandler(kEvPrepareComponent, ProcToEventHandler(&LogAnnouncement));
    // The log is a global and would otherwise still hold the entries of the previous test.
    gLog.clear();
  }
  void TearDown() override {
    // The application list outlives the test, so the handler is taken out with the same function
    // it was put in with.
    RemoveAppEventHandler(kEvPrepareComponent, ProcToEventHandler(&LogAnnouncement));
    StopComponentLoader();
  }
};

}  // namespace

// These are the names a layout text uses: the line "Nested = 'inner'" ends in SetNested("inner"),
// in the middle of the read.
KALO_PUBLISHED(TTestLayout) {
  p.Property("Ref", &TTestLayout::Ref, &TTestLayout::SetRef);
  p.Property("Nested", &TTestLayout::Nested, &TTestLayout::SetNested);
  p.Property("NestedContent", &TTestLayout::NestedContent, &TTestLayout::SetNestedContent);
}

namespace {

// A form Main with a grid, a panel with an edit, registered with and
// without keys.
struct Forms {
  // Main and Other both hold a Grid1, so the pointer a lookup returns tells which form answered.
  // The children belong to the form passed to their constructor.
  Forms() {
    main.SetName("Main");
    (new TComponent(&main))->SetName("Grid1");
    panel.SetName("Panel");
    (new TComponent(&panel))->SetName("Edit1");
    other.SetName("Other");
    (new TComponent(&other))->SetName("Grid1");
  }
  TTestLayout main;
  TTestLayout panel;
  TTestLayout other;
};

TEST_F(ComponentLoader, NameSpaceLookups) {
  // Declared ahead of the name spaces, so the forms are destroyed after them.
  Forms f;
  // Name spaces hold handlers on their components: freed, never dropped.
  Owned<TNameSpace> owned = MakeOwned<TNameSpace>();
  TNameSpace& space = *owned;
  // Added without a key, the panel is found under its own name; the next entry gets the key
  // "Main".
  space.Add(&f.panel);
  space.Add(&f.main, "Main");
  struct Case {
    const char* name;
    TComponent* found;
  } cases[] = {
      {"Main.Grid1", f.main.FindComponent("Grid1")},
      {"MAIN.grid1", f.main.FindComponent("Grid1")},  // Latin letters without case
      {"Main", &f.main},
      {"Panel.Edit1", f.panel.FindComponent("Edit1")},
      {"Edit1", f.panel.FindComponent("Edit1")},  // the whole path inside an entry
      {"Grid1", f.main.FindComponent("Grid1")},
      {"Nobody", nullptr},
      {"Main.Nobody", nullptr},
  };
  // A path is matched by its first part and followed inside that entry, or tried whole within the
  // entries: "Grid1" names no entry, yet is found inside Main. "Main.Nobody" finds its entry but
  // no such child, and gives null.
  for (const Case& c : cases) EXPECT_EQ(space.FindInstance(c.name), c.found) << c.name;

  // A later entry of the same key wins; an External key is no key.
  space.Add(&f.other, "Main");
  EXPECT_EQ(space.FindInstance("Main.Grid1"), f.other.FindComponent("Grid1"));
  Owned<TNameSpace> external = MakeOwned<TNameSpace>();
  // The form stays reachable by its own name, so "Other.Grid1" works, while the word given as a
  // key, in whatever case, opens nothing.
  external->Add(&f.other, "external");
  EXPECT_EQ(external->FindInstance("Other.Grid1"), f.other.FindComponent("Grid1"));
  EXPECT_EQ(external->FindInstance("External.Grid1"), nullptr);

  // A freed component leaves every name space it was in.
  auto* gone = new TTestLayout;
  gone->SetName("Gone");
  space.Add(gone, "Gone");
  EXPECT_EQ(space.FindInstance("Gone"), gone);
  FreeObject(gone);
  EXPECT_EQ(space.FindInstance("Gone"), nullptr);
  // The later entry had hidden the earlier one without replacing it: once Other is gone, the key
  // "Main" leads to the first form again.
  space.Delete(&f.other);
  EXPECT_EQ(space.FindInstance("Main.Grid1"), f.main.FindComponent("Grid1"));
}

TEST_F(ComponentLoader, ExternalReferences) {
  Forms f;
  // Through the reader's name space, keyed.
  const std::string text =
      "object Layout: TTestLayout\r\n"
      "  Ref = EXTERNAL.Main.Grid1\r\n"
      "end\r\n";
  auto stream = StreamOf(ToBinary(text));
  Owned<TComponentReader> reader = CreateComponentReader(stream.get());
  // The key has to be there before the read starts, as the reference is resolved during it.
  reader->NameSpace()->Add(&f.main, "Main");
  // Without an owner the root belongs to the caller. The second argument comes back as the layout
  // name in the announcement.
  Owned<TComponent> read(reader->ReadComponent(nullptr, "L1"));
  EXPECT_EQ(As<TTestLayout>(read.get())->Ref(), f.main.FindComponent("Grid1"));
  // The opener's root is announced before the deferred Loaded calls.
  EXPECT_EQ(gLog, (std::vector<std::string>{"prepare L1 Layout", "loaded Layout"}));

  // Through the global name space, and as an extra component of the load.
  GlobalNameSpace()->Add(&f.panel);
  stream =
      StreamOf(ToBinary("object Layout: TTestLayout\r\n  Ref = EXTERNAL.Panel.Edit1\r\nend\r\n"));
  Owned<TComponent> global(LoadComponentFromStream(nullptr, stream.get(), "L2"));
  EXPECT_EQ(As<TTestLayout>(global.get())->Ref(), f.panel.FindComponent("Edit1"));
  // Taken out again, since the global name space is shared by later loads and the panel lives no
  // longer than this test.
  GlobalNameSpace()->Delete(&f.panel);
  stream = StreamOf(ToBinary("object Layout: TTestLayout\r\n  Ref = EXTERNAL.Other\r\nend\r\n"));
  // Other is in no name space; the list in the last argument makes it known to this load.
  Owned<TComponent> extra(LoadComponentFromStream(nullptr, stream.get(), "L3", {&f.other}));
  EXPECT_EQ(As<TTestLayout>(extra.get())->Ref(), &f.other);
}

TEST_F(ComponentLoader, ExternalRootNamesTheReadRoot) {
  // A child refers through "External" (any case) to a sibling in the root.
  const std::string text =
      "object Layout: TTestLayout\r\n"
      "  object Child: TTestLayout\r\n"
      "    Ref = eXternal.Grid1\r\n"
      "  end\r\n"
      "  object Grid1: TComponent\r\n"
      "  end\r\n"
      "end\r\n";
  auto stream = StreamOf(ToBinary(text));
  // Child is read before Grid1 exists, so its reference has to wait until the sibling has been
  // created.
  Owned<TComponent> read(LoadComponentFromStream(nullptr, stream.get(), "L"));
  auto* child = As<TTestLayout>(read->FindComponent("Child"));
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->Ref(), read->FindComponent("Grid1"));
  // No reference may be left waiting once the load has returned.
  EXPECT_EQ(GlobalFixupCount(), 0);
}

TEST_F(ComponentLoader, NestedLoadIsAnnouncedAfterTheOuter) {
  // Has to be set first: SetNested reads it during the load below.
  gNested = "object Inner: TTestLayout\r\nend\r\n";
  const std::string text =
      "object Outer: TTestLayout\r\n"
      "  Nested = 'inner'\r\n"
      "end\r\n";
  auto stream = StreamOf(ToBinary(text));
  Owned<TComponent> read(LoadComponentFromStream(nullptr, stream.get(), "outer"));
  // The expected order is the outer announcement, both Loaded calls, then the inner announcement.
  // The inner root's Loaded thus waits for the outer load as well. ASSERT stops the test before a
  // short log is indexed.
  ASSERT_EQ(gLog.size(), 4u);
  EXPECT_EQ(gLog[0], "prepare outer Outer");
  EXPECT_EQ(gLog[3], "prepare inner Inner");
  // The order of the two Loaded calls is left open, so they are sorted before the comparison.
  std::vector<std::string> loaded{gLog[1], gLog[2]};
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded, (std::vector<std::string>{"loaded Inner", "loaded Outer"}));
  // The inner root belongs to nobody in this test.
  FreeObject(FindGlobalComponent("Inner"));
}

TEST_F(ComponentLoader, FailedReadRestoresTheContext) {
  const std::string good = ToBinary("object Layout: TTestLayout\r\nend\r\n");
  // The cuts fall near the start, in the middle and one byte before the end. The casts give the
  // list a single element type.
  for (size_t cut : {size_t(3), good.size() / 2, good.size() - 1}) {
    auto stream = StreamOf(good.substr(0, cut));
    EXPECT_THROW(LoadComponentFromStream(nullptr, stream.get(), "L"), Exception) << cut;
  }
  std::string damaged = good;
  // Here the length stays right and one byte is wrong, so the error cannot come from the stream
  // ending early.
  damaged[5] = '\x7f';
  auto stream = StreamOf(damaged);
  EXPECT_THROW(LoadComponentFromStream(nullptr, stream.get(), "L"), Exception);
  // A later load still works and is announced at once.
  stream = StreamOf(good);
  // Clears what the failed reads may have logged. If one of them had left its context open, this
  // load would count as nested and its announcement would come after Loaded.
  gLog.clear();
  Owned<TComponent> read(LoadComponentFromStream(nullptr, stream.get(), "L"));
  EXPECT_EQ(gLog, (std::vector<std::string>{"prepare L Layout", "loaded Layout"}));
}

TEST_F(ComponentLoader, ResourcesNamedByGuid) {
  const std::string guid = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
  // The GUID text is the resource name itself, and it later stands as the layout name in the log.
  RegisterModuleResource(kMainModule, RT_RCDATA, guid,
                         ToBinary("object Layout: TTestLayout\r\nend\r\n"));
  Owned<TComponent> fromModule(LoadComponentFromResource(nullptr, kMainModule, guid));
  EXPECT_EQ(fromModule->Name(), "Layout");
  EXPECT_EQ(gLog.front(), "prepare " + guid + " Layout");
  Owned<TComponent> byId(LoadComponent(nullptr, guid));
  EXPECT_EQ(byId->ClassName(), "TTestLayout");
  // Removed before the next check, which needs the same name to be missing.
  RemoveModuleResource(kMainModule, RT_RCDATA, guid);

  EXPECT_THROW(LoadComponentFromResource(nullptr, kMainModule, guid), EResNotFound);
  try {
    LoadComponent(nullptr, "LAYOUT1");
    // FAIL() records the failure and returns from the test; it throws nothing, so the catch below
    // cannot swallow it. The same pattern is used wherever a message is compared.
    FAIL();
  } catch (const EGetComponentStream& e) {
    EXPECT_STREQ(e.what(),
                 "Не удалось построить поток для чтения компонента.\rИдентификатор: \"LAYOUT1\".");
  }
}

TEST_F(ComponentLoader, ClonesKeepOutsideReferences) {
  Forms f;
  // The tree has one reference leading out of it, one staying inside and one component marked as
  // loaded content, so a single clone covers the three cases.
  TComponent owner;
  auto* source = new TTestLayout(&owner);
  source->SetName("Source");
  source->SetRef(f.main.FindComponent("Grid1"));  // outside the tree
  auto* child = new TTestLayout(source);
  child->SetName("Child");
  auto* inside = new TComponent(source);
  inside->SetName("Inside");
  child->SetRef(inside);  // inside the tree
  auto* loaded = new TComponent(source);
  loaded->SetName("Loaded");
  loaded->SetContentLoaded(true);

  TComponent target;
  auto* copy = As<TTestLayout>(CloneComponent(source, &target, nullptr));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, source);
  EXPECT_EQ(copy->Owner(), &target);
  // The target lies outside the cloned tree, so the copy points to the very same component.
  EXPECT_EQ(copy->Ref(), f.main.FindComponent("Grid1"));
  auto* copiedChild = As<TTestLayout>(copy->FindComponent("Child"));
  ASSERT_NE(copiedChild, nullptr);
  // A reference within the tree is moved over: it leads to the copy's own Inside, not to the
  // source's.
  EXPECT_EQ(copiedChild->Ref(), copy->FindComponent("Inside"));
  EXPECT_NE(copy->FindComponent("Loaded"), nullptr);  // loaded content is carried
  EXPECT_THROW(CloneComponent(nullptr, nullptr, nullptr), ESContractViolated);
}

TEST_F(ComponentLoader, ForgedReferenceNamesAreNotAddresses) {
  // A stream naming "PTR$<n>" outside a copy resolves to nothing.
  TComponent elsewhere;
  TTestLayout layout;
  layout.SetName("Layout");
  // The reference has to be set, or the writer would have no name to ask for.
  layout.SetRef(&elsewhere);
  TMemoryStream stream;
  {
    // Answers each request with the same name and marks it handled, so that name goes into the
    // stream. The lambda captures nothing, which lets the unary plus below turn it into a plain
    // function pointer.
    auto forge = [](void*, TComEvent& event) {
      static_cast<TEvent_Component_GetPersistentName*>(event.Data)->Name = "PTR$0";
      event.Handled = true;
    };
    // The block ends the writer before the stream is rewound and read.
    Owned<TWriter> writer = MakeOwned<TWriter>(&stream, 4096);
    InstallEventHandler(writer.get(), kEvWriterGetPersistentName, ProcToEventHandler(+forge));
    writer->WriteRootComponent(&layout);
  }
  stream.SetPosition(0);
  Owned<TComponent> read(LoadComponentFromStream(nullptr, &stream, "L"));
  // The load itself succeeds; a name that cannot be resolved leaves the reference null.
  EXPECT_EQ(As<TTestLayout>(read.get())->Ref(), nullptr);
}

TEST_F(ComponentLoader, LookupByName) {
  Forms f;
  EXPECT_EQ(TryFindComponentByName(&f.main, "grid1", false), f.main.FindComponent("Grid1"));
  TComponent top;
  auto* nested = new TTestLayout(&top);
  nested->SetName("Nested");
  (new TComponent(nested))->SetName("Deep");
  // Deep is a child of Nested, not of top, so it takes the last argument, the search through
  // nested levels, to reach it.
  EXPECT_EQ(TryFindComponentByName(&top, "Deep", false), nullptr);
  EXPECT_NE(TryFindComponentByName(&top, "Deep", true), nullptr);
  // Without a component to start from, the Try form returns null and the Find form throws. Its
  // message names the searched component when there is one.
  EXPECT_EQ(TryFindComponentByName(nullptr, "Deep", true), nullptr);
  try {
    FindComponentByName(nullptr, "Deep", true);
    FAIL();
  } catch (const EFindComponentByName_NotFound& e) {
    EXPECT_STREQ(e.what(), "Компонент с именем \"Deep\" не найден.");
  }
  try {
    FindComponentByName(&f.main, "Deep", true);
    FAIL();
  } catch (const EFindComponentByName_NotFound& e) {
    EXPECT_STREQ(e.what(),
                 "Компонент с именем \"Deep\" не найден. Поиск производился в компоненте с "
                 "именем \"Main\".");
  }
  try {
    // Indexes count from 0: the null is the second element, so the message says 1.
    ValidateComponentRefs({&f.main, nullptr, &f.panel});
    FAIL();
  } catch (const EInvalidComponentReference& e) {
    EXPECT_STREQ(e.what(), "Ссылка на компонент не установлена. Индекс в списке: 1.");
  }
  try {
    ValidateComponentRef(nullptr, "Grid");
    FAIL();
  } catch (const EInvalidComponentReference& e) {
    EXPECT_STREQ(e.what(), "Ссылка на компонент не установлена. Id: Grid.");
  }
  EXPECT_THROW(GetComponentClassByName("TNoSuchClass"), EUnregisteredClass);
  EXPECT_EQ(GetComponentClassByName("TTestLayout"), TTestLayout::StaticClass());
}

TEST_F(ComponentLoader, ContentIntoAnExistingOwner) {
  const std::string text =
      "object Stored: TTestLayout\r\n"
      "  Ref = Stored\r\n"
      "  object Child: TTestLayout\r\n"
      "    Ref = Grid1\r\n"
      "  end\r\n"
      "  object Grid1: TComponent\r\n"
      "  end\r\n"
      "end\r\n";
  const std::string bytes = ToBinary(text);
  auto stream = StreamOf(bytes);
  EXPECT_EQ(GetPersistentClass(stream.get()), TTestLayout::StaticClass());
  EXPECT_EQ(GetPersistentClass(nullptr), nullptr);

  TTestLayout owner;
  owner.SetName("Owner");
  // A new stream is made, so the read does not depend on where GetPersistentClass left the
  // position.
  stream = StreamOf(bytes);
  Owned<TComponentReader> reader = CreateComponentReader(stream.get());
  // The owner takes the place of the stored root: Child and Grid1 become its components and it
  // keeps its own name, which the announcement then shows.
  reader->ReadContent(&owner, "content");
  EXPECT_EQ(owner.Ref(), nullptr);  // the stored root's properties are skipped
  auto* child = As<TTestLayout>(owner.FindComponent("Child"));
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->Ref(), owner.FindComponent("Grid1"));
  EXPECT_EQ(gLog.back(), "prepare content Owner");

  stream = StreamOf(bytes);
  reader = CreateComponentReader(stream.get());
  try {
    reader->ReadContent(nullptr, "content");
    FAIL();
  } catch (const EComponentReader_InavlidContentsContainer& e) {
    EXPECT_STREQ(e.what(), "Не задан владелец загружаемых компонентов.");
  }
  // A damaged content leaves the owner as it was and the context closed.
  TTestLayout other;
  // With just the last 8 bytes missing, the read gets far into the content before it fails. The
  // count of 0 below shows that no child stays in the owner.
  stream = StreamOf(bytes.substr(0, bytes.size() - 8));
  reader = CreateComponentReader(stream.get());
  EXPECT_THROW(reader->ReadContent(&other, "content"), Exception);
  EXPECT_EQ(other.ComponentCount(), 0);
  stream = StreamOf(bytes);
  gLog.clear();
  Owned<TComponent> later(LoadComponentFromStream(nullptr, stream.get(), "L"));
  // An announcement in first place shows that the load was treated as an outermost one.
  EXPECT_EQ(gLog.front(), "prepare L Stored");
}

TEST_F(ComponentLoader, NestedContentIsFixedUpByTheOuterReader) {
  // The content names Grid1 but does not contain it; the outer text supplies it.
  gNested =
      "object Stored: TTestLayout\r\n"
      "  object Inner: TTestLayout\r\n"
      "    Ref = Grid1\r\n"
      "  end\r\n"
      "end\r\n";
  const std::string text =
      "object Outer: TTestLayout\r\n"
      "  NestedContent = 'frame'\r\n"
      "  object Grid1: TComponent\r\n"
      "  end\r\n"
      "end\r\n";
  auto stream = StreamOf(ToBinary(text));
  Owned<TComponent> read(LoadComponentFromStream(nullptr, stream.get(), "outer"));
  // Inner is found directly in Outer, since the content was read into it and the stored root was
  // not created.
  auto* inner = As<TTestLayout>(read->FindComponent("Inner"));
  ASSERT_NE(inner, nullptr);
  // Grid1 comes after the content in the stream: the outer reader resolves it.
  EXPECT_EQ(inner->Ref(), read->FindComponent("Grid1"));
  EXPECT_EQ(gLog.front(), "prepare outer Outer");
  // The content has no root of its own here, so its announcement carries the component that
  // received it.
  EXPECT_EQ(gLog.back(), "prepare frame Outer");
}

// Plain functions on strings, so the loader fixture is not needed.
TEST(ComponentNames, UniqueNamesAndPrefixes) {
  std::string name = GetUniqueComponentName();
  // 36 characters are the 4 of "uid_" and 32 more.
  EXPECT_EQ(name.size(), 36u);
  EXPECT_EQ(name.substr(0, 4), "uid_");
  EXPECT_NE(name, GetUniqueComponentName());
  std::string rest;
  EXPECT_TRUE(HasPrefix("external.Main", "EXTERNAL.", rest));
  EXPECT_EQ(rest, "Main");
  // "EXT" is shorter than the 9-character prefix. A mismatch also empties rest, so "Main" from the
  // call before does not linger.
  EXPECT_FALSE(HasPrefix("EXT", "EXTERNAL.", rest));
  EXPECT_EQ(rest, "");
  EXPECT_EQ(GetSuffix("PTR$12", "ptr$"), "12");
}

}  // namespace
