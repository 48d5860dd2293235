// Component streams: the record layout byte for byte, value kinds, trees with
// references and events, defined properties, lists, compression, the
// resource form and the failures of reading.
#include "lib/components/filer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/components/class_registry.h"
#include "lib/components/list.h"
#include "lib/compress/component_zlib_stream.h"
#include "lib/streams/memory_stream.h"
#include "lib/streams/stream_errors.h"
#include "platform/rtl/coding.h"
#include "tests/lib/components/stream_builder.h"

enum TShade : uint8_t { shRed, shGreen, shBlue };
KALO_ENUM_TYPE(TShade, "TShade", {"shRed", "shGreen", "shBlue"})

namespace {

const TTypeInfo kShadesType{tkSet, "TShades", {"shRed", "shGreen", "shBlue"}, nullptr};
const TTypeInfo kColorType{tkInteger, "TColor", {}, nullptr};
const TIdentMapEntry kColors[] = {{0, "clBlack"}, {0xFF, "clRed"}};
bool ColorToInt(const std::string& ident, int32_t& value) {
  return components::IdentToInt(ident, value, kColors);
}
bool ColorToIdent(int32_t value, std::string& ident) {
  return components::IntToIdent(value, ident, kColors);
}

// An object inside TItem reached only through a dotted property path.
class TInner : public tPersistent {
  KALO_CLASS(TInner, tPersistent)
 public:
  int32_t Level() const { return level_; }
  void SetLevel(int32_t v) { level_ = v; }

 private:
  int32_t level_ = 0;
};

// A component with a property of every kind that streams carry.
class TItem : public tSComponent {
  KALO_CLASS(TItem, tSComponent)
 public:
  static inline int live = 0;
  TItem() : TItem(nullptr) {}
  explicit TItem(tSComponent* owner) : tSComponent(owner), inner_(MakeOwned<TInner>()) { ++live; }
  ~TItem() override { --live; }

  int32_t Count() const { return count_; }
  void SetCount(int32_t v) {
    if (v == 13) throw EListError("unlucky");
    count_ = v;
  }
  std::string Caption() const { return caption_; }
  void SetCaption(std::string v) { caption_ = std::move(v); }
  double Ratio() const { return ratio_; }
  void SetRatio(double v) { ratio_ = v; }
  char Letter() const { return letter_; }
  void SetLetter(char v) { letter_ = v; }
  bool Flag() const { return flag_; }
  void SetFlag(bool v) { flag_ = v; }
  TShade Shade() const { return shade_; }
  void SetShade(TShade v) { shade_ = v; }
  int32_t color = 0;
  uint32_t Shades() const { return shades_; }
  void SetShades(uint32_t v) { shades_ = v; }
  TItem* Partner() const { return partner_; }
  void SetPartner(TItem* v) { partner_ = v; }
  TInner* Inner() const { return inner_.get(); }
  int32_t Computed() const { return 99; }  // read-only: never written
  tNotifyEvent OnPing() const { return onPing_; }
  void SetOnPing(tNotifyEvent v) { onPing_ = v; }
  void hnd_Ping(TObject*) { ++pings; }

  std::string blob;
  int pings = 0;
  TItem* TItem1 = nullptr;  // a published field named like a stored name

  void DefineProperties(tFiler* filer) override {
    filer->DefineBinaryProperty("Blob", tStreamProc::Bind<&TItem::ReadBlob>(this),
                                tStreamProc::Bind<&TItem::WriteBlob>(this), !blob.empty());
  }

 private:
  void ReadBlob(tStream* s) {
    blob.resize(s->Size());
    s->ReadBuffer(blob.data(), s->Size());
  }
  void WriteBlob(tStream* s) { s->WriteBuffer(blob.data(), static_cast<int32_t>(blob.size())); }

  int32_t count_ = 0;
  std::string caption_;
  double ratio_ = 0;
  char letter_ = 0;
  bool flag_ = false;
  TShade shade_ = shRed;
  uint32_t shades_ = 0;
  TItem* partner_ = nullptr;
  Owned<TInner> inner_;
  tNotifyEvent onPing_;
};

// Never registered.
class TLoose : public tSComponent {
  KALO_CLASS(TLoose, tSComponent)
 public:
  TLoose() = default;
  explicit TLoose(tSComponent* owner) : tSComponent(owner) {}
};

// Written under its own name, read back as TItem through an alias: its
// properties around Count are ones that TItem lacks or takes another kind.
class TItemV2 : public tSComponent {
  KALO_CLASS(TItemV2, tSComponent)
 public:
  std::string Apple() const { return std::string(300, 'a'); }
  void SetApple(std::string) {}
  int32_t Count() const { return 42; }
  void SetCount(int32_t) {}
  std::string Ratio() const { return "not a number"; }
  void SetRatio(std::string) {}
  int32_t Zoo() const { return 7; }
  void SetZoo(int32_t) {}
};

}  // namespace

KALO_PUBLISHED(TInner) { p.Property("Level", &TInner::Level, &TInner::SetLevel); }

KALO_PUBLISHED(TItem) {
  p.Property("Count", &TItem::Count, &TItem::SetCount);
  p.Property("Caption", &TItem::Caption, &TItem::SetCaption);
  p.Property("Ratio", &TItem::Ratio, &TItem::SetRatio);
  p.Property("Letter", &TItem::Letter, &TItem::SetLetter);
  p.Property("Flag", &TItem::Flag, &TItem::SetFlag);
  p.Property("Shade", &TItem::Shade, &TItem::SetShade);
  p.OrdProperty(
      "Shades", &kShadesType,
      [](const TObject* o) { return int64_t(static_cast<const TItem*>(o)->Shades()); },
      [](TObject* o, int64_t v) { static_cast<TItem*>(o)->SetShades(uint32_t(v)); });
  p.OrdProperty(
      "Color", &kColorType,
      [](const TObject* o) { return int64_t(static_cast<const TItem*>(o)->color); },
      [](TObject* o, int64_t v) { static_cast<TItem*>(o)->color = int32_t(v); });
  p.Property("Partner", &TItem::Partner, &TItem::SetPartner);
  p.Property("Inner", &TItem::Inner);
  p.Property("Computed", &TItem::Computed);
  p.Event<tNotifyEvent>("OnPing", "tNotifyEvent", &TItem::OnPing, &TItem::SetOnPing);
  p.Method<tNotifyEvent, &TItem::hnd_Ping>("hnd_Ping");
  p.Field("TItem1", &TItem::TItem1);
}

KALO_PUBLISHED(TItemV2) {
  p.Property("Apple", &TItemV2::Apple, &TItemV2::SetApple);
  p.Property("Count", &TItemV2::Count, &TItemV2::SetCount);
  p.Property("Ratio", &TItemV2::Ratio, &TItemV2::SetRatio);
  p.Property("Zoo", &TItemV2::Zoo, &TItemV2::SetZoo);
}

namespace {

using namespace stream_builder;

Owned<tList> ReadAll(tStream& s, tSComponent* root = nullptr) {
  auto reader = MakeOwned<tReader>(&s);
  reader->ReadSignature();
  return reader->ReadComponentList(root);
}

template <class E, class F>
std::string MessageOf(F f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return "no exception";
}

class FilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    components::RegisterClasses(
        {TItem::StaticClass(), tList::StaticClass(), tStrings::StaticClass()});
    components::RegisterClassAlias(TItem::StaticClass(), "TItemV2");
    static const bool colors = [] {
      components::RegisterIntegerConsts(&kColorType, &ColorToInt, &ColorToIdent);
      return true;
    }();
    (void)colors;
    TItem::live = 0;
  }
  void TearDown() override { EXPECT_EQ(TItem::live, 0) << "components leaked or freed twice"; }
};

TEST_F(FilerTest, LoneComponentIsEightySixBytes) {
  auto c = MakeOwned<tSComponent>();
  auto s = MakeOwned<tMemoryStream>();
  WriteComponent(*s, c.get(), coNone);

  std::string expected = "SFF0\x01";
  for (uint32_t w : {28, 72, 74, 76, 78, 80, 0}) PutFixed32(&expected, w);
  expected += StrValue("tSComponent0") + std::string("\x02\x00", 2) + StrValue("tSComponent") +
              StrValue("tSComponent") + std::string("\x02\x00", 2);
  expected += kEmptyList + kEmptyList + kEmptyList + kEmptyList + kNull;
  ASSERT_EQ(expected.size(), 86u);
  EXPECT_EQ(Bytes(*s), expected);

  s->SetPosition(0);
  auto loaded = ReadAll(*s);
  ASSERT_EQ(loaded->Count(), 1);
  EXPECT_EQ(loaded->GetName(0), "tSComponent0");
  FreeObject(loaded->GetObject(0));
}

void WriteAbc(void*, tStream* s) { s->WriteBuffer("abc", 3); }

TEST_F(FilerTest, ValueKindsByteForByte) {
  const std::string s255(255, 'x'), s256(256, 'y');
  const struct {
    void (*write)(tWriter*, const std::string&, const std::string&);
    std::string bytes;
  } cases[] = {
      {[](tWriter* w, auto&, auto&) { w->WriteInteger(127); }, "\x02\x7F"},
      {[](tWriter* w, auto&, auto&) { w->WriteInteger(128); }, std::string("\x03\x80\x00", 3)},
      {[](tWriter* w, auto&, auto&) { w->WriteInteger(-128); }, "\x02\x80"},
      {[](tWriter* w, auto&, auto&) { w->WriteInteger(-129); }, "\x03\x7F\xFF"},
      {[](tWriter* w, auto&, auto&) { w->WriteInteger(32767); }, "\x03\xFF\x7F"},
      {[](tWriter* w, auto&, auto&) { w->WriteInteger(32768); },
       std::string("\x04\x00\x80\x00\x00", 5)},
      {[](tWriter* w, auto&, auto&) { w->WriteInteger(-32769); }, "\x04\xFF\x7F\xFF\xFF"},
      {[](tWriter* w, auto& a, auto&) { w->WriteString(a); }, "\x06\xFF" + s255},
      {[](tWriter* w, auto&, auto& b) { w->WriteString(b); },
       std::string("\x0C\x00\x01\x00\x00", 5) + s256},
      {[](tWriter* w, auto&, auto&) { w->WriteString(""); }, std::string("\x06\x00", 2)},
      {[](tWriter* w, auto&, auto&) { w->WriteIdent("TRUE"); }, "\x09"},
      {[](tWriter* w, auto&, auto&) { w->WriteIdent("false"); }, "\x08"},
      {[](tWriter* w, auto&, auto&) { w->WriteIdent("Nil"); }, "\x0D"},
      {[](tWriter* w, auto&, auto&) { w->WriteIdent("alTop"); },
       "\x07\x05"
       "alTop"},
      {[](tWriter* w, auto&, auto&) { w->WriteFloat(-2.0); },
       std::string("\x05\x00\x00\x00\x00\x00\x00\x00\x80\x00\xC0", 11)},
      {[](tWriter* w, auto&, auto&) { w->WriteChar('Q'); }, "\x06\x01Q"},
      {[](tWriter* w, auto&, auto&) { w->WriteBinary(tStreamProc::FromFunction<&WriteAbc>()); },
       std::string("\x0A\x03\x00\x00\x00"
                   "abc",
                   8)},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto s = MakeOwned<tMemoryStream>();
    auto writer = MakeOwned<tWriter>(s.get());
    cases[i].write(writer.get(), s255, s256);
    EXPECT_EQ(Bytes(*s), cases[i].bytes) << "case " << i;
  }
}

TEST_F(FilerTest, ReaderReadsWhatTheWriterWrote) {
  auto s = MakeOwned<tMemoryStream>();
  auto writer = MakeOwned<tWriter>(s.get());
  for (int32_t v : {0, 127, 128, -129, 32768, INT32_MIN}) writer->WriteInteger(v);
  writer->WriteString(std::string(256, 'q'));
  writer->WriteIdent("nil");
  writer->WriteFloat(0.1);
  writer->WriteInteger(3);  // a float may come as an integer
  writer->WriteBoolean(true);
  s->SetPosition(0);
  auto reader = MakeOwned<tReader>(s.get());
  for (int32_t v : {0, 127, 128, -129, 32768, INT32_MIN}) EXPECT_EQ(reader->ReadInteger(), v);
  EXPECT_EQ(reader->ReadString(), std::string(256, 'q'));
  EXPECT_EQ(reader->ReadIdent(), "nil");
  EXPECT_EQ(reader->ReadFloat(), 0.1);
  EXPECT_EQ(reader->ReadFloat(), 3.0);
  EXPECT_TRUE(reader->ReadBoolean());
  EXPECT_THROW(reader->ReadValue(), EStreamError);  // the end
}

TEST_F(FilerTest, StringPropertiesBySizeAndEmptyOnesAbsent) {
  const struct {
    size_t length;
    std::string marker;  // the property record as it must appear
  } cases[] = {
      {255, Name("Caption") + B({vaString, 255})},
      {256, Name("Caption") + B({vaLString, 0, 1, 0, 0})},
  };
  for (const auto& c : cases) {
    auto item = MakeOwned<TItem>();
    item->SetCaption(std::string(c.length, 'c'));
    auto s = MakeOwned<tMemoryStream>();
    WriteComponent(*s, item.get(), coNone);
    EXPECT_NE(Bytes(*s).find(c.marker), std::string::npos) << c.length;
  }
  auto item = MakeOwned<TItem>();
  auto s = MakeOwned<tMemoryStream>();
  WriteComponent(*s, item.get(), coNone);
  EXPECT_EQ(Bytes(*s).find("Caption"), std::string::npos);
  EXPECT_EQ(Bytes(*s).find("Computed"), std::string::npos);  // no write accessor
  EXPECT_NE(Bytes(*s).find(Name("Count") + B({vaInt8, 0})), std::string::npos);  // 0 is written
}

TEST_F(FilerTest, TreeWithEveryKindAndEventsRoundTrips) {
  auto root = MakeOwned<TItem>();
  auto* b = new TItem(root.get());
  auto* c = new TItem(root.get());
  root->SetCount(1000);
  root->SetCaption("Привет");
  root->SetRatio(2.5);
  root->SetLetter('Z');
  root->SetFlag(true);
  root->SetShade(shBlue);
  root->SetShades(0b101);
  root->SetPartner(b);
  root->blob = std::string("\x00\x01\x02", 3);
  b->SetPartner(root.get());
  b->SetCount(-70000);
  b->SetOnPing(tNotifyEvent::Bind<&TItem::hnd_Ping>(c));

  auto s = MakeOwned<tMemoryStream>();
  WriteComponent(*s, root.get(), coNone);
  s->SetPosition(0);
  auto* copy = As<TItem>(ReadComponent(*s, nullptr));
  ASSERT_NE(copy, nullptr);
  Owned<TItem> owned(copy);
  EXPECT_EQ(copy->Count(), 1000);
  EXPECT_EQ(copy->Caption(), "Привет");
  EXPECT_EQ(copy->Ratio(), 2.5);
  EXPECT_EQ(copy->Letter(), 'Z');
  EXPECT_TRUE(copy->Flag());
  EXPECT_EQ(copy->Shade(), shBlue);
  EXPECT_EQ(copy->Shades(), 0b101u);
  EXPECT_EQ(copy->blob, std::string("\x00\x01\x02", 3));
  EXPECT_EQ(copy->ComponentState() & csLoading, 0);

  ASSERT_EQ(copy->GetComponentCount(), 2);
  auto* b2 = As<TItem>(copy->GetComponent(0));
  auto* c2 = As<TItem>(copy->GetComponent(1));
  ASSERT_TRUE(b2 && c2);
  EXPECT_EQ(b2->Owner(), copy);
  EXPECT_EQ(copy->Partner(), b2);
  EXPECT_EQ(b2->Partner(), copy);
  EXPECT_EQ(b2->Count(), -70000);
  EXPECT_EQ(copy->TItem1, b2);  // the field named like b's stored name
  ASSERT_TRUE(b2->OnPing());
  b2->OnPing()(b2);
  EXPECT_EQ(c2->pings, 1);
}

TEST_F(FilerTest, IntegerConstantsTravelAsIdentifiers) {
  for (int32_t color : {0xFF, 0x7F}) {
    auto item = MakeOwned<TItem>();
    item->color = color;
    auto s = MakeOwned<tMemoryStream>();
    WriteComponent(*s, item.get(), coNone);
    bool named = Bytes(*s).find(Name("Color") + B({vaIdent}) + Name("clRed")) != std::string::npos;
    EXPECT_EQ(named, color == 0xFF);
    s->SetPosition(0);
    Owned<TItem> copy(As<TItem>(ReadComponent(*s, nullptr)));
    EXPECT_EQ(copy->color, color);
  }
}

TEST_F(FilerTest, MutualReferencesWrittenOnceAndRestored) {
  auto a = MakeOwned<TItem>();
  auto b = MakeOwned<TItem>();
  a->SetPartner(b.get());
  b->SetPartner(a.get());
  auto s = MakeOwned<tMemoryStream>();
  WriteComponent(*s, a.get(), coNone);
  s->SetPosition(0);
  auto loaded = ReadAll(*s);
  ASSERT_EQ(loaded->Count(), 2);
  Owned<TItem> a2(As<TItem>(loaded->GetObject(0)));
  Owned<TItem> b2(As<TItem>(loaded->GetObject(1)));
  EXPECT_EQ(a2->Partner(), b2.get());
  EXPECT_EQ(b2->Partner(), a2.get());
  EXPECT_EQ(b2->Owner(), nullptr);

  // Only the first comes back from ReadComponent: the other, which nothing
  // else would free, is owned by it (TearDown counts the live items).
  s->SetPosition(0);
  Owned<TItem> a3(As<TItem>(ReadComponent(*s, nullptr)));
  ASSERT_NE(a3, nullptr);
  auto* b3 = a3->Partner();
  ASSERT_NE(b3, nullptr);
  EXPECT_EQ(b3->Partner(), a3.get());
  EXPECT_EQ(b3->Owner(), a3.get());
}

TEST_F(FilerTest, ReferenceOrderIsDepthFirstThroughChildrenThenObjects) {
  // A's partner, B's child, is reached through A before B itself.
  auto root = MakeOwned<TItem>();
  auto* a = new TItem(root.get());
  auto* b = new TItem(root.get());
  auto* a1 = new TItem(a);
  auto* b1 = new TItem(b);
  a->SetPartner(b1);
  int order = 0;
  for (TItem* item : {root.get(), a, a1, b1, b}) item->SetCount(order++);
  auto s = MakeOwned<tMemoryStream>();
  WriteComponent(*s, root.get(), coNone);
  s->SetPosition(0);
  auto loaded = ReadAll(*s);
  Owned<TItem> copy(As<TItem>(loaded->GetObject(0)));  // owns the others
  ASSERT_EQ(loaded->Count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(As<TItem>(loaded->GetObject(i))->Count(), i);
}

TEST_F(FilerTest, ComponentOwningTheFirstIsNotAdopted) {
  // The first component's owner is written through an object property and
  // owns it again after reading; it is reached through Owner().
  auto b = MakeOwned<TItem>();
  auto* a = new TItem(b.get());
  a->SetPartner(b.get());
  auto s = MakeOwned<tMemoryStream>();
  WriteComponent(*s, a, coNone);
  s->SetPosition(0);
  auto* a2 = As<TItem>(ReadComponent(*s, nullptr));
  ASSERT_NE(a2, nullptr);
  ASSERT_NE(a2->Owner(), nullptr);
  EXPECT_EQ(a2->Owner(), a2->Partner());
  EXPECT_EQ(a2->GetComponentCount(), 0);
  FreeObject(a2->Owner());
}

TEST_F(FilerTest, ReadIntoAGivenRoot) {
  auto source = MakeOwned<TItem>();
  source->SetCount(5);
  new TItem(source.get());
  auto s = MakeOwned<tMemoryStream>();
  WriteComponent(*s, source.get(), coNone);

  auto root = MakeOwned<TItem>();
  s->SetPosition(0);
  EXPECT_EQ(ReadComponent(*s, root.get()), root.get());
  EXPECT_EQ(root->Count(), 5);
  EXPECT_EQ(root->GetComponentCount(), 1);
}

TEST_F(FilerTest, UnregisteredClassIsLeftOutWithItsChildren) {
  auto root = MakeOwned<TItem>();
  auto* loose = new TLoose(root.get());
  new TItem(loose);
  new TItem(root.get());

  auto s = MakeOwned<tMemoryStream>();
  WriteComponent(*s, root.get(), coNone);
  EXPECT_EQ(Bytes(*s).find("TLoose"), std::string::npos);
  s->SetPosition(0);
  auto loaded = ReadAll(*s);
  EXPECT_EQ(loaded->Count(), 2);  // the root and its registered child
  Owned<TObject> copy(loaded->GetObject(0));
  EXPECT_EQ(As<TItem>(copy.get())->GetComponentCount(), 1);

  auto all = MakeOwned<tMemoryStream>();
  WriteComponent(*all, root.get(), coNone, /*allClasses=*/true);
  EXPECT_NE(Bytes(*all).find("TLoose"), std::string::npos);
}

TEST_F(FilerTest, UnknownClassRaisesAndFreesWhatWasRead) {
  // Second record of an unknown class: the first, already made, is freed.
  std::string stream = Body({Record("TItem", 0, ""), Record("TNowhere", 1, "")});
  auto s = StreamOf(stream);
  EXPECT_EQ(MessageOf<EClassNotFound>([&] { ReadAll(*s); }), "Класс \"TNowhere\" не найден");

  // First record unknown, with a root given: the same error, the root kept.
  auto root = MakeOwned<TItem>();
  auto s2 = StreamOf(Body({Record("TNowhere", 0, "")}));
  EXPECT_EQ(MessageOf<EClassNotFound>([&] { ReadAll(*s2, root.get()); }),
            "Класс \"TNowhere\" не найден");
}

bool SkipRecord(void*, tReader*, const Exception&) { return true; }

TEST_F(FilerTest, LoaderHandlerSkipsAFailedRecord) {
  ComponentLoaderExceptionHandler = tLoaderExceptionHandler::FromFunction<&SkipRecord>();
  auto s =
      StreamOf(Body({Record("TItem", 0, ""), Record("TNowhere", 1, ""), Record("TItem", 2, "")}));
  auto loaded = ReadAll(*s);
  ComponentLoaderExceptionHandler = tLoaderExceptionHandler();
  ASSERT_EQ(loaded->Count(), 3);
  EXPECT_EQ(loaded->GetObject(1), nullptr);
  FreeObject(loaded->GetObject(0));
  FreeObject(loaded->GetObject(2));
}

TEST_F(FilerTest, MissingAndMismatchedPropertiesAreSkipped) {
  auto v2 = MakeOwned<TItemV2>();
  auto s = MakeOwned<tMemoryStream>();
  WriteComponent(*s, v2.get(), coNone, /*allClasses=*/true);
  s->SetPosition(0);
  Owned<TItem> item(As<TItem>(ReadComponent(*s, nullptr)));  // through the alias
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Count(), 42);   // read between an unknown long string and an unknown integer
  EXPECT_EQ(item->Ratio(), 0.0);  // a string for a float property is skipped
}

TEST_F(FilerTest, DottedPathsAndUnclaimedValuesOfEveryKind) {
  std::string props = Name("Inner.Level") + B({vaInt8, 9});  // through an object property
  props += Name("Bogus") + B({vaList, vaInt8, 1, vaBinary, 1, 0, 0, 0, 'z', vaNull});
  props += Name("Junk") + B({vaSet, 1, 'a', 0});
  props += Name("Count") + B({vaInt8, 5});
  auto s = StreamOf(Body({Record("TItem", 0, props)}));
  auto loaded = ReadAll(*s);
  Owned<TItem> item(As<TItem>(loaded->GetObject(0)));
  EXPECT_EQ(item->Inner()->Level(), 9);
  EXPECT_EQ(item->Count(), 5);
}

struct ErrorPolicy {
  bool handle;
  int offered = 0;
  void OnError(tReader*, const std::string& message, bool& handled) {
    ++offered;
    EXPECT_EQ(message, "unlucky");
    handled = handle;
  }
};

TEST_F(FilerTest, PropertyErrorsGoToTheReadersHandler) {
  std::string props = Name("Count") + B({vaInt8, 13}) + Name("Caption") + StrValue("ok");
  for (bool handle : {true, false}) {
    auto s = StreamOf(Body({Record("TItem", 0, props)}));
    ErrorPolicy policy{handle};
    auto reader = MakeOwned<tReader>(s.get());
    reader->OnError = tReaderError::Bind<&ErrorPolicy::OnError>(&policy);
    reader->ReadSignature();
    if (handle) {
      auto loaded = reader->ReadComponentList();
      Owned<TItem> item(As<TItem>(loaded->GetObject(0)));
      EXPECT_EQ(item->Caption(), "ok");  // went on after the failed property
    } else {
      EXPECT_THROW(reader->ReadComponentList(), EListError);
    }
    EXPECT_EQ(policy.offered, 1);
  }
}

TEST_F(FilerTest, DamagedStreamsRaiseReadErrors) {
  std::string good = Body({Record("TItem", 0, "")});
  std::string zeroLength = good;
  EncodeFixed32(&zeroLength[5 + 20], 0);  // a record that would never advance
  std::string hugeString =
      Body({Record("TItem", 0, Name("A") + B({vaLString, 0xFF, 0xFF, 0xFF, 0x7F}))});
  for (const std::string& bytes : {std::string("SFF1"), zeroLength, hugeString}) {
    auto s = StreamOf(bytes);
    EXPECT_THROW(ReadAll(*s), EReadError);
  }
}

TEST_F(FilerTest, DamagedChildrenSectionsNeverFreeTwice) {
  const std::string names = Name("Names") +
                            B({vaList, vaInt8, 2, vaString, 1, 'a', vaString, 1, 'b', vaNull}) +
                            Name("TInfo") + StrValue("TItem");
  const std::string cases[] = {
      Body({Record("TItem", 0, "", {{0, 0x0400}})}),  // a component inside itself
      Body({Record("TItem", 0, "", {{1, 0x0400}}), Record("TItem", 1, "", {{0, 0x0400}})}),
      Body({Record("tList", 0, names, {{1, 0x0400}, {1, 0x0400}}), Record("TItem", 1, "")}),
      Body({Record("TItem", 0, "", {{2, 0x0400}}), Record("tList", 1, names, {{2, 0x0400}}),
            Record("TItem", 2, "")}),  // owned, then held by an owning list
      Body({Record("tList", 0, "", {{1, 0x0400}}), Record("TItem", 1, "")}),  // untyped list
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto s = StreamOf(cases[i]);
    EXPECT_THROW(ReadAll(*s), EReadError) << "case " << i;
  }

  // A list given as root keeps nothing that the failed read frees.
  auto root = MakeOwned<tList>();
  root->SetItemType(ClassTypeInfo(TItem::StaticClass()));
  auto s = StreamOf(
      Body({Record("tList", 0, "", {{1, 0x0400}}), Record("TItem", 1, "", {{1, 0x0400}})}));
  EXPECT_THROW(ReadAll(*s, root.get()), EReadError);
  EXPECT_EQ(root->Count(), 0);
}

TEST_F(FilerTest, ListItemTypeCannotChangeOnceItemsExist) {
  // Integer items first, then a class type: the numbers must never be
  // freed as objects.
  const std::string numbers = Name("TInfo") + StrValue("Cardinal") +
                              B({vaInt8, tkInteger, vaInt8, 2, vaInt8, 1, vaInt8, 2});
  const std::string cases[] = {
      numbers + Name("TInfo") + StrValue("TItem"),
      numbers + Name("TInfo") + StrValue("TObject"),
  };
  for (const std::string& props : cases) {
    auto s = StreamOf(Body({Record("tList", 0, props)}));
    EXPECT_THROW(ReadAll(*s), EReadError);
  }
  // A list given as root with objects of its own keeps them and their type.
  auto root = MakeOwned<tList>();
  root->SetItemType(ClassTypeInfo(TItem::StaticClass()));
  root->Add(new TItem());
  auto s = StreamOf(Body({Record("tList", 0, numbers)}));
  EXPECT_THROW(ReadAll(*s, root.get()), EReadError);
  EXPECT_EQ(root->ItemType()->ClassType, TItem::StaticClass());
  ASSERT_EQ(root->Count(), 1);
  EXPECT_NE(As<TItem>(root->GetObject(0)), nullptr);

  // Declaring the type again, or before any item, is fine.
  for (const std::string& props :
       {numbers + numbers, Name("TInfo") + StrValue("TItem") + numbers}) {
    auto again = StreamOf(Body({Record("tList", 0, props)}));
    auto loaded = ReadAll(*again);
    Owned<tList> list(As<tList>(loaded->GetObject(0)));
    EXPECT_EQ(list->ItemType()->Kind, tkInteger);
    EXPECT_EQ(list->Count(), 2);
  }
}

TEST_F(FilerTest, LongOwnershipChainsReadAndFree) {
  constexpr int kDepth = 100000;
  {
    auto s = StreamOf(Chain("TItem", kDepth));
    Owned<TItem> first(As<TItem>(ReadComponent(*s, nullptr)));
    int depth = 1;
    for (tSComponent* c = first.get(); c->GetComponentCount() > 0; c = c->GetComponent(0)) ++depth;
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(TItem::live, kDepth);
  }
  EXPECT_EQ(TItem::live, 0);

  // Written back byte for byte.
  {
    components::RegisterClass(tSComponent::StaticClass());
    const std::string bytes = Chain("tSComponent", kDepth);
    auto s = StreamOf(bytes);
    Owned<tSComponent> first(ReadComponent(*s, nullptr));
    auto out = MakeOwned<tMemoryStream>();
    WriteComponent(*out, first.get(), coNone);
    EXPECT_TRUE(Bytes(*out) == bytes);
  }

  // Owning lists, each holding the next.
  {
    std::vector<std::string> records;
    for (int i = 0; i < kDepth; ++i) {
      records.push_back(Record("tList", i, Name("TInfo") + StrValue("tList"),
                               {{std::min(i + 1, kDepth - 1), kChildOwned}}));
    }
    records.back() = Record("tList", kDepth - 1, "");
    auto s = StreamOf(Body(records));
    Owned<tList> first(As<tList>(ReadComponent(*s, nullptr)));
    int depth = 1;
    for (tList* l = first.get(); l->Count() > 0; l = As<tList>(l->GetObject(0))) ++depth;
    EXPECT_EQ(depth, kDepth);
  }

  // The last one placing the first inside itself closes a loop: refused,
  // and everything read so far is freed once.
  std::vector<std::string> records;
  for (int i = 0; i + 1 < kDepth; ++i)
    records.push_back(Record("TItem", i, "", {{i + 1, kChildOwned}}));
  records.push_back(Record("TItem", kDepth - 1, "", {{0, kChildOwned}}));
  auto s = StreamOf(Body(records));
  EXPECT_THROW(ReadAll(*s), EReadError);
}

TEST_F(FilerTest, EveryCutOrFlippedByteLoadsOrRaisesWithoutLeaks) {
  // Owners, an owning named list, references both ways and an event.
  auto root = MakeOwned<TItem>();
  auto* a = new TItem(root.get());
  auto* list = new tList(root.get());
  list->SetItemType(ClassTypeInfo(TItem::StaticClass()));
  list->SetNamed(true);
  auto* b = new TItem();
  list->AddName(b, "b");
  a->SetPartner(b);
  b->SetPartner(a);
  b->SetCaption("подпись");
  a->SetOnPing(tNotifyEvent::Bind<&TItem::hnd_Ping>(root.get()));
  for (tCompressOption compress : {coNone, coDefault}) {
    auto s = MakeOwned<tMemoryStream>();
    WriteComponent(*s, root.get(), compress);
    const std::string bytes = Bytes(*s);
    CutAndFlipEachByte(Bytes(*s), [](const std::string& data) {
      auto in = StreamOf(data);
      Owned<tSComponent> c(ReadComponent(*in, nullptr));
    });
  }
  root.reset();
}

TEST_F(FilerTest, ManyLooseComponentsReadAndFree) {
  // None has an owner: the first adopts the others, or, when the last
  // record fails, all are freed.
  constexpr int kCount = 100000;
  std::vector<std::string> records;
  for (int i = 0; i < kCount; ++i) records.push_back(Record("TItem", i, ""));
  {
    auto s = StreamOf(Body(records));
    Owned<TItem> first(As<TItem>(ReadComponent(*s, nullptr)));
    EXPECT_EQ(first->GetComponentCount(), kCount - 1);
  }
  records.push_back(Record("TLoose", kCount, ""));
  auto s = StreamOf(Body(records));
  EXPECT_THROW(ReadComponent(*s, nullptr), EClassNotFound);
}

TEST_F(FilerTest, CompressedBodyWithImplausiblePlainSizeRaises) {
  auto item = MakeOwned<TItem>();
  item->SetCaption("packed");
  auto s = MakeOwned<tMemoryStream>();
  WriteComponent(*s, item.get(), coDefault);
  const std::string bytes = Bytes(*s);
  ASSERT_EQ(bytes.substr(0, 8), "SFF0SPZP");
  // The plain size of the compressed-stream header beyond what the data
  // holds: no memory is taken for it, and the read fails; one byte short of
  // it fails as well.
  const uint32_t plainSize = DecodeFixed32(&bytes[8 + 4]);
  for (uint32_t size : {0x7FFFFFF0u, plainSize + 1, plainSize - 1}) {
    SCOPED_TRACE(size);
    std::string damaged = bytes;
    EncodeFixed32(&damaged[8 + 4], size);
    auto d = StreamOf(damaged);
    EXPECT_THROW(ReadAll(*d), szlib::EDecompressionError);
  }
  std::string negative = bytes;
  EncodeFixed32(&negative[8 + 4], 0x80000000u);
  auto d = StreamOf(negative);
  EXPECT_THROW(ReadAll(*d), EReadError);
  // Packed data cut short fails as a decompression error.
  auto cut = StreamOf(bytes.substr(0, bytes.size() - 4));
  EXPECT_THROW(ReadAll(*cut), szlib::EDecompressionError);
}

TEST_F(FilerTest, NamedListOfComponentsRoundTrips) {
  auto list = MakeOwned<tList>();
  list->SetItemType(ClassTypeInfo(TItem::StaticClass()));
  list->SetNamed(true);
  for (int i = 0; i < 2; ++i) {
    auto* item = new TItem();
    item->SetCount(10 + i);
    list->AddName(item, i == 0 ? "первый" : "второй");
  }
  auto s = MakeOwned<tMemoryStream>();
  WriteComponent(*s, list.get(), coNone);
  s->SetPosition(0);
  Owned<tList> copy(As<tList>(ReadComponent(*s, nullptr)));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->Named());
  ASSERT_EQ(copy->Count(), 2);
  EXPECT_EQ(copy->GetName(0), "первый");
  EXPECT_EQ(copy->GetName(1), "второй");
  EXPECT_EQ(copy->ItemType()->ClassType, TItem::StaticClass());
  EXPECT_EQ(As<TItem>(copy->GetObject(1))->Count(), 11);
}

TEST_F(FilerTest, IntegerListAndStringsRoundTrip) {
  auto numbers = MakeOwned<tList>();
  numbers->SetItemType(TypeInfoOf<int32_t>());
  numbers->SetDuplicates(dupAccept);
  const int32_t values[] = {1, 300, -5, 70000, 1};
  for (int32_t v : values) numbers->Add(IntItem(v));
  auto s = MakeOwned<tMemoryStream>();
  WriteComponent(*s, numbers.get(), coNone);
  s->SetPosition(0);
  Owned<tList> copy(As<tList>(ReadComponent(*s, nullptr)));
  ASSERT_EQ(copy->Count(), 5);
  EXPECT_EQ(copy->ItemType()->Kind, tkInteger);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(static_cast<int32_t>(ItemInt(copy->Get(i))), values[i]);

  auto strings = MakeOwned<tStrings>();
  strings->SetTextStr("один\r\nдва\r\n");
  auto s2 = MakeOwned<tMemoryStream>();
  WriteComponent(*s2, strings.get(), coNone);
  s2->SetPosition(0);
  Owned<tStrings> copy2(As<tStrings>(ReadComponent(*s2, nullptr)));
  EXPECT_EQ(copy2->GetTextStr(), "один\r\nдва\r\n");
}

TEST_F(FilerTest, OlderNamesFormIsRead) {
  // "Names" as the count and bare short strings, without the list.
  std::string props = Name("Names") + B({vaInt8, 2, 1, 'a', 1, 'b'});
  auto s = StreamOf(Body({Record("tList", 0, props)}));
  auto loaded = ReadAll(*s);
  Owned<tList> list(As<tList>(loaded->GetObject(0)));
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->GetName(1), "b");
}

TEST_F(FilerTest, CompressionBySize) {
  // The body's size without the caption's bytes, measured once.
  auto probe = MakeOwned<TItem>();
  probe->SetCaption(std::string(1000, 'p'));
  auto ps = MakeOwned<tMemoryStream>();
  WriteComponent(*ps, probe.get(), coNone);
  int32_t overhead = ps->Size() - 4 - 1000;

  const struct {
    int32_t body;
    tCompressOption option;
    bool packed;
  } cases[] = {
      {16384, coSizeBased, false},
      {16385, coSizeBased, true},
      {16385, coNone, false},
      {0, coDefault, true},  // even an empty component
  };
  for (const auto& c : cases) {
    auto item = MakeOwned<TItem>();
    if (c.body > 0) item->SetCaption(std::string(c.body - overhead, 'k'));
    auto s = MakeOwned<tMemoryStream>();
    WriteComponent(*s, item.get(), c.option);
    std::string bytes = Bytes(*s);
    EXPECT_EQ(bytes.compare(0, 8, "SFF0SPZP") == 0, c.packed) << c.body;
    if (!c.packed && c.body > 0) {
      EXPECT_EQ(s->Size() - 4, c.body);
    }
    s->SetPosition(0);
    Owned<TItem> copy(As<TItem>(ReadComponent(*s, nullptr)));
    EXPECT_EQ(copy->Caption(), item->Caption());
    EXPECT_EQ(s->Position(), s->Size());
  }
}

TEST_F(FilerTest, ResourceFormLayout) {
  auto item = MakeOwned<TItem>();
  auto s = MakeOwned<tMemoryStream>();
  WriteComponentRes(*s, "form", item.get(), coNone);
  std::string bytes = Bytes(*s);

  std::string prefix;
  PutFixed32(&prefix, 0);
  PutFixed32(&prefix, 32);
  for (uint16_t v : std::initializer_list<uint16_t>{0xFFFF, 0, 0xFFFF, 0}) PutFixed16(&prefix, v);
  prefix.append(16, '\0');
  std::string entry;
  PutFixed32(&entry, static_cast<uint32_t>(bytes.size() - 32 - 38));
  PutFixed32(&entry, 38);  // 2 x 4 + 30
  for (uint16_t v : std::initializer_list<uint16_t>{0xFFFF, 86, 'F', 'O', 'R', 'M', 0})
    PutFixed16(&entry, v);
  PutFixed32(&entry, 0);
  PutFixed16(&entry, 0x1010);
  PutFixed16(&entry, 0);
  PutFixed32(&entry, 0);
  PutFixed32(&entry, 0);
  ASSERT_EQ(entry.size(), 38u);
  EXPECT_EQ(bytes.substr(0, 32), prefix);
  EXPECT_EQ(bytes.substr(32, 38), entry);
  EXPECT_EQ(bytes.substr(70, 4), "SFF0");

  Owned<TItem> copy(As<TItem>(ReadComponentRes(*s, nullptr)));
  EXPECT_NE(copy, nullptr);

  // A header size that points past the end (or wraps) is damage.
  for (uint32_t size : {0x7FFFFFF0u, 0xFFFFFFFFu, uint32_t(bytes.size() - 31)}) {
    SCOPED_TRACE(size);
    std::string damaged = bytes;
    EncodeFixed32(&damaged[36], size);
    auto d = StreamOf(damaged);
    EXPECT_THROW(ReadComponentRes(*d, nullptr), EReadError);
  }
}

TEST_F(FilerTest, RegistryNamesAndAliases) {
  EXPECT_EQ(components::GetClass("titem"), TItem::StaticClass());
  EXPECT_EQ(components::GetClass("TItemV2"), TItem::StaticClass());
  EXPECT_EQ(components::GetClass("tSComponent"), tSComponent::StaticClass());  // an ancestor
  EXPECT_EQ(components::GetClass("TLoose"), nullptr);
  EXPECT_EQ(MessageOf<EClassNotFound>([] { components::FindClass("TLoose"); }),
            "Класс \"TLoose\" не найден");

  // Another class under a taken name.
  static const TClassInfo clash{"TITEM", tSComponent::StaticClass(), nullptr};
  EXPECT_EQ(MessageOf<EFilerError>([] { components::RegisterClass(&clash); }),
            "Класс с именем \"TITEM\" уже существует");
}

}  // namespace
