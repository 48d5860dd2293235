#include "core/bus/attributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"

namespace {

// Provides an accessor pair over one stored value per index.
class TProvider : public TSBaseClass {
  KALO_CLASS(TProvider, TSBaseClass)
 public:
  Variant values[4];
  Variant Get(int16_t index) { return values[index]; }
  void Set(int16_t index, const Variant& v) { values[index] = v; }
  TAttrGetter Getter() { return TAttrGetter::Bind<&TProvider::Get>(this); }
  TAttrSetter Setter() { return TAttrSetter::Bind<&TProvider::Set>(this); }
};

std::vector<std::string> Names(TStringItemsArray* list) {
  std::vector<std::string> names;
  for (int i = 0; i < list->Count(); ++i) names.push_back(list->Str(i));
  FreeObject(list);
  return names;
}

TEST(AttributesTest, StoredAttributes) {
  Owned<TSBaseClass> obj(new TSBaseClass);
  EXPECT_TRUE(obj->get_Attr("missing").IsNull());
  obj->set_Attr("missing", Null());  // nothing to delete, nothing added
  EXPECT_EQ(obj->Attributes(), nullptr);

  obj->AddAttr("declared");
  EXPECT_TRUE(obj->get_Attr("declared").IsEmpty());  // Empty, not Null
  obj->AddAttr("n", Variant(7));
  EXPECT_EQ(obj->get_Attr("n").ToInteger(), 7);
  obj->set_Attr("n", Variant("seven"));
  EXPECT_EQ(obj->get_Attr("n").ToString(), "seven");
  EXPECT_TRUE(obj->get_Attr("N").IsNull());  // names are case-sensitive

  EXPECT_TRUE(obj->SetExistentAttr("declared", Variant(1)));
  EXPECT_EQ(obj->get_Attr("declared").ToInteger(), 1);
  EXPECT_FALSE(obj->SetExistentAttr("other", Variant(1)));
  EXPECT_TRUE(obj->get_Attr("other").IsNull());

  obj->DeleteAttr("n");
  EXPECT_TRUE(obj->get_Attr("n").IsNull());
  EXPECT_EQ(Names(obj->GetAttrList()), (std::vector<std::string>{"declared"}));
}

TEST(AttributesTest, AccessorAttributes) {
  Owned<TSBaseClass> obj(new TSBaseClass);
  Owned<TProvider> p(new TProvider);
  p->values[2] = Variant(42);
  obj->AddAttr("acc", 2, p->Getter(), p->Setter());
  EXPECT_EQ(obj->get_Attr("acc").ToInteger(), 42);
  obj->set_Attr("acc", Variant(5));
  EXPECT_EQ(p->values[2].ToInteger(), 5);
  // A second declaration of the name changes nothing.
  obj->AddAttr("acc", 3, p->Getter(), p->Setter());
  EXPECT_EQ(obj->get_Attr("acc").ToInteger(), 5);

  // Read-only through NullSetAttr: writes change nothing.
  obj->AddAttr("ro", 2, p->Getter(), NullSetAttr());
  obj->set_Attr("ro", Variant(9));
  EXPECT_EQ(obj->get_Attr("ro").ToInteger(), 5);
  obj->AddAttr("wo", 1, NullGetAttr(), p->Setter());
  obj->set_Attr("wo", Variant(3));
  EXPECT_TRUE(obj->get_Attr("wo").IsNull());
  EXPECT_EQ(p->values[1].ToInteger(), 3);

  // Null deletes an accessor attribute too; the provider stays watched while
  // other accessors use it.
  obj->set_Attr("acc", Null());
  EXPECT_TRUE(obj->get_Attr("acc").IsNull());
  EXPECT_NE(GetEventInfo(p.get(), kEvBeforeFree), nullptr);
  obj->DeleteAttr("ro");
  obj->DeleteAttr("wo");
  EXPECT_EQ(GetEventInfo(p.get(), kEvBeforeFree), nullptr);
}

TEST(AttributesTest, AccessorObjectsFreed) {
  Owned<TSBaseClass> obj(new TSBaseClass);
  auto* getterObj = new TProvider;
  auto* setterObj = new TProvider;
  getterObj->values[0] = Variant(1);
  obj->AddAttr("pair", 0, getterObj->Getter(), setterObj->Setter());
  obj->AddAttr("half", 0, getterObj->Getter(), NullSetAttr());
  obj->AddAttr("kept", Variant(8));

  FreeObject(getterObj);
  // "pair" keeps its setter (reads give Null); "half" keeps its null setter.
  EXPECT_TRUE(obj->get_Attr("pair").IsNull());
  obj->set_Attr("pair", Variant(4));
  EXPECT_EQ(setterObj->values[0].ToInteger(), 4);
  EXPECT_EQ(Names(obj->GetAttrList()), (std::vector<std::string>{"half", "kept", "pair"}));

  FreeObject(setterObj);
  EXPECT_EQ(Names(obj->GetAttrList()), (std::vector<std::string>{"half", "kept"}));

  // A list left empty after an accessor object died is freed.
  Owned<TSBaseClass> lone(new TSBaseClass);
  auto* both = new TProvider;
  lone->AddAttr("only", 1, both->Getter(), both->Setter());
  FreeObject(both);
  EXPECT_EQ(lone->Attributes(), nullptr);
  EXPECT_TRUE(lone->get_Attr("only").IsNull());
}

TEST(AttributesTest, AttrListIsNewEachTimeAndHandlersAddNames) {
  Owned<TSBaseClass> obj(new TSBaseClass);
  for (const char* name : {"b", "a", "Z"}) obj->AddAttr(name);
  auto extra = ProcToEventHandler([](void*, TComEvent& e) {
    PassEvent(e);  // the object's own names first
    (*static_cast<TStringItemsArray**>(e.Data))->Add("provided");
  });
  InstallEventHandler(obj.get(), kEvGetAttrList, extra);
  TStringItemsArray* first = obj->GetAttrList();
  TStringItemsArray* second = obj->GetAttrList();
  EXPECT_NE(first, second);
  FreeObject(second);
  EXPECT_EQ(Names(first), (std::vector<std::string>{"Z", "a", "b", "provided"}));
}

}  // namespace
