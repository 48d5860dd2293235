// Composite elements in the head file, NULL values, password changes, the
// permanent part's packing and the cache limits of a context.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/tables/index_builder.h"
#include "engine/tables/table_status.h"
#include "tests/engine/api/api_fixture.h"
#include "tests/engine/tables/journal_fixture.h"
#include "tests/support/file_bytes.h"

namespace {

using testsupport::ReadFile;

constexpr int32_t kStrict = 0x200;

// NAME text 200, CODE text 184, ONE 8-bit, N signed 32-bit; no keys yet.
tElementArray WideFields() {
  return {Elem("NAME", 0, 200, 0, 0, 0), Elem("CODE", 0, 184, 0, 0, 0),
          Elem("ONE", 0, 1, 0, 2, 0), Elem("N", 0, 4, 0, 7, 0)};
}

class TableKeysTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    tKsTable h = nullptr;
    tElementArray elems = WideFields();
    ASSERT_EQ(ksTableCreate(Path("W"), elems, "DK", "RK", "WK", 0, h), 0);
    ASSERT_EQ(ksTableClose(h), 0);
  }
  std::string Head() const { return ReadFile(Path("W.KSB")); }
  int16_t Append(std::vector<ELEMENT> elems) {
    return ksTableAgregateAppend(Path("W"), "RK", "WK", static_cast<int32_t>(elems.size()),
                                 elems.data());
  }
  // The head with `descs` after its elements and the element and key
  // counts raised by `elements` and `keys`.
  static std::string Grown(const std::string& head, int elements, int keys,
                           const std::string& descs) {
    auto count = [&](size_t at, int by) {
      return U16(static_cast<uint16_t>(static_cast<uint8_t>(head[at]) +
                                       256 * static_cast<uint8_t>(head[at + 1]) + by));
    };
    return head.substr(0, 10) + count(10, elements) + head.substr(12, 2) + count(14, keys) +
           head.substr(16) + descs;
  }
};

}  // namespace

TEST_F(TableKeysTest, AppendedElementsFollowTheFieldsInTheHead) {
  const std::string before = Head();
  // A group of NAME and CODE (384 bytes, the most), a unique key on
  // characters 3 to 7 of CODE; names keep letters and later digits only.
  ASSERT_EQ(Append({Elem("NC", 1, 2, 1, 0, 1), Elem("1C-3", 2, 3, 2, 5, 2)}), 0);
  EXPECT_EQ(Head(), Grown(before, 2, 2,
                          Desc("NC", 0x50, 0, 0, 2) + Desc("_C_3", 0xA0, 5, 1, 2)));

  // The table opens with its new keys.
  tKsTable h = nullptr;
  ASSERT_EQ(ksTableOpen(Path("W"), "RK", "WK", 0, h), 0);
  tElementArray elems;
  ASSERT_EQ(ksTableElementList(h, elems), 0);
  ASSERT_EQ(elems.size(), 6u);
  EXPECT_EQ(std::string(elems[4].Name), "NC");
  EXPECT_EQ(elems[5].Type, 5);
  ASSERT_EQ(ksTableClose(h), 0);

  // Replacing and removing work on composite elements only.
  std::vector<ELEMENT> one = {Elem("NN", 1, 2, 3, 0, 2)};
  EXPECT_EQ(ksTableAgregateModify(Path("W"), "RK", "WK", 1, 1, one.data()), kKsBadKeyNumber);
  EXPECT_EQ(ksTableAgregateModify(Path("W"), "RK", "WK", 6, 2, one.data()), kKsBadKeyNumber);
  ASSERT_EQ(ksTableAgregateModify(Path("W"), "RK", "WK", 5, 1, one.data()), 0);
  EXPECT_EQ(Head(), Grown(before, 2, 2,
                          Desc("NN", 0x60, 0, 2, 2) + Desc("_C_3", 0xA0, 5, 1, 2)));
  EXPECT_EQ(ksTableAgregateDelete(Path("W"), "RK", "WK", 1, 4), kKsBadKeyNumber);
  ASSERT_EQ(ksTableAgregateDelete(Path("W"), "RK", "WK", 1, 5), 0);
  EXPECT_EQ(Head(), Grown(before, 1, 1, Desc("_C_3", 0xA0, 5, 1, 2)));
  // Nothing to do, and a wrong write password.
  EXPECT_EQ(ksTableAgregateAppend(Path("W"), "RK", "WK", 0, nullptr), 0);
  EXPECT_EQ(ksTableAgregateAppend(Path("W"), "RK", "WK", 1, nullptr), kKsBadOperand);
  EXPECT_EQ(ksTableAgregateDelete(Path("W"), "RK", "XX", 1, 5), kKsBadPassword);
}

TEST_F(TableKeysTest, ABadElementIsRefusedAndTheHeadStaysAsItWas) {
  const std::string before = Head();
  const struct {
    const char* what;
    ELEMENT el;
  } bad[] = {
      {"385 bytes", Elem("K", 1, 3, 1, 0, 1)},
      {"a field", Elem("K", 0, 4, 0, 7, 1)},
      {"surrogate", Elem("K", 1, 2, 1, 0, 3)},
      {"no index mode", Elem("K", 1, 2, 1, 0, 0)},
      {"first field 0", Elem("K", 1, 2, 0, 0, 1)},
      {"beyond the fields", Elem("K", 1, 2, 4, 0, 1)},
      {"substring of a number", Elem("K", 2, 1, 4, 2, 1)},
      {"substring past the text", Elem("K", 2, 180, 2, 6, 1)},
  };
  for (const auto& c : bad) {
    // The good element before the bad one is not written either.
    EXPECT_EQ(Append({Elem("OK", 1, 2, 3, 0, 1), c.el}), kKsBadElement) << c.what;
    EXPECT_EQ(Head(), before) << c.what;
  }
}

TEST(NullValuesTest, FieldValuesAndTheirTest) {
  char v[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_EQ(ksNullField(7, kNullCapableFlag, 99, v), 0);
  EXPECT_EQ(std::string(v, 4), std::string(4, '\xFF'));
  EXPECT_EQ(ksIsFieldNull(7, 0, v), 1);
  ASSERT_EQ(ksNullField(7, 0, 99, v), 0);
  EXPECT_EQ(std::string(v, 4), std::string(4, '\0'));
  EXPECT_EQ(ksIsFieldNull(7, 0, v), 0);
  // A text takes the given length; a NULL text starts with the NULL byte.
  ASSERT_EQ(ksNullField(0, kNullCapableFlag, 5, v), 0);
  EXPECT_EQ(ksIsFieldNull(0, 5, v), 1);
  ASSERT_EQ(ksNullField(0, 0, 5, v), 0);
  EXPECT_EQ(std::string(v, 5), "     ");
  EXPECT_EQ(ksIsFieldNull(0, 5, v), 0);
  EXPECT_EQ(ksNullField(12, 0, 4, v), kKsBadFieldType);
  EXPECT_EQ(ksNullField(-1, 0, 4, v), kKsBadFieldType);
  EXPECT_EQ(ksIsFieldNull(12, 4, v), kKsBadFieldType);
}

TEST_F(ApiTest, NullRecordWritesEveryFieldInOrder) {
  tKsTable h = nullptr;
  // A: 32-bit able to hold NULL (flag A on a unique key); T: text of 3; B:
  // 16-bit.
  tElementArray elems = {Elem("A", 0, 4, 0, 7, 0x82), Elem("T", 0, 3, 0, 0, 0),
                         Elem("B", 0, 2, 0, 4, 0)};
  ASSERT_EQ(ksTableCreate(Path("N"), elems, "", "", "", 0, h), 0);
  std::string rec(10, 'x');
  ASSERT_EQ(ksNullRecord(h, rec.data()), 0);
  EXPECT_EQ(rec, std::string(4, '\xFF') + "   " + std::string(2, '\0') + "x");
  ASSERT_EQ(ksTableClose(h), 0);
}

TEST_F(ApiTest, PasswordChangesTakeEffectAndWrongOnesChangeNothing) {
  tKsTable h = nullptr;
  ASSERT_EQ(Create("P", 0, h), 0);
  ASSERT_EQ(ksTableClose(h), 0);
  const std::string head = ReadFile(Path("P.KSB"));
  EXPECT_EQ(ksChangeWritePassword(Path("P"), "RK", "XX", "NW"), kKsBadPassword);
  EXPECT_EQ(ksChangeReadPassword(Path("P"), "WK", "XX", "NR"), kKsBadPassword);
  EXPECT_EQ(ReadFile(Path("P.KSB")), head);

  ASSERT_EQ(ksChangeWritePassword(Path("P"), "RK", "WK", "NW"), 0);
  EXPECT_EQ(ksTableOpen(Path("P"), "RK", "WK", kStrict, h), kKsBadPassword);
  ASSERT_EQ(ksTableOpen(Path("P"), "RK", "NW", kStrict, h), 0);
  ASSERT_EQ(ksTableClose(h), 0);
  ASSERT_EQ(ksChangeReadPassword(Path("P"), "NW", "RK", "NR"), 0);
  EXPECT_EQ(ksTableOpen(Path("P"), "RK", "NW", 0, h), kKsBadPassword);
  ASSERT_EQ(ksTableOpen(Path("P"), "NR", "NW", kStrict, h), 0);
  ASSERT_EQ(ksTableClose(h), 0);
  // Only the two password images changed.
  const std::string now = ReadFile(Path("P.KSB"));
  EXPECT_EQ(now.substr(0, 26), head.substr(0, 26));
  EXPECT_EQ(now.substr(42), head.substr(42));
  int32_t mask = 0;
  ASSERT_EQ(ksTableHeadPswd(Path("P"), mask), 0);
  EXPECT_EQ(mask, 7);
}

TEST_F(ApiTest, PackModeIsChosenBeforeThePermanentPartExists) {
  tKsTable h = nullptr;
  ASSERT_EQ(Create("K", 0, h), 0);
  tElementArray elems;
  ASSERT_EQ(ksTableElementList(h, elems), 0);
  const int32_t fields = 5;
  std::vector<uint8_t> flags(fields + 1, 0);
  flags[3] = 7;
  tTableInfo info;
  ASSERT_EQ(ksTableInfo(h, info), 0);
  std::string defaults(static_cast<size_t>(info.RecordLength + 3), 'd');
  std::vector<uint8_t> got = {9};
  EXPECT_EQ(ksGetKDTPackMode(h, got, nullptr), kKsBadOperand);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(ksSetKDTPackMode(h, flags.data(), fields - 1, defaults.data()), kKsBadOperand);
  ASSERT_EQ(ksSetKDTPackMode(h, flags.data(), fields, defaults.data()), 0);
  ASSERT_EQ(ksTableClose(h), 0);

  // A permanent part written plainly: no flags, and no new packing.
  tTabHandle t = nullptr;
  ASSERT_EQ(CreateSample(Path("S"), t), 0);
  WritePermanentPart(Path("S"), t, {SampleRecord("A", 1, 1)});
  ASSERT_EQ(ksTableOpen(Path("S"), "RK", "WK", 0, h), 0);
  got = {9};
  ASSERT_EQ(ksGetKDTPackMode(h, got, nullptr), 0);
  EXPECT_TRUE(got.empty());
  std::vector<uint8_t> four(4, 1);
  EXPECT_EQ(ksSetKDTPackMode(h, four.data(), 3, defaults.data()), kKsBadOperand);
  ASSERT_EQ(ksTableClose(h), 0);
}

TEST(CacheLimitsTest, ContextLimitsAndNone) {
  int32_t a = 1, b = 1, c = 1;
  ksGetCacheLimits(nullptr, a, b, c);
  EXPECT_EQ(a + b + c, 0);
  TempDir dir;
  INIT init = StartParams(dir.path(), "ST");
  init.MaxCRSize = 300;
  init.CRPoolSize = 4000;
  init.PPoolSize = 5000;
  ApiContext ks(init);
  ASSERT_EQ(ks.status(), 0);
  ksGetCacheLimits(ks.ref(), a, b, c);
  EXPECT_EQ(a, 300);
  EXPECT_EQ(b, 4000);
  EXPECT_EQ(c, 5000);
}

// A table with records and indexes takes a new key: its indexes go, and a
// build over the new elements makes it whole again.
TEST_F(ApiTest, ANewKeyOfATableWithRecordsIsIndexedByARebuild) {
  tKsTable h = nullptr;
  ASSERT_EQ(Create("R", 0x1000, h), 0);
  int32_t i = 0;
  std::function<int32_t(char*)> fill = [&](char* record) -> int32_t {
    if (i == 50) return 0;
    const std::string name = "Guest " + std::to_string(i) + std::string(20, ' ');
    std::memcpy(record + 7, name.data(), 20);
    EncodeFixed32(record + 27, static_cast<uint32_t>(i++ % 7));
    return 1;
  };
  const tAddFunc method = tAddFunc::FromFunctionPointer(
      [](void* data, char* record) -> int32_t {
        return (*static_cast<std::function<int32_t(char*)>*>(data))(record);
      },
      &fill);
  ASSERT_EQ(ksLoadRecords(h, 0, method, kLoadBuildIndexes), 0);
  ASSERT_EQ(ksTableClose(h), 0);
  // SUM and CITY as a unique pair would not hold; as a key it does.
  std::vector<ELEMENT> key = {Elem("SC", 1, 2, 3, 0, 1)};
  ASSERT_EQ(ksTableAgregateAppend(Path("R"), "RK", "WK", 1, key.data()), 0);
  EXPECT_EQ(ksTableOpen(Path("R"), "RK", "WK", 0, h), kKsNotIndexed);
  tTabHandle t = nullptr;
  ASSERT_EQ(amTableOpen(Path("R"), "RK", "WK", t, kOpenMaintain), 0);
  EXPECT_EQ(BuildTableIndexes(**t, 0, nullptr), 0);
  ASSERT_EQ(amTableClose(t), 0);
  ASSERT_EQ(ksTableOpen(Path("R"), "RK", "WK", 0, h), 0);
  tTab& table = **reinterpret_cast<tTabHandle>(h);
  ASSERT_NE(table.Index(8), nullptr);
  EXPECT_NO_THROW(table.Index(8)->CheckCRC());
  ASSERT_EQ(ksTableClose(h), 0);
}
