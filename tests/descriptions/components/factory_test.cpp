/*
 * Tests cover three things: asking for a factory over the event bus, converting property texts
 * between OEM bytes and UTF-16, and attributes that link one object to another. The factory test
 * answers its own requests through an application handler, which has to be removed at the end
 * because that list is shared. The link tests watch lifetimes through a counter outside the
 * objects, so it can still be read after they are freed.
 */
#include "descriptions/components/factory.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bus/bus.h"
#include "descriptions/components/object_attributes.h"

namespace {

// Counts unanswered requests too, which lets the test prove that a null object sends none.
int gFactoryRequests = 0;

void AnswerWithFactory(void*, TComEvent& event) {
  ++gFactoryRequests;
  auto* data = static_cast<factory::TEvent_CreateFactoryByObject*>(event.Data);
  // The new factory goes to the requested owner at once. For other classes Result stays as it
  // came, and the caller turns that into the "not found" error.
  if (data->Obj->ClassName() == "TSBaseClass") data->Result = new factory::tSComponent(data->Owner);
}

TEST(Factory, CreateFactoryByObject) {
  InstallAppEventHandler(factory::kEvCreateFactoryByObject, ProcToEventHandler(&AnswerWithFactory));
  gFactoryRequests = 0;
  EXPECT_EQ(factory::CreateFactoryByObject(nullptr, nullptr, "F"), nullptr);
  EXPECT_EQ(gFactoryRequests, 0);

  TComponent owner;
  TSBaseClass obj;
  TComponent* made = factory::CreateFactoryByObject(&obj, &owner, "Factory1");
  EXPECT_EQ(made->Owner(), &owner);
  EXPECT_EQ(made->Name(), "Factory1");
  // A name taken in the owner: the new factory does not stay behind.
  EXPECT_THROW(factory::CreateFactoryByObject(&obj, &owner, "Factory1"), Exception);
  // The handler had already created the second factory in the owner when naming it failed; a count
  // of 1 shows it was freed again.
  EXPECT_EQ(owner.ComponentCount(), 1);

  TComponent other;
  try {
    factory::CreateFactoryByObject(&other, nullptr, "F");
    FAIL();
  } catch (const EError& e) {
    EXPECT_STREQ(e.what(), "Не найдена фабрика класса TComponent");
  }
  RemoveAppEventHandler(factory::kEvCreateFactoryByObject, ProcToEventHandler(&AnswerWithFactory));
}

TEST(Factory, PropertyValuesFromOemTexts) {
  // The space after \xa5 matters: a hex escape takes in every hex digit that follows, so a digit
  // placed directly there would become part of it.
  const std::string oem = "\x8d\xa0\xa7\xa2\xa0\xad\xa8\xa5 1";  // "Название 1" in 866
  std::u16string value = ConvToPropValue(oem);
  EXPECT_EQ(value, u"Название 1");
  EXPECT_EQ(ConvFromPropValue(value), oem);
  EXPECT_EQ(ConvFromPropValue(u"a\u4e2db"), "a?b");
}

// The counter is borrowed and must outlive the object, as the destructor writes to it.
class TWatched : public TSBaseClass {
  KALO_CLASS(TWatched, TSBaseClass)
 public:
  explicit TWatched(int* alive) : alive_(alive) { ++*alive_; }
  ~TWatched() override { --*alive_; }

 private:
  int* alive_;
};

TEST(ObjectAttributes, LinksDieWithEitherSide) {
  for (bool owns : {true, false}) {
    int alive = 0;
    auto* holder = new TSBaseClass;
    auto* obj = new TWatched(&alive);
    SetAttrAsObject(holder, "Grid", obj, owns);
    EXPECT_EQ(GetAttrAsObject(holder, "Grid"), obj);
    FreeObject(holder);
    // An owned object dies with its holder and leaves 0; one that is merely linked survives as 1
    // and is freed by the test.
    EXPECT_EQ(alive, owns ? 0 : 1) << owns;
    if (!owns) FreeObject(obj);
  }
  int alive = 0;
  Owned<TSBaseClass> holder = MakeOwned<TSBaseClass>();
  auto* obj = new TWatched(&alive);
  SetAttrAsObject(holder.get(), "Grid", obj, true);
  // The owned object goes first this time. Its attribute turns null, so the holder has nothing
  // left to free a second time.
  FreeObject(obj);
  EXPECT_EQ(GetAttrAsObject(holder.get(), "Grid"), nullptr);
  EXPECT_TRUE(holder->get_Attr("Grid").IsNull());

  // The attribute got a new object: the end of the old one leaves it alone.
  auto* first = new TWatched(&alive);
  auto* second = new TWatched(&alive);
  SetAttrAsObject(holder.get(), "Grid", first, false);
  SetAttrAsObject(holder.get(), "Grid", second, false);
  FreeObject(first);
  EXPECT_EQ(GetAttrAsObject(holder.get(), "Grid"), second);
  FreeObject(second);
  EXPECT_EQ(GetAttrAsObject(holder.get(), "Grid"), nullptr);

  // A bare TObject is refused as a link target, unlike the TSBaseClass descendants above.
  Owned<TObject> plain(new TObject);
  EXPECT_THROW(SetAttrAsObject(holder.get(), "Plain", plain.get(), false), ESContractViolated);
}

TEST(ObjectAttributes, CopyAndDeleteByName) {
  TSBaseClass source;
  source.set_Attr("MainGrid.Width", Variant(100));
  source.set_Attr("Form.Width", Variant(300));
  TSBaseClass grids;
  // The filter is a piece of the name, found anywhere in it: "Grid" picks "MainGrid.Width" and
  // passes over "Form.Width".
  CopyAttributes(&source, &grids, "Grid");
  EXPECT_EQ(grids.get_Attr("MainGrid.Width").ToInt64(), 100);
  EXPECT_TRUE(grids.get_Attr("Form.Width").IsNull());
  TSBaseClass all;
  CopyAttributes(&source, &all, "");
  EXPECT_EQ(all.get_Attr("Form.Width").ToInt64(), 300);

  // The empty filter differs between the two functions: copying takes everything, deleting removes
  // nothing.
  DeleteAttributes(&all, "");
  EXPECT_FALSE(all.get_Attr("Form.Width").IsNull());
  DeleteAttributes(&all, "grid");  // case-sensitive
  EXPECT_FALSE(all.get_Attr("MainGrid.Width").IsNull());
  // "Width" occurs in both names, so both attributes go.
  DeleteAttributes(&all, "Width");
  EXPECT_TRUE(all.get_Attr("MainGrid.Width").IsNull());
  EXPECT_TRUE(all.get_Attr("Form.Width").IsNull());
}

}  // namespace
