// The class library's component streams: the "TPF0" reader and writer, the
// text form, and the bus hooks of streaming.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "platform/classes/actions.h"
#include "platform/classes/collection.h"
#include "platform/classes/component_text.h"
#include "platform/classes/filer.h"
#include "platform/classes/lists.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/coding.h"

// The order of the names sets the ordinals 0 to 2, and Default(0) below therefore means wkOne. The
// stream holds the identifier instead of the ordinal, so renaming a value would break the
// fixtures.
enum TWidgetKind : uint8_t { wkOne, wkTwo, wkThree };
KALO_ENUM_TYPE(TWidgetKind, "TWidgetKind", {"wkOne", "wkTwo", "wkThree"})

namespace {

// The position of a name is its bit in the set: woUp is 0x01, woDown 0x02, woLeft 0x04. The
// fixture's [woUp, woLeft] thus reads as 0x05.
const TTypeInfo kWidgetOptions{tkSet, "TWidgetOptions", {"woUp", "woDown", "woLeft"}, nullptr};

// Number of TTestWidget objects alive, descendants included. Tests compare it with exact values to
// show that a failed read freed what it had built, so a widget that outlives its test would upset
// later ones.
int gLiveWidgets = 0;
// Names in the order in which Loaded ran. Every widget read in any test appends here, so a test
// that checks the order must clear it first.
std::vector<std::string> gLoadedOrder;

class TTestItem : public TCollectionItem {
  KALO_CLASS(TTestItem, TCollectionItem)
 public:
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v) { caption_ = v; }

 private:
  std::string caption_;
};

// Publishes one property for each kind of value the streams carry: ordinals, string, float, enum,
// set, 64-bit integer, component reference, collection, string list and event.
class TTestWidget : public TComponent {
  KALO_CLASS(TTestWidget, TComponent)
 public:
  // Delegates to the constructor below, so a widget made without an owner is still counted exactly
  // once.
  TTestWidget() : TTestWidget(nullptr) {}
  explicit TTestWidget(TComponent* owner)
      : TComponent(owner),
        items_(MakeOwned<TCollection>(TTestItem::StaticClass(), this)),
        lines_(MakeOwned<TStringList>()) {
    // Counted last, after the members are made. If one of them throws, the destructor does not
    // run, and the count stays right.
    ++gLiveWidgets;
  }
  ~TTestWidget() override { --gLiveWidgets; }

  int32_t Count() const { return count_; }
  void SetCount(int32_t v) { count_ = v; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v) { caption_ = v; }
  bool Active() const { return active_; }
  void SetActive(bool v) { active_ = v; }
  double Ratio() const { return ratio_; }
  void SetRatio(double v) { ratio_ = v; }
  TWidgetKind Kind() const { return kind_; }
  void SetKind(TWidgetKind v) { kind_ = v; }
  uint8_t Options() const { return options_; }
  void SetOptions(uint8_t v) { options_ = v; }
  int64_t Big() const { return big_; }
  void SetBig(int64_t v) { big_ = v; }
  TComponent* Link() const { return link_; }
  // Asks the target to report its removal, which Notification needs to clear the link. A target
  // that was replaced may still report later; that does no harm, since Notification compares with
  // the current link_.
  void SetLink(TComponent* v) {
    link_ = v;
    if (v != nullptr) v->FreeNotification(this);
  }
  TCollection* Items() const { return items_.get(); }
  TStringList* Lines() const { return lines_.get(); }
  TNotifyEvent OnClick() const { return onClick_; }
  void SetOnClick(TNotifyEvent v) { onClick_ = v; }

  // Stays -1 until a position arrives, so a test can tell "no position given" from position 0.
  int childOrder = -1;
  void SetChildOrder(TComponent*, int order) override { childOrder = order; }
  int loadedCount = 0;
  // Counts and records before calling the base, with the name the component has at that moment.
  // Tests use loadedCount to show that each component was told once and not before its references
  // were resolved.
  void Loaded() override {
    ++loadedCount;
    gLoadedOrder.push_back(Name());
    TComponent::Loaded();
  }
  // Offers the owned components that have no parent. One that has a parent, such as an action
  // inside an action list, is left to that parent, or it could be written twice.
  void GetChildren(const TGetChildProc& proc, TComponent*) override {
    for (int i = 0; i < ComponentCount(); ++i) {
      if (!Components(i)->HasParent()) proc(Components(i));
    }
  }

 protected:
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    // Without this a widget would keep a pointer to a destroyed component, for example when the
    // owner frees its children one after the other.
    if (op == opRemove && c == link_) link_ = nullptr;
  }

 private:
  int32_t count_ = 0;
  std::string caption_;
  bool active_ = false;
  double ratio_ = 0;
  TWidgetKind kind_ = wkOne;
  uint8_t options_ = 0;
  int64_t big_ = 0;
  TComponent* link_ = nullptr;
  Owned<TCollection> items_;
  Owned<TStringList> lines_;
  TNotifyEvent onClick_;
};

// A root class with a published method, so that an event can be streamed as a method name and
// bound again to the new root. The clicks counter shows which instance received the call.
class TTestForm : public TTestWidget {
  KALO_CLASS(TTestForm, TTestWidget)
 public:
  int clicks = 0;
  void hnd_Click(TObject*) { ++clicks; }
};

}  // namespace

KALO_PUBLISHED(TTestItem) { p.Property("Caption", &TTestItem::Caption, &TTestItem::SetCaption); }

// The order of these lines is the order in which the writer puts the properties. The byte-for-byte
// tests depend on it: moving a line means moving the same entry in kFixture and kFixtureText.
KALO_PUBLISHED(TTestWidget) {
  // A value equal to the default is not written. Child C of the fixture has Count 0 and carries no
  // Count entry; its empty Caption and zero Ratio are left out as well, though they declare no
  // default.
  p.Property("Count", &TTestWidget::Count, &TTestWidget::SetCount).Default(0);
  p.Property("Caption", &TTestWidget::Caption, &TTestWidget::SetCaption);
  p.Property("Active", &TTestWidget::Active, &TTestWidget::SetActive).Default(0);
  p.Property("Ratio", &TTestWidget::Ratio, &TTestWidget::SetRatio);
  p.Property("Kind", &TTestWidget::Kind, &TTestWidget::SetKind).Default(0);
  // The set travels as an integer bit mask. Narrowing to uint8_t loses nothing with three options,
  // but a ninth option would need a wider field.
  p.OrdProperty(
       "Options", &kWidgetOptions,
       [](const TObject* o) { return static_cast<const TTestWidget*>(o)->Options(); },
       [](TObject* o, int64_t v) { static_cast<TTestWidget*>(o)->SetOptions(uint8_t(v)); })
      .Default(0);
  p.Property("Big", &TTestWidget::Big, &TTestWidget::SetBig).Default(0);
  p.Property("Link", &TTestWidget::Link, &TTestWidget::SetLink);
  // There is no setter: the reader fills the collection the widget already owns and does not
  // replace it. Lines below works the same way, its content being streamed under the name
  // Lines.Strings.
  p.Property("Items", &TTestWidget::Items);
  p.Property("Lines", &TTestWidget::Lines);
  p.Event<TNotifyEvent>("OnClick", "TNotifyEvent", &TTestWidget::OnClick, &TTestWidget::SetOnClick);
}

// The string is what the stream stores for an event and what the reader looks up in the root's
// class. A name not published there raises EMethodNotFound.
KALO_PUBLISHED(TTestForm) { p.Method<TNotifyEvent, &TTestForm::hnd_Click>("hnd_Click"); }

namespace {

// Runs during static initialisation, before the first test, because the reader finds classes by
// the name in the stream. TTestItem is registered too, so naming it as a root gives EReadError and
// not EClassNotFound.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterClasses({TTestWidget::StaticClass(), TTestForm::StaticClass(), TTestItem::StaticClass()});
  return true;
}();

// clang-format off
// A root widget "W" with every kind of value and a child "C", laid out by
// hand. Each length byte is a piece of its own.
const char kFixture[] =
    "TPF0"
    "\x0b" "TTestWidget" "\x01" "W"
    "\x03" "Tag" "\x02" "\x05"                                  // vaInt8 5
    "\x05" "Count" "\x03" "\x2c\x01"                            // vaInt16 300
    "\x07" "Caption" "\x06" "\x03" "abc"                        // vaString
    "\x06" "Active" "\x09"                                      // vaTrue
    "\x05" "Ratio" "\x05" "\x00\x00\x00\x00\x00\x00\x00\xc0" "\xff\x3f"  // 1.5, extended
    "\x04" "Kind" "\x07" "\x05" "wkTwo"                         // vaIdent
    "\x07" "Options" "\x0b" "\x04" "woUp" "\x06" "woLeft" "\x00"  // vaSet
    "\x03" "Big" "\x13" "\x00\x00\x00\x00\x01\x00\x00\x00"       // vaInt64 2^32
    "\x04" "Link" "\x07" "\x01" "C"                             // a reference
    "\x05" "Items" "\x0e"                                       // vaCollection
    "\x01" "\x07" "Caption" "\x06" "\x01" "x" "\x00"
    "\x01" "\x07" "Caption" "\x06" "\x01" "y" "\x00"
    "\x00"
    "\x0d" "Lines.Strings" "\x01" "\x06" "\x02" "l1" "\x06" "\x02" "l2" "\x00"  // vaList
    "\x00"                                                      // end of W's properties
    "\x0b" "TTestWidget" "\x01" "C"
    "\x04" "Link" "\x07" "\x05" "Owner"
    "\x00" "\x00"                                               // C: properties, children
    "\x00";                                                     // end of W's children

// The same object as kFixture, property for property, so the two must be changed together. There
// is no line break after the last "end": with one, a cut just before it would still be valid text,
// and the test that refuses every cut would fail.
const char kFixtureText[] =
    "object W: TTestWidget\r\n"
    "  Tag = 5\r\n"
    "  Count = 300\r\n"
    "  Caption = 'abc'\r\n"
    "  Active = True\r\n"
    "  Ratio = 1.5\r\n"
    "  Kind = wkTwo\r\n"
    "  Options = [woUp, woLeft]\r\n"
    "  Big = 4294967296\r\n"
    "  Link = C\r\n"
    "  Items = <\r\n"
    "    item\r\n"
    "      Caption = 'x'\r\n"
    "    end\r\n"
    "    item\r\n"
    "      Caption = 'y'\r\n"
    "    end>\r\n"
    "  Lines.Strings = (\r\n"
    "    'l1'\r\n"
    "    'l2')\r\n"
    "  object C: TTestWidget\r\n"
    "    Link = Owner\r\n"
    "  end\r\n"
    "end";
// clang-format on

// The bytes of a literal, zeros included.
template <size_t N>
std::string B(const char (&s)[N]) {
  // N counts the terminating zero, which is dropped here. Building the string from the pointer
  // alone would stop at the first zero byte, and most of these streams have one in the middle.
  return std::string(s, N - 1);
}

std::string Fixture() { return std::string(kFixture, sizeof kFixture - 1); }

// clang-format off
// A descendant "Base" of an ancestor that has X: X inherited with one
// changed value, Y new.
std::string DescendantStream() {
  // Length bytes are separate literals because a hex escape takes all hex digits that follow:
  // "\x05Count" in one piece would start with \x05C. In "\x05" "Count" "\x02" "\x02" the parts are
  // name length, name, the 8-bit integer type and the value 2.
  return B(
      "TPF0"
      "\xf1" "\x0b" "TTestWidget" "\x04" "Base" "\x00"          // inherited root
      "\xf1" "\x0b" "TTestWidget" "\x01" "X"                    // inherited child
      "\x05" "Count" "\x02" "\x02" "\x00" "\x00"
      "\x0b" "TTestWidget" "\x01" "Y"                            // a new child
      "\x05" "Count" "\x02" "\x05" "\x00" "\x00"
      "\x00");
}

// "Frame" inline at child position 3, holding Inner that refers to Inner2.
std::string InlineStream() {
  // The prefix byte combines flags: f1 above marks an inherited component, f4 an inline one, and
  // f6 is inline plus a position, which follows as the 8-bit integer 3. Inner comes before Inner2,
  // so its link cannot be resolved until the whole frame has been read.
  return B(
      "TPF0" "\x0b" "TTestWidget" "\x01" "R" "\x00"
      "\xf6" "\x02" "\x03" "\x0b" "TTestWidget" "\x05" "Frame" "\x00"  // inline, position 3
      "\x0b" "TTestWidget" "\x05" "Inner" "\x04" "Link" "\x07" "\x06" "Inner2" "\x00" "\x00"
      "\x0b" "TTestWidget" "\x06" "Inner2" "\x00" "\x00"
      "\x00"
      "\x00");
}
// clang-format on

Owned<TMemoryStream> StreamOf(const std::string& bytes) {
  auto s = MakeOwned<TMemoryStream>();
  // The truncation test also passes an empty string; for that the stream is simply left empty.
  if (!bytes.empty()) s->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Writing leaves the position at the end, where a reader would find nothing.
  s->SetPosition(0);
  return s;
}

std::string BytesOf(TMemoryStream* s) {
  // Takes the whole buffer, wherever the position stands. A stream nothing was written to may have
  // no memory, and a null pointer must not reach the string constructor.
  return std::string(s->Memory() == nullptr ? "" : s->Memory(), static_cast<size_t>(s->Size()));
}

std::string Write(TComponent* root) {
  auto s = MakeOwned<TMemoryStream>();
  WriteComponentToStream(s.get(), root);
  return BytesOf(s.get());
}

// With an instance the result is that same object. A caller who already owns it must call
// release() on the result, or it would be deleted twice. If the read throws, no owner is created,
// so the caller's instance is untouched by this wrapper.
Owned<TComponent> Read(const std::string& bytes, TComponent* instance = nullptr) {
  auto s = StreamOf(bytes);
  return Owned<TComponent>(ReadComponentFromStream(s.get(), instance));
}

// Converts without creating any component, so class and property names need not exist. ToBinary
// below goes the other way under the same terms.
std::string ToText(const std::string& bytes) {
  auto in = StreamOf(bytes);
  auto out = MakeOwned<TMemoryStream>();
  ObjectBinaryToText(*in, *out);
  return BytesOf(out.get());
}

std::string ToBinary(const std::string& text) {
  auto in = StreamOf(text);
  auto out = MakeOwned<TMemoryStream>();
  ObjectTextToBinary(*in, *out);
  return BytesOf(out.get());
}

TEST(ComponentStreamTest, HandMadeFixtureReadsAndWritesBackByteForByte) {
  Owned<TComponent> root = Read(Fixture());
  auto* w = As<TTestWidget>(root.get());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Name(), "W");
  EXPECT_EQ(w->Tag(), 5);
  EXPECT_EQ(w->Count(), 300);
  EXPECT_EQ(w->Caption(), "abc");
  EXPECT_TRUE(w->Active());
  EXPECT_EQ(w->Ratio(), 1.5);
  EXPECT_EQ(w->Kind(), wkTwo);
  EXPECT_EQ(w->Options(), 0x05);
  EXPECT_EQ(w->Big(), int64_t{1} << 32);
  ASSERT_EQ(w->ComponentCount(), 1);
  auto* c = As<TTestWidget>(w->Components(0));
  // The reference to C stands in the stream before C itself, so it can be filled in only after the
  // children were read.
  EXPECT_EQ(w->Link(), c);
  EXPECT_EQ(c->Link(), w);  // "Owner" is the root itself
  ASSERT_EQ(w->Items()->Count(), 2);
  EXPECT_EQ(static_cast<TTestItem*>(w->Items()->Items(1))->Caption(), "y");
  EXPECT_EQ(w->Lines()->Text(), "l1\r\nl2\r\n");
  EXPECT_EQ(w->loadedCount, 1);
  EXPECT_EQ(c->loadedCount, 1);
  EXPECT_EQ(w->ComponentState() & (csLoading | csReading), 0);

  // Demands the same encoding as well as the same values: the writer must pick the 8-bit form for
  // Tag 5 and the 16-bit form for Count 300, whose bytes 2c 01 are 0x012c with the low byte first.
  EXPECT_EQ(Write(w), Fixture());
}

TEST(ComponentStreamTest, TextFormOfTheFixtureIsExactAndConvertsBack) {
  EXPECT_EQ(ToText(Fixture()), kFixtureText);
  EXPECT_EQ(ToBinary(kFixtureText), Fixture());
}

TEST(ComponentStreamTest, TreeWithReferencesSurvivesBinaryAndText) {
  auto form = MakeOwned<TTestForm>();
  form->SetName("Main");
  // The plain pointers in this test belong to the form, which deletes them with itself.
  auto* w1 = new TTestWidget(form.get());
  w1->SetName("W1");
  auto* w2 = new TTestWidget(form.get());
  w2->SetName("W2");
  w1->SetLink(w2);
  // Below -32768, so neither the 8-bit nor the 16-bit integer form can hold it.
  w1->SetCount(-70000);
  // Longer than 255 bytes, so a string with a single length byte cannot hold it. The quote, the
  // line break and the Cyrillic letters force the text form to escape.
  w1->SetCaption(std::string(300, 'q') + "'\r\nГость");
  w1->SetOnClick(TNotifyEvent::Bind<&TTestForm::hnd_Click>(form.get()));
  w2->SetLink(form.get());
  auto* list = new TActionList(form.get());
  list->SetName("ActionList1");
  auto* action = new TAction(form.get());
  action->SetName("Action1");
  action->SetCaption("Открыть");
  action->SetEnabled(false);
  // The action is owned by the form but now belongs to the list. It is written inside the list,
  // and the reader must restore both relations.
  action->SetActionList(list);

  std::string bytes = Write(form.get());
  std::string text = ToText(bytes);
  EXPECT_NE(text.find("object Action1: TAction"), std::string::npos);
  EXPECT_NE(text.find("OnClick = hnd_Click"), std::string::npos);
  EXPECT_EQ(ToBinary(text), bytes);

  for (const std::string& stream : {bytes, ToBinary(text)}) {
    Owned<TComponent> copy = Read(stream);
    auto* main = As<TTestForm>(copy.get());
    ASSERT_NE(main, nullptr);
    // Looked up as "w1" although the name is "W1": component names are compared without regard to
    // case.
    auto* c1 = As<TTestWidget>(main->FindComponent("w1"));
    auto* c2 = As<TTestWidget>(main->FindComponent("W2"));
    ASSERT_TRUE(c1 != nullptr && c2 != nullptr);
    EXPECT_EQ(c1->Link(), c2);
    EXPECT_EQ(c2->Link(), main);
    EXPECT_EQ(c1->Count(), -70000);
    EXPECT_EQ(c1->Caption(), w1->Caption());
    // Fires the event of the copy. The click must arrive at the copy's root, which shows that the
    // method was bound to the new form and not to the original.
    c1->OnClick()(c1);
    EXPECT_EQ(main->clicks, 1);
    auto* list2 = As<TActionList>(main->FindComponent("ActionList1"));
    ASSERT_EQ(list2->ActionCount(), 1);
    auto* action2 = As<TAction>(list2->Actions(0));
    // Nested under the list in the stream, yet owned by the root.
    EXPECT_EQ(action2->Owner(), main);
    EXPECT_EQ(action2->Caption(), "Открыть");
    EXPECT_FALSE(action2->Enabled());
    EXPECT_EQ(c1->loadedCount + c2->loadedCount + main->loadedCount, 3);
  }
}

TEST(ComponentStreamTest, ValuesOfEveryKindConvertBothWays) {
  auto w = MakeOwned<TMemoryStream>();
  {
    // The writer lives in a block of its own, so it is gone before the bytes are taken from the
    // stream. The property names A to G exist in no class, which the conversion does not mind.
    auto writer = MakeOwned<TWriter>(w.get());
    writer->WriteSignature();
    writer->WriteStr("TTestWidget");
    writer->WriteStr("");
    writer->WritePropName("A");
    writer->WriteSingle(0.25f);
    writer->WritePropName("B");
    writer->WriteCurrency(-123456);  // -12.3456
    writer->WritePropName("C");
    writer->WriteDate(45000.5);
    writer->WritePropName("D");
    writer->WriteWideString(u"Дом'");
    writer->WritePropName("E");
    writer->WriteBinary(B("\x00\xff\x10"));
    writer->WritePropName("F");
    writer->WriteIdent("nil");
    writer->WritePropName("G");
    writer->WriteString(B("a\x98"));
    // The first end closes the properties, the second the empty list of children.
    writer->WriteListEnd();
    writer->WriteListEnd();
  }
  std::string bytes = BytesOf(w.get());
  std::string text = ToText(bytes);
  // The suffixes s, c and d keep single, currency and date apart from a plain float; without them
  // the way back could not choose the same type byte. In D each non-ASCII character becomes its
  // code, Д being 1044, and the quote is doubled inside quotes. In G the byte 0x98 becomes #152.
  EXPECT_EQ(text,
            "object TTestWidget\r\n"
            "  A = 0.25s\r\n"
            "  B = -12.3456c\r\n"
            "  C = 45000.5d\r\n"
            "  D = #1044#1086#1084''''\r\n"
            "  E = {\r\n"
            "    00FF10}\r\n"
            "  F = nil\r\n"
            "  G = 'a'#152\r\n"
            "end");
  EXPECT_EQ(ToBinary(text), bytes);
}

// An object whose property X is the extended of `mantissa` and
// `signExponent` (the format's two fields).
std::string ExtendedObject(uint64_t mantissa, uint16_t signExponent) {
  // After the class name come an empty object name and the property name X with its length 1.
  std::string bytes = B("TPF0\x0bTTestWidget\x00\x01X");
  bytes += static_cast<char>(TValueType::vaExtended);
  // Mantissa first, then sign and exponent, both with the low byte first, ten bytes in all. 1.5
  // would be 0xC000000000000000 and 0x3FFF, as in the fixture.
  PutFixed64(&bytes, mantissa);
  PutFixed16(&bytes, signExponent);
  return bytes + B("\x00\x00");
}

std::string ExtendedText(const std::string& value) {
  return "object TTestWidget\r\n  X = " + value + "\r\nend";
}

// Extended floats keep all 80 bits through the text form: the shortest text
// that reads back as the same value, denormals and the extremes included.
TEST(ComponentStreamTest, ExtendedFloatsSurviveTheTextFormBitForBit) {
  // The top mantissa bit, which an extended stores explicitly as its integer part. Normal values
  // have it set; with exponent 0 and the bit clear the value is a denormal.
  constexpr uint64_t kTop = uint64_t{1} << 63;
  // The value is mantissa / 2^63 * 2^(exponent - 16383). For 0xCCCCCCCCCCCCCCCD and 0x3FFB that is
  // about 1.6 * 2^-4 = 0.1. For an all-ones mantissa and 0x403E the power is 63, giving 2^64 - 1.
  struct Case {
    uint64_t mantissa;
    uint16_t signExponent;
    const char* text;
  } cases[] = {
      {0xAAAAAAAAAAAAAAABu, 0x3FFD, "0.33333333333333333334"},  // 1/3
      {kTop, 0x0001, "3.3621031431120935063e-4932"},            // 2^-16382
      {~uint64_t{0}, 0x7FFE, "1.189731495357231765e+4932"},     // the largest
      {~uint64_t{0}, 0xFFFE, "-1.189731495357231765e+4932"},    // and its negative
      {1, 0x0000, "4e-4951"},                                   // the smallest denormal
      {kTop - 1, 0x0000, "3.362103143112093506e-4932"},         // the largest denormal
      {0xCCCCCCCCCCCCCCCDu, 0x3FFB, "0.1"},                     // 0.1 as an extended
      {0, 0x8000, "-0.0"},                                      // negative zero
      {0, 0x0000, "0.0"},
      {~uint64_t{0}, 0x403E, "18446744073709551615.0"},  // 2^64 - 1: more digits than a double
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string bytes = ExtendedObject(c.mantissa, c.signExponent);
    const std::string text = ToText(bytes);
    EXPECT_EQ(text, ExtendedText(c.text));
    EXPECT_EQ(ToBinary(text), bytes);
  }

  // A spread of every exponent with random mantissas, normal and denormal.
  std::mt19937_64 random(20261218);
  // The generator has a fixed seed, so a failure comes back with the same values on the next run.
  for (int i = 0; i < 4000; ++i) {
    uint16_t exponent = static_cast<uint16_t>(random() % 0x7FFF);  // never the infinity's
    uint64_t mantissa = random();
    // Makes the pair a proper encoding: exponent 0 gets a clear top bit, any other exponent a set
    // one. Other combinations are not normalised and could not be expected to come back bit for
    // bit.
    mantissa = exponent == 0 ? mantissa & ~kTop : mantissa | kTop;
    // Odd rounds are negative, so both signs are covered evenly.
    const uint16_t signExponent = static_cast<uint16_t>(exponent | (i % 2 ? 0x8000 : 0));
    const std::string bytes = ExtendedObject(mantissa, signExponent);
    // ASSERT stops at the first mismatch and prints its two fields in hex, where EXPECT could
    // flood the log with thousands of lines.
    ASSERT_EQ(ToBinary(ToText(bytes)), bytes) << std::hex << mantissa << " " << signExponent;
  }

  // Typed text takes the nearest extended; beyond the range it is refused.
  EXPECT_EQ(ToBinary(ExtendedText("0.1")), ExtendedObject(0xCCCCCCCCCCCCCCCDu, 0x3FFB));
  // The largest extended is about 1.19e4932, so this can only be refused or turned into an
  // infinity, and the test insists on the refusal.
  EXPECT_THROW(ToBinary(ExtendedText("1e5000")), EParserError);
}

TEST(ComponentStreamTest, DamagedTextIsRefusedWithTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The messages are compared whole, line number included, so "\r\n" must count as one line break.
  // The second case has three hex digits, which do not make whole bytes.
  const Case cases[] = {
      {"object A: TTestWidget\r\n  Caption = 'open\r\nend",
       "Неверное строковое значение в строке 2"},
      {"object A: TTestWidget\r\n  Data = {0A1}\r\nend", "Неверное бинарное значение в строке 2"},
      {"object A: TTestWidget\r\n  Count = ,\r\nend", "Неверное значение свойства в строке 2"},
      {"object A: TTestWidget\r\n  Count 5\r\nend", "Ожидается \"=\" в строке 2"},
      {"thing A: TTestWidget end", "Ожидается \"object\" в строке 1"},
  };
  for (const Case& c : cases) {
    try {
      ToBinary(c.text);
      // Reached only if the text was accepted. An exception of another type is not caught here and
      // fails the test by itself.
      ADD_FAILURE() << c.text;
    } catch (const EParserError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
  // Nesting is bounded in text too.
  EXPECT_THROW(ToBinary("object A: TTestWidget\r\n  X = " + std::string(100000, '(')),
               EParserError);
  std::string objects;
  // The objects are never closed, so each one opens inside the one before it, 300 levels deep.
  for (int i = 0; i < 300; ++i) objects += "object TTestWidget\r\n";
  EXPECT_THROW(ToBinary(objects), EParserError);
  // Every cut of a valid text fails cleanly.
  std::string text = kFixtureText;
  // Stops one short of the full length, because the whole text is valid. The first round is the
  // empty text.
  for (size_t n = 0; n < text.size(); ++n) {
    EXPECT_THROW(ToBinary(text.substr(0, n)), EParserError) << n;
  }
  // A changed character gives a stream or the parser's error, never more.
  for (size_t i = 0; i < text.size(); ++i) {
    // Mostly characters that open a token or a nested value, so that a change in the middle sends
    // the parser down another path. The zero and 0xff bytes stand for input that is not text.
    for (char c : {'\0', '\'', '#', '(', '<', '{', '[', '9', '$', 'x', '\xff'}) {
      std::string damaged = text;
      damaged[i] = c;
      try {
        // Success is allowed as well: a changed letter inside 'abc', for instance, is just another
        // caption. An exception of any other type would escape and fail the test.
        ToBinary(damaged);
      } catch (const EParserError&) {
      }
    }
  }
}

TEST(ComponentStreamTest, TruncatedStreamsAreRefusedAndLeaveNothingBehind) {
  std::string bytes = Fixture();
  for (size_t n = 0; n < bytes.size(); ++n) {
    // Every proper prefix must fail, as even the last byte is needed: it closes the root's list of
    // children.
    EXPECT_THROW(Read(bytes.substr(0, n)), EReadError) << n;
    // Components made before the break have no owner outside the reader, so the reader must free
    // them when it throws. Checking after each length points at the exact cut that leaked.
    EXPECT_EQ(gLiveWidgets, 0) << n;
    EXPECT_THROW(ToText(bytes.substr(0, n)), EReadError) << n;
  }
  // Into an existing root: the root stays, the children read are freed.
  auto root = MakeOwned<TTestWidget>();
  // The three bytes cut are the ends of C's properties, of C's children and of W's children. C has
  // therefore been created with its link read when the stream runs out.
  EXPECT_THROW(Read(bytes.substr(0, bytes.size() - 3), root.get()), EReadError);
  EXPECT_EQ(root->ComponentCount(), 0);
  EXPECT_EQ(gLiveWidgets, 1);
}

TEST(ComponentStreamTest, CorruptedStreamsFailCleanly) {
  for (const std::string& bytes : {Fixture(), DescendantStream(), InlineStream()}) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      // 0x01 is a marker for flipping the lowest bit of the byte, so the length 0x0b becomes 0x0a.
      // The other three values replace the byte outright.
      for (int change : {0x00, 0xFF, 0x7F, 0x01}) {
        std::string damaged = bytes;
        damaged[i] = static_cast<char>(change == 0x01 ? damaged[i] ^ 0x01 : change);
        try {
          Read(damaged);
        } catch (const EFilerError&) {  // a read error, or a class unknown by name
        }
        // Holds after a successful read too, because the temporary owner returned by Read deletes
        // the tree at the end of that statement.
        EXPECT_EQ(gLiveWidgets, 0) << i;
        try {
          ToText(damaged);
        } catch (const EReadError&) {
        }
      }
    }
  }
}

TEST(ComponentStreamTest, NestingAndLengthsAreBounded) {
  // Children nested 100 deep are read; deeper than the limit they are not.
  auto nested = [](int levels) {
    std::string s = "TPF0";
    // One root plus `levels` descendants, each with an empty name and no properties. The zeros
    // added below close one list of children per component: nested(1) has two components and two
    // closing zeros.
    for (int i = 0; i <= levels; ++i) s += B("\x0bTTestWidget\x00\x00");
    return s + std::string(levels + 1, '\0');
  };
  EXPECT_EQ(gLiveWidgets, 0);
  EXPECT_NO_THROW(Read(nested(100)));
  EXPECT_THROW(Read(nested(300)), EReadError);
  EXPECT_EQ(gLiveWidgets, 0);
  // An unknown property whose value nests lists far too deep.
  std::string lists = B("TPF0\x0bTTestWidget\x00\x03"
                        "Odd") +
                      std::string(100000, '\x01');
  // The value is 100000 list openings in a row. Skipping it by recursion without a limit would
  // exhaust the stack instead of raising an error.
  EXPECT_THROW(Read(lists), EReadError);
  // A long string that claims more bytes than the stream has.
  std::string huge =
      B("TPF0\x0bTTestWidget\x00\x07"
        "Caption\x0c\xff\xff\xff\x7f");
  // The length bytes ff ff ff 7f mean 2147483647, far more than is left in the stream.
  EXPECT_THROW(Read(huge), EReadError);
  EXPECT_THROW(Read(B("TPF1\x0bTTestWidget\x00\x00\x00")), EReadError);
  EXPECT_THROW(Read(B("TPF0\x0bTTestWidget\x02W-\x00\x00")), EReadError);  // no identifier
  EXPECT_EQ(gLiveWidgets, 0);
}

TEST(ComponentStreamTest, UnknownClassesAndMethodsAreTheirOwnErrors) {
  EXPECT_THROW(Read(B("TPF0\x05TNope\x00\x00\x00")), EClassNotFound);
  // The class is registered, so the lookup succeeds, but it descends from TCollectionItem and
  // cannot be a root component.
  EXPECT_THROW(Read(B("TPF0\x09TTestItem\x00\x00\x00")), EReadError);
  // OnClick holds the identifier Nope, which no published method of TTestForm carries.
  std::string method = B("TPF0\x09TTestForm\x00\x07OnClick\x07\x04Nope\x00\x00");
  EXPECT_THROW(Read(method), EMethodNotFound);
  EXPECT_EQ(gLiveWidgets, 0);
}

TEST(ComponentStreamTest, DescendantsWriteOnlyWhatDiffersFromTheirAncestor) {
  // Two calls give trees that are equal except for the Count of X. The equal Caption "a" must then
  // be missing from the descendant's stream.
  auto build = [](int count) {
    auto base = MakeOwned<TTestWidget>();
    base->SetName("Base");
    auto* x = new TTestWidget(base.get());
    x->SetName("X");
    x->SetCaption("a");
    x->SetCount(count);
    return base;
  };
  Owned<TTestWidget> ancestor = build(1);
  Owned<TTestWidget> descendant = build(2);
  (new TTestWidget(descendant.get()))->SetName("Y");
  static_cast<TTestWidget*>(descendant->FindComponent("Y"))->SetCount(5);

  auto s = MakeOwned<TMemoryStream>();
  MakeOwned<TWriter>(s.get())->WriteDescendent(descendant.get(), ancestor.get());
  const std::string expected = DescendantStream();
  EXPECT_EQ(BytesOf(s.get()), expected);
  // The 36 characters reach just into the child's line, enough to see that root and X are both
  // marked as inherited.
  EXPECT_EQ(ToText(expected).substr(0, 36), "inherited Base: TTestWidget\r\n  inher");

  // Read over a fresh copy of the ancestor: X is found, Y is made.
  Owned<TTestWidget> fresh = build(1);
  // The result is `fresh` itself, which already has an owner here; release() keeps it from being
  // deleted twice.
  Read(expected, fresh.get()).release();
  auto* x = static_cast<TTestWidget*>(fresh->FindComponent("X"));
  EXPECT_EQ(x->Count(), 2);
  // Not in the stream: the value survives from the ancestor's copy, because the reader sets only
  // the properties it finds.
  EXPECT_EQ(x->Caption(), "a");
  ASSERT_NE(fresh->FindComponent("Y"), nullptr);
  // An inherited component that is not there is damage.
  EXPECT_THROW(Read(expected), EReadError);
  // Ancestor with X makes 2, descendant with X and Y makes 3, and the fresh copy, which gained Y,
  // another 3.
  EXPECT_EQ(gLiveWidgets, 2 + 3 + 3);  // nothing of the failed read is left
}

TEST(ComponentStreamTest, InlineComponentsAreRootsOfTheirOwnNames) {
  const std::string stream = InlineStream();
  Owned<TComponent> root = Read(stream);
  auto* r = static_cast<TTestWidget*>(root.get());
  auto* frame = static_cast<TTestWidget*>(r->FindComponent("Frame"));
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(frame->ComponentState() & csInline, 0);
  // The position stored before the frame was handed to the root through SetChildOrder.
  EXPECT_EQ(r->childOrder, 3);
  auto* inner = static_cast<TTestWidget*>(frame->FindComponent("Inner"));
  ASSERT_NE(inner, nullptr);
  // "Inner2" is looked up inside the frame. The root does not own a component of that name, so a
  // search from R would find nothing.
  EXPECT_EQ(inner->Link(), frame->FindComponent("Inner2"));
  // Inner and Inner2 are owned by the frame and do not count here.
  EXPECT_EQ(r->ComponentCount(), 1);

  std::string written = Write(r);
  // The first 19 bytes are the signature (4), the class name (12), the name R (2) and the end of
  // the properties (1). Bytes 19 to 21 are f6 02 03; the writer puts f4 there, inline without a
  // position.
  EXPECT_EQ(written, stream.substr(0, 19) + "\xf4" + stream.substr(22));
  EXPECT_NE(ToText(written).find("  inline Frame: TTestWidget\r\n"), std::string::npos);
  EXPECT_EQ(ToBinary(ToText(stream)), stream);
}

// --- hooks ---

TEST(ComponentStreamTest, ReaderErrorsCanBePassedOverThroughTheBus) {
  // A property the class does not have, with the value 1, followed by a valid Count of 7. To reach
  // Count after the error, the reader must first step over the unknown value.
  std::string bytes =
      B("TPF0\x0bTTestWidget\x01W\x05"
        "Bogus\x02\x01\x05"
        "Count\x02\x07\x00\x00");
  EXPECT_THROW(Read(bytes), EReadError);
  EXPECT_EQ(gLiveWidgets, 0);

  auto in = StreamOf(bytes);
  auto reader = MakeOwned<TReader>(in.get());
  std::string seen;
  struct Handler {
    std::string* seen;
    void Handle(TComEvent& e) {
      auto* d = static_cast<TEvent_Reader_Error*>(e.Data);
      *seen = d->Message;
      // Tells the reader to go on. Left false, the error would be raised as in the read above.
      d->Handled = true;
    }
  } handler{&seen};
  // The lambda captures nothing; the object it works on comes back through the first argument, as
  // given to ProcToEventHandler.
  auto proc = [](void* h, TComEvent& e) { static_cast<Handler*>(h)->Handle(e); };
  InstallEventHandler(reader.get(), kEvReaderError, ProcToEventHandler(&handler, proc));
  Owned<TComponent> w(reader->ReadRootComponent(nullptr));
  EXPECT_EQ(seen, "Свойство Bogus не существует");
  EXPECT_EQ(static_cast<TTestWidget*>(w.get())->Count(), 7);
}

TEST(ComponentStreamTest, LoadedContentIsWrittenOnlyForACopy) {
  auto form = MakeOwned<TTestForm>();
  form->SetName("F");
  auto* loaded = new TTestWidget(form.get());
  loaded->SetName("Inserted");
  loaded->SetContentLoaded(true);

  // The mark on the child keeps it out of the form's stream, so the copy has no components.
  EXPECT_EQ(Read(Write(form.get()))->ComponentCount(), 0);
  EXPECT_EQ(Read(Write(loaded))->Name(), "Inserted");  // a root is always written

  auto s = MakeOwned<TMemoryStream>();
  auto writer = MakeOwned<TWriter>(s.get());
  // Must be set before the write starts, as the writer consults it while it goes through the
  // children.
  writer->set_Attr(kAttrWriteLoadedContent, Variant(true));
  writer->WriteRootComponent(form.get());
  Owned<TComponent> copy = Read(BytesOf(s.get()));
  ASSERT_EQ(copy->ComponentCount(), 1);
  EXPECT_EQ(copy->Components(0)->Name(), "Inserted");
}

TEST(ComponentStreamTest, LoadedRunsOncePerComponentAtItsLastPlace) {
  auto a = MakeOwned<TTestWidget>();
  a->SetName("a");
  auto b = MakeOwned<TTestWidget>();
  b->SetName("b");
  gLoadedOrder.clear();
  // `a` appears twice and there is an empty entry, which has to be skipped.
  TLoadedList list{a.get(), b.get(), nullptr, a.get()};
  CallLoaded(list);
  // The call for `a` waits for its last entry, at index 3, and so comes after `b`.
  EXPECT_EQ(gLoadedOrder, (std::vector<std::string>{"b", "a"}));
  // The list itself is changed: the earlier duplicate is cleared to null.
  EXPECT_EQ(list[0], nullptr);

  // Global loading keeps the calls until it is told.
  gLoadedOrder.clear();
  BeginGlobalLoading();
  Owned<TComponent> one = Read(Fixture());
  Owned<TComponent> two = Read(Fixture());
  EXPECT_TRUE(gLoadedOrder.empty());
  // Runs the calls kept so far. Both trees must still be alive at this point, which is why they
  // are held in variables.
  NotifyGlobalLoading();
  EndGlobalLoading();
  EXPECT_EQ(gLoadedOrder, (std::vector<std::string>{"W", "C", "W", "C"}));
}

TEST(ComponentStreamTest, PathSegmentsAskTheComponent) {
  auto root = MakeOwned<TTestWidget>();
  auto* target = new TTestWidget(root.get());
  target->SetName("Target");
  // "owner", in any case, names the component the search has reached, here the root and below the
  // target.
  EXPECT_EQ(FindNestedComponent(root.get(), "owner"), root.get());
  EXPECT_EQ(FindNestedComponent(root.get(), "Target.Owner"), target);
  EXPECT_EQ(FindNestedComponent(root.get(), "Alias"), nullptr);

  auto proc = [](void* answer, TComEvent& e) {
    auto* d = static_cast<TEvent_Component_FindNestedComponent*>(e.Data);
    if (d->Name == "Alias") {
      d->Result = static_cast<TComponent*>(answer);
      // Set for "Alias" alone. For any other name the event stays unhandled and the usual search
      // by name goes on.
      e.Handled = true;
    }
  };
  InstallEventHandler(root.get(), kEvFindNestedComponent, ProcToEventHandler(target, proc));
  EXPECT_EQ(FindNestedComponent(root.get(), "Alias"), target);
  EXPECT_EQ(FindNestedComponent(root.get(), "Target"), target);  // the default still runs

  // A stream read into this root resolves its reference through the handler.
  std::string bytes =
      B("TPF0\x0bTTestWidget\x01R\x04Link\x07\x05"
        "Alias\x00\x00");
  Read(bytes, root.get()).release();
  EXPECT_EQ(static_cast<TTestWidget*>(root.get())->Link(), target);
}

TEST(ComponentStreamTest, GlobalReferencesResolveThroughTheBusOrTheirRoot) {
  const std::string bytes =
      B("TPF0\x0bTTestWidget\x01W\x04Link\x07\x0c"
        "Other.Target\x00\x00");
  auto other = MakeOwned<TTestWidget>();
  other->SetName("Other");
  auto* target = new TTestWidget(other.get());
  target->SetName("Target");
  // Has no name and differs from the component the name would lead to, so the check below can tell
  // which of the two ways gave the answer.
  auto* byBus = new TTestWidget(other.get());

  // A handler's Result comes before the lookup by root name.
  auto proc = [](void* answer, TComEvent& e) {
    auto* d = static_cast<TEvent_ResolveReference*>(e.Data);
    if (d->RootName == "Other" && d->Name == "Target") d->Result = static_cast<TComponent*>(answer);
  };
  InstallAppEventHandler(kEvResolveReference, ProcToEventHandler(byBus, proc));
  Owned<TComponent> w = Read(bytes);
  EXPECT_EQ(static_cast<TTestWidget*>(w.get())->Link(), byBus);
  EXPECT_EQ(GlobalFixupCount(), 0);
  // The handler is installed for the whole application. Left in place it would also answer the
  // reads below, and these need an unresolved reference.
  RemoveAppEventHandler(kEvResolveReference, ProcToEventHandler(byBus, proc));

  // Without a handler the reference waits until its root can be found.
  Owned<TComponent> late = Read(bytes);
  EXPECT_EQ(static_cast<TTestWidget*>(late.get())->Link(), nullptr);
  // The reference is kept in a global list, not dropped and not reported as an error.
  EXPECT_EQ(GlobalFixupCount(), 1);
  // Static, so that the lambda can use it without a capture. It is assigned anew on each run,
  // because `other` is a new object each time.
  static TComponent* sOther;
  sOther = other.get();
  TFindGlobalComponent find = [](const std::string& name) {
    return name == "Other" ? sOther : nullptr;
  };
  RegisterFindGlobalComponentProc(find);
  // Retries the pending references. The lookup function is registered just around this call, so
  // the next read finds no root named Other.
  GlobalFixupReferences();
  UnRegisterFindGlobalComponentProc(find);
  EXPECT_EQ(static_cast<TTestWidget*>(late.get())->Link(), target);

  // A pending reference goes with its instance.
  Owned<TComponent> dropped = Read(bytes);
  EXPECT_EQ(GlobalFixupCount(), 1);
  // Destroying the widget must also remove its entry, or a later retry would write to freed
  // memory. It also leaves the list empty for the tests that follow.
  dropped.reset();
  EXPECT_EQ(GlobalFixupCount(), 0);
}

TEST(ComponentStreamTest, TheReaderIsAskedForNamesItDidNotFind) {
  const std::string bytes =
      B("TPF0\x0bTTestWidget\x01W\x04Link\x07\x07"
        "Missing\x00\x00");
  auto answer = MakeOwned<TTestWidget>();
  auto in = StreamOf(bytes);
  auto reader = MakeOwned<TReader>(in.get());
  auto proc = [](void* a, TComEvent& e) {
    auto* d = static_cast<TEvent_Reader_FindComponentInstance*>(e.Data);
    // Supplying an instance settles the reference at once, so nothing is added to the global list,
    // as checked below.
    if (d->Name == "Missing") d->Instance = static_cast<TComponent*>(a);
  };
  InstallEventHandler(reader.get(), kEvReaderFindComponentInstance,
                      ProcToEventHandler(answer.get(), proc));
  Owned<TComponent> w(reader->ReadRootComponent(nullptr));
  EXPECT_EQ(static_cast<TTestWidget*>(w.get())->Link(), answer.get());
  EXPECT_EQ(GlobalFixupCount(), 0);
}

TEST(ComponentStreamTest, ReferenceNamesFollowTheNamingRuleAndTheWriterHook) {
  auto root = MakeOwned<TTestWidget>();
  root->SetName("Root");
  auto* frame = new TTestWidget(root.get());
  frame->SetName("Frame");
  auto* inner = new TTestWidget(frame);
  inner->SetName("Inner");
  auto other = MakeOwned<TTestWidget>();
  other->SetName("Other");
  auto* foreign = new TTestWidget(other.get());
  foreign->SetName("Foreign");
  auto lone = MakeOwned<TTestWidget>();
  lone->SetName("Lone");
  auto unnamed = MakeOwned<TTestWidget>();

  auto s = MakeOwned<TMemoryStream>();
  auto writer = MakeOwned<TWriter>(s.get());
  writer->WriteRootComponent(root.get());  // sets the lookup root
  struct Case {
    TComponent* c;
    const char* name;
  };
  // Names are relative to the lookup root, which itself is "Owner". A component in another tree
  // gets that tree's root name in front, and another root is written as "Lone.Owner". Without a
  // name there is nothing to refer to, and the result is empty.
  for (const Case& c :
       {Case{frame, "Frame"}, Case{root.get(), "Owner"}, Case{inner, "Frame.Inner"},
        Case{foreign, "Other.Foreign"}, Case{lone.get(), "Lone.Owner"}, Case{unnamed.get(), ""}}) {
    EXPECT_EQ(writer->GetComponentValue(c.c), c.name);
  }
  // The component is asked next, when the writer's handlers leave it.
  auto own = [](void*, TComEvent& e) {
    static_cast<TEvent_Component_GetPersistentName*>(e.Data)->Name = "Own";
    e.Handled = true;
  };
  InstallEventHandler(foreign, kEvGetPersistentName, ProcToEventHandler(own));
  EXPECT_EQ(writer->GetComponentValue(foreign), "Own");
  auto rename = [](void*, TComEvent& e) {
    auto* d = static_cast<TEvent_Component_GetPersistentName*>(e.Data);
    d->Name = "PTR$" + d->Component->Name();
    e.Handled = true;
  };
  // This handler belongs to the writer, so it would apply to every component asked for, while the
  // one above speaks for `foreign` alone.
  InstallEventHandler(writer.get(), kEvWriterGetPersistentName, ProcToEventHandler(rename));
  EXPECT_EQ(writer->GetComponentValue(inner), "PTR$Inner");
}

TEST(ComponentStreamTest, AMasterReaderCollectsTheReferences) {
  auto in = StreamOf(Fixture());
  auto master = MakeOwned<TReader>(in.get());
  // Both readers are attached to the same stream, but only this one reads from it. The master
  // serves to collect the references.
  auto nested = MakeOwned<TReader>(in.get());
  master->BeginReferences();
  nested->BeginReferences();
  // A reader that has its own collection of references open cannot be handed to a master; it must
  // end that first.
  EXPECT_THROW(nested->SetMasterReader(master.get()), ESContractViolated);
  nested->EndReferences();
  nested->SetMasterReader(master.get());
  Owned<TComponent> w(nested->ReadRootComponent(nullptr));
  auto* widget = static_cast<TTestWidget*>(w.get());
  EXPECT_EQ(widget->Link(), nullptr);  // waits for the master
  EXPECT_EQ(widget->loadedCount, 0);
  // Fills in the links first and then runs the postponed Loaded calls, so a component finds its
  // references set when it is told.
  master->FixupReferences();
  EXPECT_EQ(widget->Link(), widget->Components(0));
  EXPECT_EQ(widget->loadedCount, 1);
  // The master closes its collection after the fixups, and the nested reader is detached next,
  // while both still exist.
  master->EndReferences();
  nested->SetMasterReader(nullptr);
  EXPECT_FALSE(nested->HasFixups());
}

}  // namespace
