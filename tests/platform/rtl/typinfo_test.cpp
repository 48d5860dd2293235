#include "platform/rtl/typinfo.h"

#include <gtest/gtest.h>

enum TShape { shCircle, shSquare };
KALO_ENUM_TYPE(TShape, "TShape", {"shCircle", "shSquare"})

namespace {

using TNotify = Delegate<void(TObject*)>;

class TBox : public TObject {
  KALO_CLASS(TBox, TObject)
 public:
  int Count() const { return count_; }
  void SetCount(int v) { count_ = v; }
  std::string Caption() const { return caption_; }
  void SetCaption(std::string v) { caption_ = std::move(v); }
  bool HasCaption() const { return !caption_.empty(); }
  TShape Shape() const { return shape_; }
  void SetShape(TShape v) { shape_ = v; }
  TBox* Next() const { return next_; }
  void SetNext(TBox* v) { next_ = v; }
  TNotify OnChange() const { return onChange_; }
  void SetOnChange(TNotify v) { onChange_ = v; }
  void hnd_Change(TObject* sender) { last_ = sender; }

  TBox* child_ = nullptr;
  TObject* last_ = nullptr;

 private:
  int count_ = 0;
  std::string caption_;
  TShape shape_ = shCircle;
  TBox* next_ = nullptr;
  TNotify onChange_;
};

class TBigBox : public TBox {
  KALO_CLASS(TBigBox, TBox)
 public:
  double Volume() const { return volume_; }

 private:
  double volume_ = 2.5;
};

KALO_PUBLISHED(TBox) {
  p.Property("Count", &TBox::Count, &TBox::SetCount);
  p.Property("Caption", &TBox::Caption, &TBox::SetCaption).Stored(&TBox::HasCaption);
  p.Property("Shape", &TBox::Shape, &TBox::SetShape);
  p.Property("Next", &TBox::Next, &TBox::SetNext);
  p.Event("OnChange", "tNotifyEvent", &TBox::OnChange, &TBox::SetOnChange);
  p.Method<TNotify, &TBox::hnd_Change>("hnd_Change");
  p.Field("Child", &TBox::child_);
}

KALO_PUBLISHED(TBigBox) { p.Property("Volume", &TBigBox::Volume); }

TEST(TypInfoTest, PropertiesByNameThroughAncestors) {
  Owned<TBigBox> box(new TBigBox);
  const TPropInfo* count = GetPropInfo(TBigBox::StaticClass(), "count");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->PropType->Kind, tkInteger);
  count->SetOrd(box.get(), 42);
  EXPECT_EQ(box->Count(), 42);

  const TPropInfo* shape = GetPropInfo(TBigBox::StaticClass(), "Shape");
  EXPECT_EQ(shape->PropType->EnumNames[1], "shSquare");
  shape->SetOrd(box.get(), 1);
  EXPECT_EQ(box->Shape(), shSquare);

  const TPropInfo* caption = GetPropInfo(TBox::StaticClass(), "Caption");
  EXPECT_FALSE(caption->IsStored(box.get()));
  caption->SetStr(box.get(), "Окно");
  EXPECT_TRUE(caption->IsStored(box.get()));

  const TPropInfo* volume = GetPropInfo(TBigBox::StaticClass(), "Volume");
  EXPECT_FALSE(volume->Writable());
  EXPECT_DOUBLE_EQ(volume->GetFloat(box.get()), 2.5);
  EXPECT_EQ(GetPropInfo(TBox::StaticClass(), "Volume"), nullptr);

  std::vector<std::string> names;
  for (const TPropInfo* p : GetPropList(TBigBox::StaticClass(), true)) names.push_back(p->Name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Caption", "Count", "Next", "OnChange", "Shape", "Volume"}));
  EXPECT_FALSE(HasTypeInfo(TObject::StaticClass()));
  EXPECT_TRUE(HasTypeInfo(TBigBox::StaticClass()));
}

TEST(TypInfoTest, ObjectsMethodsAndFields) {
  Owned<TBox> a(new TBox), b(new TBox);
  GetPropInfo(TBox::StaticClass(), "Next")->SetObject(a.get(), b.get());
  EXPECT_EQ(a->Next(), b.get());

  TMethod m = MethodAddress(b.get(), "HND_CHANGE");
  ASSERT_TRUE(m);
  GetPropInfo(TBox::StaticClass(), "OnChange")->SetMethod(a.get(), m);
  a->OnChange()(a.get());
  EXPECT_EQ(b->last_, a.get());
  EXPECT_EQ(a->OnChange().Instance(), b.get());  // watched like a bound method
  EXPECT_EQ(MethodName(TBox::StaticClass(), a->OnChange().ToMethod()), "hnd_Change");
  EXPECT_FALSE(MethodAddress(b.get(), "missing"));

  const TFieldEntry* field = FieldAddress(TBox::StaticClass(), "child");
  ASSERT_NE(field, nullptr);
  field->Set(a.get(), b.get());
  EXPECT_EQ(a->child_, b.get());
}

// A class that publishes after its properties were first asked (a library
// loaded later): the lookups see what it adds, and its own "Count" hides
// the ancestor's in its place.
class TLateBox : public TBigBox {
  KALO_CLASS(TLateBox, TBigBox)
 public:
  int Late() const { return 7; }
};

TEST(TypInfoTest, AClassPublishingLaterIsSeen) {
  TClass late = TLateBox::StaticClass();
  EXPECT_EQ(GetPropInfo(late, "Late"), nullptr);
  EXPECT_EQ(GetPropList(late).size(), 6u);
  {
    TPublisher<TLateBox> p(PublishedInfoFor(late));
    p.Property("Late", &TLateBox::Late);
    p.Property("COUNT", &TLateBox::Late);
  }
  const TPropInfo* own = GetPropInfo(late, "late");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->Name, "Late");
  EXPECT_EQ(GetPropInfo(late, "Count")->Name, "COUNT");
  EXPECT_EQ(GetPropInfo(TBigBox::StaticClass(), "Count")->Name, "Count");
  std::vector<std::string> names;
  for (const TPropInfo* p : GetPropList(late)) names.push_back(p->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"COUNT", "Caption", "Shape", "Next", "OnChange", "Volume", "Late"}));
}

}  // namespace
