// Components with owners and notifications, actions and their bus events,
// collections, string lists and the classes created by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/actions.h"
#include "platform/classes/collection.h"
#include "platform/classes/data_module.h"
#include "platform/classes/filer.h"
#include "platform/classes/lists.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/toolkit_classes.h"

namespace {

// Records the notifications it is told.
class TWatcher : public TComponent {
  KALO_CLASS(TWatcher, TComponent)
 public:
  using TComponent::TComponent;
  std::vector<std::string> seen;

 protected:
  // The base class handles the notice before it is logged. An operation other than opInsert gets
  // "-", and the name is read at the time of the call, so a component that is still unnamed leaves
  // a bare sign.
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    seen.push_back((op == opInsert ? "+" : "-") + c->Name());
  }
};

TEST(TComponentTest, OwnersFreeTheirComponentsAndNamesStayUnique) {
  auto owner = MakeOwned<TWatcher>();
  auto* a = new TWatcher(owner.get());
  a->SetName("A");
  auto* b = new TComponent(owner.get());
  b->SetName("B");
  EXPECT_EQ(owner->FindComponent("a"), a);
  // The clash with "A" is found although the case differs, as in the lookup above. "1x" fails for
  // another reason: a name may not begin with a digit.
  EXPECT_THROW(b->SetName("a"), EComponentError);
  EXPECT_THROW(b->SetName("1x"), EComponentError);
  b->SetName("B");  // its own name again is fine
  EXPECT_EQ(b->ComponentIndex(), 1);
  // The order was a, b. Moving b to 0 pushes a to index 1.
  b->SetComponentIndex(0);
  EXPECT_EQ(owner->Components(0), b);
  EXPECT_THROW(owner->Components(2), EListError);

  // Everyone owned by the owner hears of an insertion and a removal.
  auto* c = new TComponent;
  // Naming c before it is inserted makes the notices carry "C". It has no owner yet, so the test
  // holds it.
  c->SetName("C");
  owner->InsertComponent(c);
  owner->RemoveComponent(c);
  EXPECT_EQ(a->seen, (std::vector<std::string>{"+", "+C", "-C"}));  // B came unnamed
  EXPECT_EQ(c->Owner(), nullptr);
  // RemoveComponent handed c back without freeing it, so it has to be freed here or it would leak.
  FreeObject(c);

  // A stranger asks to be told when one of them goes.
  auto stranger = MakeOwned<TWatcher>();
  // The stranger has no owner in common with a, so without this request it would not hear of a
  // going. The name can still be read when the notice comes, hence "-A".
  a->FreeNotification(stranger.get());
  FreeObject(a);
  EXPECT_EQ(stranger->seen, (std::vector<std::string>{"-A"}));
  EXPECT_EQ(owner->ComponentCount(), 1);
}

TEST(TComponentTest, NotificationsGoThroughTheBus) {
  auto owner = MakeOwned<TWatcher>();
  auto* child = new TWatcher(owner.get());
  std::vector<std::string> heard;
  auto proc = [](void* h, TComEvent& e) {
    auto* d = static_cast<TEvent_Component_Notification*>(e.Data);
    static_cast<std::vector<std::string>*>(h)->push_back(d->AComponent->Name());
    e.Handled = d->AComponent->Name() == "Quiet";  // keeps the default from running
  };
  // The handler sits on the child that is told, not on the owner or on the component inserted. It
  // runs ahead of the child's own Notification and can stop it through Handled.
  InstallEventHandler(child, kEvComponentNotification, ProcToEventHandler(&heard, proc));
  auto* loud = new TComponent;
  loud->SetName("Loud");
  owner->InsertComponent(loud);
  auto* quiet = new TComponent;
  quiet->SetName("Quiet");
  owner->InsertComponent(quiet);
  EXPECT_EQ(heard, (std::vector<std::string>{"Loud", "Quiet"}));
  // "Quiet" reached the bus handler but was marked handled there, so TWatcher::Notification did
  // not run for it.
  EXPECT_EQ(child->seen, (std::vector<std::string>{"+Loud"}));
}

// Counts the calls of its handlers.
struct Counter {
  int calls = 0;
  void OnAction(TObject*) { ++calls; }
  // The object comes in as a plain pointer, so a struct outside the class tree can listen through
  // ProcToEventHandler. Handled is left as it came.
  static void Bus(void* self, TComEvent&) { ++static_cast<Counter*>(self)->calls; }
};

class TCountingObject : public TSBaseClass {
  KALO_CLASS(TCountingObject, TSBaseClass)
 public:
  int calls = 0;
  void OnAction(TObject*) { ++calls; }
};

TEST(TActionTest, AnActionWithOnlyABusHandlerIsExecutable) {
  auto action = MakeOwned<TAction>();
  // Update is the step that looks for something to execute and turns Enabled off when it finds
  // nothing.
  action->Update();
  EXPECT_FALSE(action->Enabled());  // nothing to execute
  EXPECT_FALSE(action->Execute());

  Counter bus;
  InstallEventHandler(action.get(), kEvActionExecute, ProcToEventHandler(&bus, &Counter::Bus));
  // OnExecute reads as set although no property handler was given, so a caller that tests the
  // property before executing still sees an executable action.
  EXPECT_TRUE(static_cast<bool>(action->OnExecute()));
  EXPECT_TRUE(action->Execute());
  EXPECT_TRUE(action->Enabled());
  EXPECT_EQ(bus.calls, 1);

  // The handler is matched by value: a new wrapper around the same object and function finds the
  // one installed above.
  RemoveEventHandler(action.get(), kEvActionExecute, ProcToEventHandler(&bus, &Counter::Bus));
  EXPECT_FALSE(static_cast<bool>(action->OnExecute()));
  EXPECT_FALSE(action->Execute());
  EXPECT_FALSE(action->Enabled());
}

TEST(TActionTest, OnExecuteAloneRunsAsUsualAndBusHandlersComeFirst) {
  auto action = MakeOwned<TAction>();
  auto handler = MakeOwned<TCountingObject>();
  action->SetOnExecute(TNotifyEvent::Bind<&TCountingObject::OnAction>(handler.get()));
  EXPECT_TRUE(action->Execute());
  EXPECT_EQ(handler->calls, 1);

  // A bus handler that passes the event on lets OnExecute run too; the
  // property stays the caller's when the bus handler goes.
  auto pass = [](void*, TComEvent& e) { PassEvent(e); };
  // This wrapper takes a function with no object. Since the event is passed on, the count below
  // goes from 1 to 2.
  InstallEventHandler(action.get(), kEvActionExecute, ProcToEventHandler(pass));
  EXPECT_TRUE(action->Execute());
  EXPECT_EQ(handler->calls, 2);
  RemoveEventHandler(action.get(), kEvActionExecute, ProcToEventHandler(pass));
  EXPECT_EQ(action->OnExecute(), TNotifyEvent::Bind<&TCountingObject::OnAction>(handler.get()));

  // Changes and updates reach their bus handlers.
  Counter changes;
  Counter updates;
  InstallEventHandler(action.get(), kEvActionChange, ProcToEventHandler(&changes, &Counter::Bus));
  InstallEventHandler(action.get(), kEvActionUpdate, ProcToEventHandler(&updates, &Counter::Bus));
  action->SetCaption("Сохранить");
  // Setting the same caption again is not a change, so two calls give one event.
  action->SetCaption("Сохранить");
  EXPECT_EQ(changes.calls, 1);
  EXPECT_TRUE(action->Update());
  EXPECT_EQ(updates.calls, 1);
}

// The answer is read through the pointer at each call, so the variable behind it must outlive the
// event that holds its address.
void ListAnswer(void* answer, TBasicAction*, bool& handled) {
  handled = *static_cast<bool*>(answer);
}

TEST(TActionTest, TheListAnswersFirstAndFreesItsActions) {
  auto form = MakeOwned<TDataModule>();
  auto* list = new TActionList(form.get());
  auto* a = new TAction(form.get());
  auto* b = new TAction(form.get());
  a->SetActionList(list);
  b->SetActionList(list);
  // The actions were added as a, b; b moves from 1 to 0.
  list->SetChildOrder(b, 0);
  EXPECT_EQ(list->Actions(0), b);
  EXPECT_EQ(b->Index(), 0);

  std::vector<TComponent*> written;
  // The form owns three components but reports one child, because the two actions are left to
  // their list.
  form->GetChildren([&](TComponent* c) { written.push_back(c); }, form.get());
  EXPECT_EQ(written, std::vector<TComponent*>{list});  // actions go with their list

  bool handled = true;
  list->SetOnExecute(TActionEvent::FromFunction<&ListAnswer>(&handled));
  a->SetDisableIfNoHandler(false);
  EXPECT_TRUE(a->Execute());  // the list took it, though the action has no handler

  FreeObject(b);
  EXPECT_EQ(list->ActionCount(), 1);
  // Freeing the list also frees a, which was still in it, so the form's count drops from 2 to 0
  // and the pointer a must not be used afterwards.
  FreeObject(list);
  EXPECT_EQ(form->ComponentCount(), 0);
}

TEST(TCollectionTest, ItemsBelongToTheirCollection) {
  TClass cls = TCollectionItem::StaticClass();
  auto items = MakeOwned<TCollection>(cls);
  TCollectionItem* a = items->Add();
  TCollectionItem* b = items->Add();
  // The order is now c, a, b, which puts b at index 2. The ID of a still finds it after this
  // shift.
  TCollectionItem* c = items->Insert(0);
  EXPECT_EQ(items->Items(0), c);
  EXPECT_EQ(b->Index(), 2);
  EXPECT_EQ(items->FindItemID(a->ID()), a);
  FreeObject(a);
  EXPECT_EQ(items->Count(), 2);
  auto copy = MakeOwned<TCollection>(cls);
  copy->Add();
  EXPECT_THROW(copy->Assign(items.get()), EConvertError);  // plain items cannot be copied
  auto other = MakeOwned<TCollection>(cls);
  // An item moves between collections: b leaves the first one, where c alone remains, and is not
  // copied.
  b->SetCollection(other.get());
  EXPECT_EQ(other->Items(0), b);
  EXPECT_EQ(items->Count(), 1);
  items->Clear();
  EXPECT_EQ(items->Count(), 0);
  EXPECT_THROW(items->Delete(0), EListError);
}

TEST(TListTest, PointersByIndex) {
  int a = 1, b = 2, c = 3;
  auto list = MakeOwned<TList>();
  list->Add(&a);
  list->Add(&b);
  list->Insert(0, &c);
  // A null pointer is an ordinary entry until Pack. The list is now c, a, b, null.
  list->Add(nullptr);
  EXPECT_EQ(list->IndexOf(&a), 1);
  // Moving gives a, b, c, null; the exchange below then gives b, a, c, null, and Pack drops the
  // null.
  list->Move(0, 2);
  EXPECT_EQ(list->Get(2), &c);
  list->Exchange(0, 1);
  EXPECT_EQ(list->First(), &b);
  list->Pack();
  EXPECT_EQ(list->Count(), 3);
  EXPECT_EQ(list->Extract(&a), &a);
  EXPECT_EQ(list->Extract(&a), nullptr);
  // With a extracted, b and c are left, so Remove returns the index c had, 1. One entry stays,
  // which makes index 1 out of range.
  EXPECT_EQ(list->Remove(&c), 1);
  EXPECT_THROW(list->Get(1), EListError);
  EXPECT_THROW(list->Insert(3, &a), EListError);
  list->Clear();
  EXPECT_EQ(list->Count(), 0);
}

TEST(TStringListTest, SortedListsAndNameValueLines) {
  auto list = MakeOwned<TStringList>();
  // CRLF, LF and CR each end a line, and the final CR does not start a fourth, empty one.
  list->SetText("b=2\r\nA=1\nc=3\r");
  EXPECT_EQ(list->Count(), 3);
  EXPECT_EQ(list->Values("a"), "1");
  // An empty value deletes the line "b=2"; a name not found, such as "d", is appended.
  list->SetValue("b", "");
  list->SetValue("d", "4");
  EXPECT_EQ(list->Text(), "A=1\r\nc=3\r\nd=4\r\n");
  list->SetSorted(true);
  list->SetDuplicates(dupError);
  EXPECT_EQ(list->Add("Б"), 3);
  // Add returns the sorted place. "b" goes between "A=1" and "c=3", which moves the Cyrillic line
  // from 3 to 4.
  EXPECT_EQ(list->Add("b"), 1);
  EXPECT_THROW(list->Add("B"), EStringListError);  // case is folded
  EXPECT_EQ(list->IndexOf("C=3"), 2);
  list->SetDuplicates(dupIgnore);
  // With dupIgnore, Add returns the index of the line already there and the count stays at 5.
  EXPECT_EQ(list->Add("b"), 1);
  EXPECT_EQ(list->Count(), 5);
  EXPECT_THROW(list->Get(5), EListError);
}

TEST(ToolkitClassesTest, TheListShowsWhatIsStillMissing) {
  EXPECT_EQ(ToolkitClasses().size(), 305u);
  std::vector<TToolkitClass> missing = MissingToolkitClasses();
  // The difference from 305 is the four classes named below. Adding code for another listed class
  // lowers this number.
  EXPECT_EQ(missing.size(), 301u);
  for (const char* name : {"TAction", "TActionList", "TDataModule", "TDataSource"}) {
    EXPECT_NE(FindClass(name), nullptr);
    for (const TToolkitClass& c : missing) EXPECT_STRNE(c.Name, name);
  }
  try {
    FindClass("TForm");
    ADD_FAILURE();
  } catch (const EClassNotFound& e) {
    EXPECT_STREQ(e.what(), "Класс \"TForm\" не найден");
  }
  // GetClass answers null for a name for which FindClass throws.
  EXPECT_EQ(GetClass("TForm"), nullptr);

  // A stream can make the classes of the list that are there, and only them.
  auto read = [](const std::string& bytes) {
    auto s = MakeOwned<TMemoryStream>();
    s->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Writing leaves the position at the end, so it is set back for the reader.
    s->SetPosition(0);
    return Owned<TComponent>(ReadComponentFromStream(s.get(), nullptr));
  };
  // The length is given because the bytes contain zeros, at which a plain C string would stop. The
  // literal is split before "A" since "\x01A" would be read as one hex escape.
  EXPECT_TRUE(read(std::string("TPF0\x0bTDataModule\x01M\x00\x07TAction\x01"
                               "A\x00\x00\x00",
                               32))
                  ->FindComponent("A")
                  ->Is<TAction>());
  EXPECT_THROW(read(std::string("TPF0\x05TForm\x01"
                                "F\x00\x00",
                                14)),
               EClassNotFound);
}

}  // namespace
