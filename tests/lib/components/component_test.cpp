// tPersistent and tSComponent: assignment, owners and children, destruction.
#include "lib/components/component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/components/list.h"
#include "platform/rtl/exception.h"

namespace {

// Records the state its owner was in when it was destroyed.
class TWatched : public tSComponent {
  KALO_CLASS(TWatched, tSComponent)
 public:
  TWatched(tSComponent* owner, std::vector<std::string>* log, std::string name)
      : tSComponent(owner), log_(log), name_(std::move(name)) {}
  ~TWatched() override {
    bool marked = (ComponentState() & csDestroying) != 0;
    log_->push_back(name_ + (marked ? " destroying" : " plain"));
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

TEST(ComponentTest, AssignWithoutSupportRaises) {
  auto a = MakeOwned<tSComponent>();
  auto b = MakeOwned<tPersistent>();
  const struct {
    tPersistent* source;
    const char* message;
  } cases[] = {
      {nullptr, "Невозможно \"nil\" присвоить \"tSComponent\""},
      {b.get(), "Невозможно \"tPersistent\" присвоить \"tSComponent\""},
  };
  for (const auto& c : cases) {
    try {
      a->Assign(c.source);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(ComponentTest, OwnerTakesChildrenAndFreesThemLastFirst) {
  std::vector<std::string> log;
  {
    auto root = MakeOwned<tSComponent>();
    auto* first = new TWatched(root.get(), &log, "first");
    auto* second = new TWatched(root.get(), &log, "second");
    new TWatched(first, &log, "grandchild");
    EXPECT_EQ(first->Owner(), root.get());
    EXPECT_EQ(root->GetComponentCount(), 2);
    EXPECT_EQ(root->GetComponentIndex(second), 1);
    EXPECT_EQ(root->GetComponentIndex(root.get()), -1);
    EXPECT_THROW(root->GetComponent(2), EListError);

    root->SetComponentIndex(second, 0);
    EXPECT_EQ(root->GetComponent(0), second);

    // Inserting again changes nothing; a child with an owner stays listed only.
    auto other = MakeOwned<tSComponent>();
    auto* listed = new TWatched(other.get(), &log, "listed");
    EXPECT_EQ(root->InsertComponent(second), 0);
    EXPECT_EQ(root->InsertComponent(listed), 2);
    EXPECT_EQ(listed->Owner(), other.get());
    root.reset();
    EXPECT_EQ(other->GetComponentCount(), 1);  // the listed child survived
  }
  // Last first (a child's own destructor body runs before it frees its
  // children); every owned descendant was already marked when it went.
  EXPECT_EQ(log, (std::vector<std::string>{"first destroying", "grandchild destroying",
                                           "second destroying", "listed destroying"}));
}

TEST(ComponentTest, FreeingAChildLeavesItsOwner) {
  auto root = MakeOwned<tSComponent>();
  auto* child = new tSComponent(root.get());
  FreeObject(child);
  EXPECT_EQ(root->GetComponentCount(), 0);

  auto* moved = new tSComponent(root.get());
  root->RemoveComponent(moved);
  EXPECT_EQ(moved->Owner(), nullptr);
  FreeObject(moved);
}

TEST(ComponentTest, ListedChildFreedFirstIsNotTouchedByItsLister) {
  auto lister = MakeOwned<tSComponent>();
  auto owner = MakeOwned<tSComponent>();
  auto* listed = new tSComponent(owner.get());
  EXPECT_EQ(lister->InsertComponent(listed), 0);
  owner.reset();   // frees the listed child; the lister still lists it
  lister.reset();  // and drops it unread
}

// Counts the live ones and those that were not marked when they went.
class TLink : public tSComponent {
  KALO_CLASS(TLink, tSComponent)
 public:
  static inline int live = 0;
  static inline int unmarked = 0;
  explicit TLink(tSComponent* owner) : tSComponent(owner) { ++live; }
  ~TLink() override {
    --live;
    if ((ComponentState() & csDestroying) == 0) ++unmarked;
  }
};

TEST(ComponentTest, LongOwnershipChainIsFreedWithoutDeepRecursion) {
  TLink::live = 0;
  TLink::unmarked = 0;
  auto root = MakeOwned<tSComponent>();
  tSComponent* last = root.get();
  for (int i = 0; i < 100000; ++i) {
    last = new TLink(last);
    if (i % 1000 == 0) new TLink(last);  // a few branches on the way
  }
  EXPECT_EQ(TLink::live, 100100);
  root.reset();
  EXPECT_EQ(TLink::live, 0);
  EXPECT_EQ(TLink::unmarked, 0);

  // An owning list down the chain frees its items the same way.
  auto head = MakeOwned<tSComponent>();
  tSComponent* tail = head.get();
  for (int i = 0; i < 1000; ++i) tail = new TLink(tail);
  auto* list = new tList(tail);
  list->SetItemType(ClassTypeInfo(TLink::StaticClass()));
  tSComponent* item = new TLink(nullptr);
  list->Add(item);
  for (int i = 0; i < 1000; ++i) item = new TLink(item);
  head.reset();
  EXPECT_EQ(TLink::live, 0);
}

TEST(ComponentTest, StateBits) {
  auto c = MakeOwned<tSComponent>();
  c->Updating();
  EXPECT_EQ(c->ComponentState(), csUpdating);
  c->Updated();
  c->SetComponentState(csLoading, true);
  c->Loaded();
  EXPECT_EQ(c->ComponentState(), 0);
}

}  // namespace
