/*
 * Checks class references, creation by name, the freeing of objects and the comparison of bound
 * methods. Freeing goes through a process-wide hook that may veto it; the hooks here hand on to
 * the one installed before them, and each test puts that one back at its end. Globals carry the
 * state, since a hook is a plain function.
 */
#include "platform/rtl/object.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/delegate.h"

namespace {

class TAnimal : public TObject {
  KALO_CLASS(TAnimal, TObject)
 public:
  int Legs() const { return 4; }
  int Add(int x) { return x + 1; }
  int Twice(int x) { return x * 2; }
};

class TDog : public TAnimal {
  KALO_CLASS(TDog, TAnimal)
};

std::vector<std::string>* gFreed = nullptr;
// The hook that was installed before the test's own, shared by both hooks below; null when there
// was none.
TObjectBeforeFree gPrevious = nullptr;

TObject* gKeepAlive = nullptr;

bool RecordFree(TObject* obj) {
  gFreed->push_back(obj->ClassName());
  // The veto comes after the name is recorded and before the chain, so a kept object is listed but
  // the earlier hook does not see it.
  if (obj == gKeepAlive) return false;
  return gPrevious == nullptr || gPrevious(obj);
}

TEST(ObjectTest, ClassReferencesAndInheritance) {
  Owned<TObject> dog(new TDog);
  EXPECT_EQ(dog->ClassName(), "TDog");
  EXPECT_TRUE(dog->InheritsFrom(TAnimal::StaticClass()));
  EXPECT_TRUE(dog->Is<TObject>());
  EXPECT_FALSE(Owned<TObject>(new TAnimal)->Is<TDog>());
  EXPECT_NE(As<TAnimal>(dog.get()), nullptr);
}

TEST(ObjectTest, RegistryCreatesByNameWithoutCase) {
  ASSERT_TRUE(RegisterClass(TDog::StaticClass()));
  // The lookup ignores case, yet the created object reports its name as declared.
  TClass cls = GetClass("tdog");
  ASSERT_EQ(cls, TDog::StaticClass());
  Owned<TObject> made(cls->CreateInstance());
  EXPECT_EQ(made->ClassName(), "TDog");
  UnRegisterClass(TDog::StaticClass());
  EXPECT_EQ(GetClass("TDog"), nullptr);
}

TEST(ObjectTest, BeforeFreeHooksRunInChainAndFreeAndNilClearsFirst) {
  std::vector<std::string> freed;
  gFreed = &freed;
  gPrevious = SetObjectBeforeFree(&RecordFree);
  TAnimal* a = new TAnimal;
  FreeAndNil(a);
  EXPECT_EQ(a, nullptr);
  { Owned<TDog> d(new TDog); }
  FreeObject(nullptr);
  // A hook that answers false keeps the object: it can still be used.
  TDog* kept = new TDog;
  gKeepAlive = kept;
  FreeObject(kept);
  EXPECT_EQ(kept->Legs(), 4);
  gKeepAlive = nullptr;
  FreeObject(kept);
  SetObjectBeforeFree(gPrevious);
  // The three TDog entries are the owned one, the vetoed attempt and the later real release. The
  // null pointer left no entry.
  EXPECT_EQ(freed, (std::vector<std::string>{"TAnimal", "TDog", "TDog", "TDog"}));
}

// Frees a partner while it is being freed, as two objects tied to die
// together do; counts its destructions.
class TTied : public TObject {
  KALO_CLASS(TTied, TObject)
 public:
  explicit TTied(int* destroyed) : destroyed_(destroyed) {}
  TTied* partner = nullptr;
  ~TTied() override {
    ++*destroyed_;
    // Freeing a destroys b from within a's destructor, and b's destructor then asks for a again.
    // That inner request must do nothing, or a would be destroyed twice.
    FreeObject(partner);  // reaches back to the object whose release is under way
  }

 private:
  int* destroyed_;
};

TTied* gFreeAgain = nullptr;
bool FreeAgainFirst(TObject* obj) {
  // Unless the nested call returned at once, the hook would call itself without end.
  if (obj == gFreeAgain) FreeObject(obj);  // the hook meets the same release
  return gPrevious == nullptr || gPrevious(obj);
}

TEST(ObjectTest, AReleaseUnderWayIsNotStartedAgain) {
  int destroyed = 0;
  auto* a = new TTied(&destroyed);
  auto* b = new TTied(&destroyed);
  a->partner = b;
  b->partner = a;
  FreeObject(a);
  EXPECT_EQ(destroyed, 2);

  gPrevious = SetObjectBeforeFree(&FreeAgainFirst);
  gFreeAgain = new TTied(&destroyed);
  FreeObject(gFreeAgain);
  SetObjectBeforeFree(gPrevious);
  // The two partners counted once each, and the third object once although it was freed from its
  // own hook as well.
  EXPECT_EQ(destroyed, 3);
}

TEST(DelegateTest, EqualWhenSameObjectAndSameMethod) {
  TAnimal a, b;
  auto add = Delegate<int(int)>::Bind<&TAnimal::Add>(&a);
  EXPECT_EQ(add(1), 2);
  // Equality looks at the bound object and method, so two delegates made separately can be equal;
  // changing either one makes them differ.
  EXPECT_EQ(add, (Delegate<int(int)>::Bind<&TAnimal::Add>(&a)));
  EXPECT_NE(add, (Delegate<int(int)>::Bind<&TAnimal::Add>(&b)));
  EXPECT_NE(add, (Delegate<int(int)>::Bind<&TAnimal::Twice>(&a)));
  EXPECT_FALSE(Delegate<int(int)>());
}

}  // namespace
