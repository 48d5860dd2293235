// Limit factories: limits stored and read back through the component
// stream, the classes of older streams, flags, and stored limits whose
// size cannot be right.
#include "uiframework/requests/limit_factories.h"

#include <gtest/gtest.h>

#include "core/dates/old_sdate.h"
#include "dblayer/requests/req_const.h"
#include "descriptions/components/factory.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "tests/support/error_text.h"

namespace {

std::string Stream(TComponent* c) {
  TMemoryStream s;
  WriteComponentToStream(&s, c);
  return std::string(s.Memory(), static_cast<size_t>(s.Size()));
}

Owned<TAbstractLimitFactory> Read(const std::string& bytes) {
  TMemoryStream s;
  s.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Writing leaves the position at the end of the stream, so without the rewind the reader would
  // find nothing.
  s.SetPosition(0);
  return Owned<TAbstractLimitFactory>(
      As<TAbstractLimitFactory>(ReadComponentFromStream(&s, nullptr)));
}

// A limit stored and read back as a new limit.
Owned<tLimit> RoundTrip(tLimit* limit, std::string* bytes = nullptr) {
  // The reader looks classes up by the name in the stream, so the factory classes have to be
  // registered before Read.
  RegisterRequestFactoryClasses();
  Owned<TComponent> f(factory::CreateFactoryByObject(limit, nullptr, "LoLimit"));
  std::string stored = Stream(f.get());
  if (bytes != nullptr) *bytes = stored;
  // The factory made by Read is destroyed at the end of this statement, so the returned limit has
  // to stand on its own afterwards.
  return Owned<tLimit>(Read(stored)->RecoverLimit(nullptr));
}

uint16_t Date(tLimit* limit) { return DecodeFixed16(static_cast<const char*>(limit->Value())); }

TEST(LimitFactories, ConstantDateRoundTripsAndTheOldNameConvertsIt) {
  char value[2];
  // 42930 is 0xA7B2, which is stored as the bytes B2 A7.
  EncodeFixed16(value, 42930);
  tLimit limit(lfHigh, indDate, 2, value);
  std::string bytes;
  Owned<tLimit> back = RoundTrip(&limit, &bytes);
  EXPECT_EQ(back->ClassName(), std::string("tLimit"));
  EXPECT_EQ(back->GetDataType(), indDate);
  EXPECT_EQ(back->Size(), 2u);
  EXPECT_EQ(Date(back.get()), 42930);
  EXPECT_EQ(back->Flags(), lfHigh | lfError) << "every limit read back waits for its set-up";
  // The same stream under the class name of older streams, in other case.
  std::string old = bytes;
  // Class names in the stream carry a length byte: 0x10 is 16 for tLimitFactory_1v and 0x0D is 13
  // for TLIMITFACTORY. The byte has to change together with the name, or the reader would take the
  // wrong number of characters. The letter after each escape is no hex digit, so it ends the
  // escape.
  const std::string name = "\x10tLimitFactory_1v";
  ASSERT_NE(old.find(name), std::string::npos);
  old.replace(old.find(name), name.size(), "\x0DTLIMITFACTORY");
  Owned<TAbstractLimitFactory> f = Read(old);
  EXPECT_EQ(f->ClassName(), std::string("TLimitFactory"));
  Owned<tLimit> converted(f->RecoverLimit(nullptr));
  // The class name alone brings about the conversion: the value in the edited stream is still
  // 42930.
  EXPECT_EQ(Date(converted.get()), ConvertOldSDateValue(42930));
}

TEST(LimitFactories, ParametersStoreTheirNameAndNoValue) {
  tParamLimit param(0, "Дата");
  std::string bytes;
  Owned<tLimit> back = RoundTrip(&param, &bytes);
  // Both searches look for property names; the parameter's own name is Cyrillic and cannot match
  // "Data".
  EXPECT_EQ(bytes.find("wSize"), std::string::npos);
  EXPECT_EQ(bytes.find("Data"), std::string::npos);
  auto* p = dynamic_cast<tParamLimit*>(back.get());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->ParamName(), "Дата");
  EXPECT_TRUE(p->HasFlag(lfVirtual));
  EXPECT_TRUE(p->HasFlag(lfError));
  tGParamLimit global(0, "Станция");
  EXPECT_NE(dynamic_cast<tGParamLimit*>(RoundTrip(&global).get()), nullptr);
}

TEST(LimitFactories, RelativeDateKeepsItsSettingsAndOnlyTheSubLimitsItHas) {
  char three[4];
  EncodeFixed32(three, 3);
  // The last argument is the offset sub-limit, a 32-bit 3 that comes back at index 1. Index 0 is
  // the base sub-limit, which is not given, so its property must be missing from the stream.
  auto* rel = new tRelLimit(0, indDate, false, 1, 2, true, new tLimit(0, indLongInt, 4, three));
  Owned<tLimit> owner(rel);
  std::string bytes;
  Owned<tLimit> back = RoundTrip(rel, &bytes);
  EXPECT_NE(bytes.find("OffsetSubLimit"), std::string::npos);
  EXPECT_EQ(bytes.find("BaseSubLimit"), std::string::npos);
  auto* r = dynamic_cast<tRelLimit*>(back.get());
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->FromStart());
  EXPECT_EQ(r->Period(), 1);
  EXPECT_EQ(r->OffsetUnit(), 2);
  EXPECT_TRUE(r->Backward());
  EXPECT_EQ(r->GetSubLimit(0), nullptr);
  ASSERT_NE(r->GetSubLimit(1), nullptr);
  EXPECT_EQ(DecodeFixed32(static_cast<const char*>(r->GetSubLimit(1)->Value())), 3u);
}

TEST(LimitFactories, FlagsOutsideTheLimitBitsCannotBeStored) {
  RegisterRequestFactoryClasses();
  // 0x201 sets bits 0 and 9, while the mask 0x1F0 covers bits 4 to 8. Both bits fall outside it,
  // so the message carries the whole 0x201.
  tLimit limit(0x201, indBoolean, 1, nullptr);
  EXPECT_EQ(
      ErrorText([&] { Owned<TComponent> f(factory::CreateFactoryByObject(&limit, nullptr, "")); }),
      Format(_SUnknownLimitFlags, 0x201 & ~0x1F0));
}

TEST(LimitFactories, AStoredSizeThatIsNotTheTypesIsRefused) {
  struct Stored {
    DataType type;
    int32_t spec;
    int32_t size;
    Variant data;
    int expected;  // the type's size; 0: accepted
  };
  // A text takes one byte more than its length, so a spec of 39 needs 40 and a stored 41 is
  // refused. Size 0 is refused for a text that has data but accepted for the date that has none.
  const Stored cases[] = {
      {indASCII, 0, 0, Variant("abc"), 257},  // a text without its length
      {indLongInt, 4, 8, Variant(1), 4},
      {indASCII, 39, 41, Variant("abc"), 40},
      {indASCII, 39, 40, Variant("abc"), 0},
      {indASCII, 255, 10, Variant("abc"), 0},  // a shorter value in the type's buffer
      {indASCII, 0, 257, Variant("abc"), 0},   // the type's own length
      {indDate, 2, 0, Variant(), 0},           // no value at all
  };
  for (const Stored& c : cases) {
    tLimitFactory_1v f;
    f.SetfType(c.type);
    f.SetfSpec(c.spec);
    f.SetwSize(c.size);
    f.SetData(c.data);
    if (c.expected != 0) {
      EXPECT_EQ(ErrorText([&] { Owned<tLimit> l(f.RecoverLimit(nullptr)); }),
                Format(_SLimitSizeMismatch, c.size, static_cast<int>(c.type), c.expected));
      continue;
    }
    Owned<tLimit> limit(f.RecoverLimit(nullptr));
    // The limit gets the full size of its type even when less was stored: with spec 255, a stored
    // size of 10 does not stay 10.
    EXPECT_EQ(limit->Size(), c.size == 0 ? 0 : SizeOfLimitValue(c.type, limit->Spec()));
    EXPECT_EQ(limit->Value() == nullptr, c.size == 0);
    if (c.size > 0) {
      // The accepted cases with a size are all texts, so four bytes can be compared, terminator
      // included. The explicit length keeps the zero byte in the expected string.
      EXPECT_EQ(std::string(static_cast<char*>(limit->Value()), 4), std::string("abc\0", 4));
    }
  }
}

}  // namespace
