// Content, component and control loaders over stored frames answered by a
// small in-memory store: where loaded components live, activation stored
// before the identifier, reload and unload on a new identifier, the owner
// rules, circular loads, and failed reads that leave nothing behind.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/memory_dataset.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "uiframework/forms/layouts/control_loader.h"

namespace {

// Keys of Store::bytes. The frames behind them differ in what they provoke: kSelf loads itself,
// kFirst and kSecond load each other, kBroken names an unregistered class and kTruncated ends too
// early.
constexpr char kPanel[] = "{5B0E2C11-0000-4000-8000-00000000A001}";
constexpr char kOther[] = "{5B0E2C11-0000-4000-8000-00000000A002}";
constexpr char kSelf[] = "{5B0E2C11-0000-4000-8000-00000000A003}";
constexpr char kFirst[] = "{5B0E2C11-0000-4000-8000-00000000A004}";
constexpr char kSecond[] = "{5B0E2C11-0000-4000-8000-00000000A005}";
constexpr char kBroken[] = "{5B0E2C11-0000-4000-8000-00000000A006}";
constexpr char kTruncated[] = "{5B0E2C11-0000-4000-8000-00000000A007}";
constexpr char kSource[] = "{5B0E2C11-0000-4000-8000-00000000A008}";

// Text of a loader nested in a stored frame. It is stored active, so reading the outer frame sets
// off the next load, which is what makes the circular cases run without further calls.
std::string Loader(const std::string& name, const std::string& id) {
  return "  object " + name + ": TControlLoader\r\n    Id = '" + id +
         "'\r\n    Active = True\r\n  end\r\n";
}

// Stored frames by identifier; counts what was asked.
struct Store {
  std::map<std::string, std::string> bytes;
  // Raised only for identifiers that were found, so it counts the streams really handed out.
  std::map<std::string, int> asked;
  Store() {
    bytes[kPanel] = FormText(
        "object Frame_Panel: TFrame\r\n"
        "  object Edit_Inner: TEdit\r\n    Left = 4\r\n    Width = 80\r\n  end\r\n"
        "  object Label_Inner: TLabel\r\n    Caption = 'Кем выдан'\r\n  end\r\nend\r\n");
    bytes[kOther] =
        FormText("object Frame_Other: TFrame\r\n  object Edit_Other: TEdit\r\n  end\r\nend\r\n");
    bytes[kSelf] = FormText("object Frame_Self: TFrame\r\n" + Loader("Loop", kSelf) + "end\r\n");
    bytes[kFirst] = FormText("object Frame_A: TFrame\r\n" + Loader("ToB", kSecond) + "end\r\n");
    bytes[kSecond] = FormText("object Frame_B: TFrame\r\n" + Loader("ToA", kFirst) + "end\r\n");
    // Edit_Before is complete before the unknown class is met, so the failing read already has a
    // component that must be removed again.
    bytes[kBroken] = FormText(
        "object Frame_Broken: TFrame\r\n  object Edit_Before: TEdit\r\n  end\r\n"
        "  object Nothing: TNoSuchControl\r\n  end\r\nend\r\n");
    // Copied from the finished kPanel bytes, so this has to come after that entry is filled. The
    // last 12 bytes are missing, which ends the stream before the frame is closed.
    bytes[kTruncated] = bytes[kPanel].substr(0, bytes[kPanel].size() - 12);
    // The data set is named as a component outside the stream. The test that loads this source
    // creates a DataSet_Main on the form first, so that the reference can be resolved.
    bytes[kSource] = FormText(
        "object Source_Stored: TDataSource\r\n  DataSet = EXTERNAL.DataSet_Main\r\nend\r\n");
  }
  // Turns form text into the binary form that loaders read. The bytes are copied into the string
  // because the stream is freed on return.
  static std::string FormText(const std::string& text) {
    Owned<TMemoryStream> binary = FormStream(text);
    return std::string(static_cast<const char*>(binary->Memory()),
                       static_cast<size_t>(binary->Size()));
  }
  // Plays the part of the stored frames' source. For an unknown identifier it returns with the
  // event unhandled and no result, which is how "{NO-SUCH-FRAME}" leads to the stream error.
  void Answer(TComEvent& event) {
    auto* data = static_cast<TEvent_GetComponentStream*>(event.Data);
    auto it = bytes.find(data->LayoutId);
    if (it == bytes.end()) return;
    ++asked[data->LayoutId];
    auto stream = MakeOwned<TMemoryStream>();
    stream->WriteBuffer(it->second.data(), static_cast<int32_t>(it->second.size()));
    stream->SetPosition(0);
    // Ownership leaves MakeOwned only here, after the writes, so an exception while filling the
    // stream still frees it.
    data->Result = stream.release();
    event.Handled = true;
  }
};

class Loaders : public WidgetsTest {
 protected:
  // The handler is in place before any loader exists, since setting a loader active asks for its
  // stream at once.
  void SetUp() override {
    RegisterClasses({TContentLoader::StaticClass(), TComponentLoader::StaticClass()});
    StartComponentLoader();
    InstallAppEventHandler(kEvGetComponentStream, answer_);
    form_ = new TForm;
    form_->SetName("Card");
  }
  void TearDown() override {
    // The form goes first: its loaders free what they loaded while the component loader and the
    // answering handler are still installed.
    FreeObject(form_);
    RemoveAppEventHandler(kEvGetComponentStream, answer_);
    StopComponentLoader();
  }
  // Returns an inactive loader owned by and shown on form_. A test may free it early; otherwise it
  // goes with the form in TearDown.
  TControlLoader* NewLoader(const std::string& id) {
    auto* loader = new TControlLoader(form_);
    loader->SetParent(form_);
    loader->set_Id(id);
    return loader;
  }

  Store store_;
  // One handler value is used for both installing and removing, so the two calls name the same
  // method and the same store.
  TComEventHandler answer_ = TComEventHandler::Bind<&Store::Answer>(&store_);
  TForm* form_ = nullptr;
};

TEST_F(Loaders, AStoredControlLoaderFillsItselfWhateverTheOrderOfItsProperties) {
  // Active stands before Id: activation waits until the loader is read.
  Owned<TCustomForm> card(
      LoadForm(*FormStream("object Card: TForm\r\n  object ControlLoader_Panel: TControlLoader\r\n"
                           "    Active = True\r\n    Id = '" +
                           std::string(kPanel) + "'\r\n  end\r\nend\r\n")));
  auto* loader = Find<TControlLoader>(card.get(), "ControlLoader_Panel");
  ASSERT_NE(loader, nullptr);
  EXPECT_TRUE(loader->get_Active());
  // Without LoadInside the controls are the form's, shown inside the loader.
  auto* edit = Find<TEdit>(card.get(), "Edit_Inner");
  ASSERT_NE(edit, nullptr);
  // Owner and parent differ here: the form owns the edit and finds it by name, while the loader is
  // the control it is shown in.
  EXPECT_EQ(edit->Parent(), loader);
  EXPECT_TRUE(edit->ContentLoaded());
  EXPECT_EQ(Find<TLabel>(card.get(), "Label_Inner")->Parent(), loader);
  // The form stores the loader, never what it loaded nor its inner loader,
  // and reads back loaded again.
  std::string text = FormText(card.get());
  EXPECT_EQ(text.find("Edit_Inner"), std::string::npos) << text;
  EXPECT_EQ(text.find("TContentLoader"), std::string::npos) << text;
  // The first card is still alive, so both forms hold an Edit_Inner of their own at the same time.
  Owned<TCustomForm> again(LoadForm(*FormStream(text)));
  EXPECT_NE(Find<TEdit>(again.get(), "Edit_Inner"), nullptr);
  // One stream for each LoadForm. Writing the form as text in between asks for nothing.
  EXPECT_EQ(store_.asked[kPanel], 2);
}

TEST_F(Loaders, LoadInsideKeepsTheComponentsInTheLoader) {
  TControlLoader* loader = NewLoader(kPanel);
  loader->set_LoadInside(true);
  loader->set_Active(true);
  // The form does not find the name because the inner content loader is the owner; only the parent
  // is the same as without LoadInside.
  EXPECT_EQ(form_->FindComponent("Edit_Inner"), nullptr);
  TComponent* edit = loader->ContentLoader()->FindComponent("Edit_Inner");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(As<TEdit>(edit)->Parent(), loader);
  // Changing LoadInside unloads.
  loader->set_LoadInside(false);
  EXPECT_FALSE(loader->get_Active());
  EXPECT_EQ(loader->ContentLoader()->FindComponent("Edit_Inner"), nullptr);
}

TEST_F(Loaders, TheSameIdKeepsTheLoadANewOneUnloads) {
  TControlLoader* loader = NewLoader(kPanel);
  loader->set_Active(true);
  TComponent* edit = form_->FindComponent("Edit_Inner");
  loader->set_Id(kPanel);
  loader->set_Active(true);
  // The pointer is compared, not just the name: an unload followed by a fresh load would give
  // another object and raise the count to 2.
  EXPECT_EQ(form_->FindComponent("Edit_Inner"), edit);
  EXPECT_EQ(store_.asked[kPanel], 1);
  // A new identifier unloads but does not load by itself, so Edit_Other is missing until Active is
  // set again.
  loader->set_Id(kOther);
  EXPECT_FALSE(loader->get_Active());
  EXPECT_EQ(form_->FindComponent("Edit_Inner"), nullptr);
  EXPECT_EQ(form_->FindComponent("Edit_Other"), nullptr);
  loader->set_Active(true);
  EXPECT_NE(form_->FindComponent("Edit_Other"), nullptr);
  // Components freed by others: the loader turns inactive with the last.
  FreeObject(form_->FindComponent("Edit_Other"));
  EXPECT_FALSE(loader->get_Active());
  // Freeing the loader frees what it loaded.
  loader->set_Id(kPanel);
  loader->set_Active(true);
  // The loaded components belong to the form, so they would outlive the loader if it did not free
  // them itself.
  FreeObject(loader);
  EXPECT_EQ(form_->FindComponent("Edit_Inner"), nullptr);
  EXPECT_EQ(form_->FindComponent("Label_Inner"), nullptr);
}

TEST_F(Loaders, TheOwnerOfLoadedComponents) {
  // Alone, without LoadInside: nobody to own them.
  auto alone = MakeOwned<TContentLoader>();
  alone->set_Id(kOther);
  // Caught by hand because the text of the message is checked as well as the class.
  try {
    alone->set_Active(true);
    FAIL() << "no owner";
  } catch (const EContentLoader_InvalidOwner& e) {
    EXPECT_EQ(e.Message(), "Не задан владелец загружаемых компонентов.");
  }
  EXPECT_FALSE(alone->get_Active());
  // A content loader without LoadInside inside another one climbs to the
  // form.
  auto* outer = new TContentLoader(form_);
  // Its direct owner is another content loader, not a form, so the search for an owner has to go
  // one step further up.
  auto* inner = new TContentLoader(outer);
  inner->set_Id(kOther);
  inner->set_Active(true);
  EXPECT_NE(form_->FindComponent("Edit_Other"), nullptr);
  inner->set_Active(false);
  EXPECT_EQ(form_->FindComponent("Edit_Other"), nullptr);
  // A handler of the owner event chooses another owner.
  auto* chosen = new TComponent(form_);
  // The event's data is a pointer to the owner pointer. Writing through it and marking the event
  // handled replaces the owner the loader would have found.
  struct Answer {
    TComponent* owner;
    void Handle(TComEvent& event) {
      *static_cast<TComponent**>(event.Data) = owner;
      event.Handled = true;
    }
  } answer{chosen};
  InstallEventHandler(inner, kEvGetComponentsOwner,
                      TComEventHandler::Bind<&Answer::Handle>(&answer));
  inner->set_Active(true);
  EXPECT_NE(chosen->FindComponent("Edit_Other"), nullptr);
  // The handler lives on this stack frame, while inner stays with the form until TearDown, so it
  // has to be taken off before the test returns.
  RemoveEventHandler(inner, kEvGetComponentsOwner,
                     TComEventHandler::Bind<&Answer::Handle>(&answer));
}

// "цикличеcки" with the Latin c, in the program's code page.
const std::string kCircular =
    "\xCA\xEE\xED\xF2\xE5\xE9\xED\xE5\xF0 \xF6\xE8\xEA\xEB\xE8\xF7\xE5"
    "c\xEA\xE8 \xE7\xE0\xE2\xE8\xF1\xE8\xF2 \xEE\xF2 \xF1\xE5\xE1\xFF.\r\xCF\xF3\xF2\xFC: ";

TEST_F(Loaders, CircularLoadsAreRefusedWithTheirPath) {
  // The path lists the identifiers in the order of loading and ends with the one met again: kFirst
  // brings in ToB, which loads kSecond, whose ToA asks for kFirst.
  struct Case {
    const char* id;
    std::string path;
  } cases[] = {
      {kSelf, std::string(kSelf) + " -> " + kSelf},
      {kFirst, std::string(kFirst) + " -> " + kSecond + " -> " + kFirst},
  };
  for (const Case& c : cases) {
    TControlLoader* loader = NewLoader(c.id);
    // Counted with the loader already on the form, so an equal count afterwards means that only
    // the loaded components are gone.
    const int before = form_->ComponentCount();
    try {
      loader->set_Active(true);
      ADD_FAILURE() << c.id;
    } catch (const ECustomLoader_CircularReference& e) {
      EXPECT_EQ(e.Message(), kCircular + c.path + ".");
    }
    EXPECT_FALSE(loader->get_Active()) << c.id;
    EXPECT_EQ(form_->ComponentCount(), before) << c.id;
    // Each case starts on a form without the loader of the case before.
    FreeObject(loader);
  }
}

TEST_F(Loaders, AFailedReadLeavesNothingBehind) {
  // The two streams fail for different reasons, an unknown class and an early end, so the test
  // asks for any exception and then for the same state after both.
  for (const char* id : {kBroken, kTruncated}) {
    TControlLoader* loader = NewLoader(id);
    const int before = form_->ComponentCount();
    EXPECT_ANY_THROW(loader->set_Active(true)) << id;
    EXPECT_FALSE(loader->get_Active()) << id;
    EXPECT_EQ(form_->ComponentCount(), before) << id;
    // The component count covers what the form owns; this one covers controls still shown inside
    // the loader.
    EXPECT_EQ(loader->ControlCount(), 0) << id;
    FreeObject(loader);
  }
  // An identifier without a stream raises the stream error.
  TControlLoader* missing = NewLoader("{NO-SUCH-FRAME}");
  EXPECT_THROW(missing->set_Active(true), EGetComponentStream);
  EXPECT_FALSE(missing->get_Active());
}

TEST_F(Loaders, AComponentLoaderInsertsTheStoredRootIntoItsOwner) {
  // Created and named before the load, because the stored source looks for its data set by this
  // name.
  auto* dataSet = new TInMemoryDataSet(form_);
  dataSet->SetName("DataSet_Main");
  auto* loader = new TComponentLoader(form_);
  loader->set_ComponentName("DataSource_Loaded");
  loader->set_Id(kSource);
  loader->set_Active(true);
  // Found under ComponentName, not under the stored name Source_Stored.
  auto* source = Find<TDataSource>(form_, "DataSource_Loaded");
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(loader->get_Component(), source);
  EXPECT_EQ(source->DataSet(), dataSet);  // the stream names the owner's data set
  EXPECT_TRUE(source->ContentLoaded());
  // While the component is loaded, a new ComponentName renames it too, so the loader and the form
  // keep agreeing on the name.
  loader->set_ComponentName("DataSource_Renamed");
  EXPECT_EQ(source->Name(), "DataSource_Renamed");
  loader->set_Active(false);
  EXPECT_EQ(form_->FindComponent("DataSource_Renamed"), nullptr);
  // Without an owner nothing is read.
  auto orphan = MakeOwned<TComponentLoader>();
  orphan->set_Id(kSource);
  EXPECT_THROW(orphan->set_Active(true), EComponentLoader_InvalidOwner);
  // Still the one stream of the first load: the missing owner is noticed before the store is
  // asked.
  EXPECT_EQ(store_.asked[kSource], 1);
}

}  // namespace
