/*
 * Checks selections on sets of records against filters written out over data the tests know in
 * full. Record n is element n - 1 of Rows, Sections or Articles, so an expected set of record
 * numbers can be built without asking the selection. A selection starts from a receiver that may
 * already be narrowed, and either changes it in place or returns a new set. Further tests cover
 * masks on a numeric field, the refusals of the mdbapi calls and the kinds that follow
 * hierarchical codes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>

#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/smab.h"
#include "lib/masks/str_search.h"
#include "tests/dblayer/requests/result_fixture.h"

namespace {

using Set = std::set<int32_t>;
using dbtest::NumberRow;

class SelectTest : public dbtest::NumbersFixture {};

// Passed to Select as an untyped pointer, so the compiler cannot check the signature: it must stay
// the one the selection calls. It gets the address of the stored 4-byte value; 1 keeps the record,
// 0 drops it.
int32_t KeepOdd(void*, const void* value) {
  return DecodeFixed32(static_cast<const char*>(value)) % 2 == 1 ? 1 : 0;
}
// Keeps records whose two group values are equal modulo 7.
bool SameMod7(void*, tIARecord* record) {
  const auto a = static_cast<int32_t>(DecodeFixed32(record->GetFieldAddr(1)));
  const auto b = static_cast<int32_t>(DecodeFixed32(record->GetFieldAddr(2)));
  return a % 7 == b % 7;
}

TEST_F(SelectTest, EveryKindAgreesWithABruteForceFilter) {
  Start();
  Fill(100000, 42, 500);
  std::map<int32_t, int> occurs;
  int32_t minGroup = 1 << 30, maxGroup = -1;
  for (const NumberRow& r : Rows) {
    ++occurs[r.Group];
    minGroup = std::min(minGroup, r.Group);
    maxGroup = std::max(maxGroup, r.Group);
  }
  const int32_t a = 120, b = 180, two = 2, lots = 1 << 30, zero = 0, one = 200, fewer = 199;
  const int32_t most = std::max_element(occurs.begin(), occurs.end(), [](auto& x, auto& y) {
                         return x.second < y.second;
                       })->second;
  const int32_t entryLo = most - 20, entryHi = most;
  // want stays null for the distinct case, since which record stands for a value is left open and
  // only the values can be checked. v1 and v2 point at the locals above, which must outlive the
  // loop.
  struct Case {
    const char* name;
    RequestType type;
    const void* v1;
    const void* v2;
    std::function<bool(const NumberRow&)> want;
    bool distinct = false;
    bool grouped = false;
  };
  // Both ends count. With lo above hi, as with 200 and 199, nothing is inside, which gives the two
  // cases with the upper bound below the lower their empty and full results.
  auto in = [](int32_t x, int32_t lo, int32_t hi) { return lo <= x && x <= hi; };
  const Case cases[] = {
      {"equal", slEqual, &a, nullptr, [&](auto& r) { return r.Group == a; }},
      {"between excludes", slBetween, &a, &b, [&](auto& r) { return a < r.Group && r.Group < b; }},
      {"in range includes", slInRange, &a, &b, [&](auto& r) { return in(r.Group, a, b); }},
      {"not in range", slNotInRange, &a, &b, [&](auto& r) { return !in(r.Group, a, b); }},
      {"greater", slGreat, &b, nullptr, [&](auto& r) { return r.Group > b; }},
      {"less or equal", slLessEqual, &a, nullptr, [&](auto& r) { return r.Group <= a; }},
      {"not equal", slNotEqual, &a, nullptr, [&](auto& r) { return r.Group != a; }},
      {"minimum", slMin, nullptr, nullptr, [&](auto& r) { return r.Group == minGroup; }},
      {"maximum", slMax, nullptr, nullptr, [&](auto& r) { return r.Group == maxGroup; }},
      {"entry in list", slEntryInList, &entryLo, &entryHi,
       [&](auto& r) { return in(occurs[r.Group], entryLo, entryHi); }},
      {"entry in list from 0", slEntryInList, &zero, &lots, [](auto&) { return true; }},
      {"entry in list, upper below lower", slEntryInList, &one, &fewer,
       [](auto&) { return false; }},
      {"not entry in list", slNotEntryInList, &two, &entryHi,
       [&](auto& r) { return !in(occurs[r.Group], 2, entryHi); }},
      {"not entry in list, upper below lower", slNotEntryInList, &one, &fewer,
       [](auto&) { return true; }},
      {"user filter", slUserRequest, reinterpret_cast<const void*>(&KeepOdd), nullptr,
       [](auto& r) { return r.Group % 2 == 1; }},
      {"distinct", slDistinct, nullptr, nullptr, nullptr, true},
      {"group user filter", slUserRequest, reinterpret_cast<const void*>(&SameMod7), nullptr,
       [](auto& r) { return r.Group % 7 == r.Group2 % 7; }, false, true},
  };
  const auto all = Where([](auto&) { return true; });
  for (const Case& c : cases) {
    // op & 3 leaves the logic without the choice between changing the receiver and making a new
    // set, so opNewAnd is judged as an AND below.
    for (lOperation op : {opAnd, opOr, opNewAnd}) {
      SCOPED_TRACE(testing::Message() << c.name << ", op " << static_cast<int>(op));
      // The receiver: the records of ГРУП2 up to 250.
      tMAB* r = Range(dbtest::fGroup2, 0, 250);
      const Set before = Numbers(*r);
      // Counts of a list entry are taken among the records an AND keeps.
      occurs.clear();
      // For an OR the counts cover the whole table. The cases hold occurs by reference, so
      // refilling it here changes what their want functions answer when Where calls them later.
      for (int32_t n : (op & 3) == opAnd ? before : all) ++occurs[Rows[n - 1].Group];
      trMAB* got = nullptr;
      try {
        if (c.grouped) {
          const int16_t fields[] = {dbtest::fGroup, dbtest::fGroup2};
          got = r->gSelect(op, c.type, 2, fields, c.v1, c.v2);
        } else {
          got = r->Select(op, c.type, dbtest::fGroup, c.v1, c.v2);
        }
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
      ASSERT_NE(got, nullptr);
      const Set result = Numbers(*got);
      if (c.distinct) {
        // One record of each value among the records it was taken from.
        const Set& from = (op & 3) == opAnd ? before : all;
        std::set<int32_t> values, seen;
        for (int32_t n : from) values.insert(Rows[n - 1].Group);
        Set picked;
        // After an OR the result also contains the receiver's records, which may repeat values, so
        // only the added records are tested for being distinct. After an AND picked is replaced by
        // the entire result.
        std::set_difference(result.begin(), result.end(), before.begin(), before.end(),
                            std::inserter(picked, picked.end()));
        if ((op & 3) == opAnd) picked = result;
        for (int32_t n : picked) EXPECT_TRUE(seen.insert(Rows[n - 1].Group).second);
        // Only an AND must show each value here. After an OR a value's chosen record may already
        // have been in the receiver, and then it is missing from picked.
        if ((op & 3) == opAnd) {
          EXPECT_EQ(seen, values);
        }
      } else {
        const Set found = Where(c.want);
        Set want;
        if ((op & 3) == opAnd) {
          std::set_intersection(before.begin(), before.end(), found.begin(), found.end(),
                                std::inserter(want, want.end()));
        } else {
          std::set_union(before.begin(), before.end(), found.begin(), found.end(),
                         std::inserter(want, want.end()));
        }
        EXPECT_EQ(result, want);
      }
      // A new set leaves the receiver as it was and needs its own delete. Otherwise got is r
      // itself, and deleting both would free one object twice.
      if (op >= opNewNot) {
        EXPECT_NE(got, r);
        EXPECT_EQ(Numbers(*r), before);
        delete got;
      } else {
        EXPECT_EQ(got, r);
      }
      delete r;
    }
  }
}

TEST_F(SelectTest, MasksOnAFieldWithoutTextCompareTheValuesText) {
  Start();
  Fill(2000, 8);
  // The value's text as the report formatter writes it at the field's
  // visible width, tested by the general library's mask test.
  auto text = [](int16_t value) {
    char stored[2];
    EncodeFixed16(stored, static_cast<uint16_t>(value));
    std::string out;
    aTypeToStr[indInteger](stored, 6, 136, "", 0, out);
    return out;
  };
  // The last mask asks for a blank after an 8, so the text must be matched with its padding and
  // not just its digits.
  for (const char* mask : {"*7", "-1??*", "*8 *"}) {
    SCOPED_TRACE(mask);
    std::string compiled = mask;
    Owned<tMaskTest> test = CreateTestMask(compiled);
    test->Prepare(compiled, 6, 0);
    const Set want = Where([&](const NumberRow& r) {
      const std::string t = text(r.Int);
      return test->TestCharData(t.data(), static_cast<int>(t.size())) == 1;
    });
    // With a mask that matches nothing, two empty sets would agree and prove little.
    EXPECT_FALSE(want.empty());
    tMAB set(nullptr, Table(), handler_);
    set.Select(opAnd, slWildCard, dbtest::fInt, mask, nullptr);
    EXPECT_EQ(Numbers(set), want);
  }
  // A mask that every text matches keeps every record.
  tMAB all(nullptr, Table(), handler_);
  all.Select(opAnd, slWildCard, dbtest::fInt, "*", nullptr);
  EXPECT_EQ(all.ItemNum(), 2000);
}

TEST_F(SelectTest, ApiCountsEmptiesAndRefusesAggregatesWithoutType) {
  Start();
  Fill(300, 4);
  tMAB set(nullptr, Table(), handler_);
  EXPECT_EQ(mdbapi::ItemNum(&set), 300);
  // A set without a result stands for all records, as the 300 above show, so emptying has to
  // create a result rather than remove one.
  mdbapi::MakeEmpty(&set);
  ASSERT_NE(set.Result(), nullptr) << "an empty result, not all records";
  EXPECT_EQ(mdbapi::ItemNum(&set), 0);

  // The type depends on function and field: an average is a double even for text, a sum of text
  // has no type, a sum of reals widens to extended, and a maximum of dates stays a date.
  EXPECT_EQ(mdbapi::FieldFunType(indASCII, fAverage), indDouble);
  EXPECT_EQ(mdbapi::FieldFunType(indASCII, fSumma), indNone);
  EXPECT_EQ(mdbapi::FieldFunType(indReal, fSumma), indExtended);
  EXPECT_EQ(mdbapi::FieldFunType(indReal, fAverage), indDouble);
  EXPECT_EQ(mdbapi::FieldFunType(indDate, fMaximum), indDate);
  EXPECT_EQ(mdbapi::FieldFunType(indLongInt, fFunNone), indNone);
  tMAB all(nullptr, Table(), handler_);
  char buffer[10];
  // The refusal has to be an Exception that is no EError, so the EError handler stands first and
  // keeps the general one from accepting it. FAIL() after the call catches a missing refusal.
  try {
    mdbapi::FieldFun(&all, dbtest::fInt, fFunNone, buffer);
    FAIL();
  } catch (const EError&) {
    FAIL() << "the refusal is no application error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(),
                 "Неверные параметры: \"FieldFun\", таблица \"ЧИСЛА\", поле 7, функция 0.");
  }
  EXPECT_THROW(mdbapi::FieldFun(nullptr, 1, fCount, buffer), EDBException);
  EXPECT_THROW(mdbapi::Select(nullptr, opAnd, slEqual, 1, buffer, nullptr), EDBException);
  EXPECT_THROW(mdbapi::Transfer(&all, opAnd, 1, 1, nullptr), EDBException);
  EXPECT_THROW(mdbapi::LogicOper(opOr, &all, nullptr), EDBException);
  // NOT of a set holding all 300 records is empty. The receiver itself is untouched, which the
  // count of 300 below confirms.
  Owned<trMAB> none(mdbapi::LogicOper(opNewNot, &all, nullptr));
  EXPECT_EQ(none->ItemNum(), 0) << "NOT needs no other set";
  mdbapi::FieldFun(&all, dbtest::fInt, fCount, buffer);
  EXPECT_EQ(DecodeFixed32(buffer), 300u);
}

}  // namespace

namespace {

// A code table with its level companion and a table that refers to it.
class CodeSelectTest : public dbtest::NumbersFixture {
 protected:
  struct Section {
    std::string code;
    uint8_t level;
  };
  void Open() {
    Start();
    sections_ = db_->SubSchemaOpen(dbtest::kSections);
    articles_ = db_->SubSchemaOpen(dbtest::kArticles);
    ASSERT_NE(sections_, nullptr);
    ASSERT_NE(articles_, nullptr);
    ELEMENT e{};
    ASSERT_EQ(ksTableElement(sections_->GetHandle(), 1, e), 0);
    codeLength_ = e.Size;
    ASSERT_GE(codeLength_, 6);
    std::mt19937 rnd(5);
    std::set<std::string> codes;
    // Codes of 1 to 5 letters out of three give 3 + 9 + 27 + 81 + 243 = 363 possibilities, enough
    // for the loop to reach 150 distinct ones, and so small an alphabet makes shared prefixes
    // common.
    while (codes.size() < 150) {
      std::string c;
      const size_t len = 1 + rnd() % 5;
      for (size_t i = 0; i < len; ++i) c += static_cast<char>('A' + rnd() % 3);
      codes.insert(c);
    }
    for (const std::string& c : codes) {
      Sections.push_back({c, static_cast<uint8_t>(rnd() % 256)});
      Add(sections_, {{1, c}, {2, std::string(1, static_cast<char>(Sections.back().level))}});
    }
    for (int i = 0; i < 400; ++i) {
      Articles.push_back(Sections[rnd() % Sections.size()].code);
      Add(articles_, {{2, Articles.back()}});
    }
  }
  // Adds a record with the given fields' bytes (the rest zero).
  void Add(tAHandler* h, const std::vector<std::pair<int, std::string>>& values) {
    tTableInfo info;
    ASSERT_EQ(ksTableInfo(h->GetHandle(), info), 0);
    // Three bytes precede the record's fields in the buffer, so a field starts at 3 + e.Pos. The
    // copy is cut to e.Size to keep a long value out of the next field; a short one stays zero
    // filled.
    std::vector<char> buf(3 + static_cast<size_t>(info.RecordLength), 0);
    for (const auto& [field, bytes] : values) {
      ELEMENT e{};
      ASSERT_EQ(ksTableElement(h->GetHandle(), field, e), 0);
      std::memcpy(buf.data() + 3 + e.Pos, bytes.data(), std::min<size_t>(bytes.size(), e.Size));
    }
    ASSERT_GT(ksRecordUpdate(h->GetHandle(), buf.data()), 0);
  }
  // What each kind keeps of a section, by the rules of codes and levels.
  static bool Keeps(RequestType type, const std::string& code, const Section& s, int length) {
    // A section belongs to the branch if its code begins with the given one. The slCode kinds
    // leave out the section with that very code, the slRoot kinds include it.
    const bool branch = s.code.rfind(code, 0) == 0;
    const bool self = s.code == code;
    const bool odd = type == slCodeAll || type == slCodeLeaf || type == slCodeVassal;
    if (!branch || (odd && self)) return false;
    if (type == slCodeAll || type == slRootAll) return true;
    if (static_cast<int>(code.size()) >= length) return true;
    const int len = static_cast<int>(code.size());
    // Levels from lo to hi are dropped, the rest kept. For AB, with len 2, slCodeLeaf drops 128 to
    // 253, slRootLeaf 128 to 252, and both vassal kinds 4 to 251.
    int lo = 128, hi = 255 - len;
    if (type == slRootLeaf) hi = 254 - len;
    if (type == slCodeVassal || type == slRootVassal) lo = len + 2, hi = 253 - len;
    return !(lo <= s.level && s.level <= hi);
  }

  std::vector<Section> Sections;
  std::vector<std::string> Articles;
  tAHandler* sections_ = nullptr;
  tAHandler* articles_ = nullptr;
  int codeLength_ = 0;
};

TEST_F(CodeSelectTest, CodeKindsOnTheCodeTableAndThroughIt) {
  Open();
  const RequestType kinds[] = {slCodeAll,  slRootAll,    slCodeLeaf,
                               slRootLeaf, slCodeVassal, slRootVassal};
  for (const std::string code : {"A", "AB", "CCA"}) {
    for (RequestType type : kinds) {
      SCOPED_TRACE(testing::Message() << code << ", kind " << static_cast<int>(type));
      Set wantSections, wantArticles;
      std::set<std::string> kept;
      for (size_t i = 0; i < Sections.size(); ++i) {
        if (Keeps(type, code, Sections[i], codeLength_)) {
          wantSections.insert(static_cast<int32_t>(i + 1));
          kept.insert(Sections[i].code);
        }
      }
      // Articles know their section only by its code, so the expected ones are those whose code is
      // among the kept sections.
      for (size_t i = 0; i < Articles.size(); ++i) {
        if (kept.count(Articles[i]) > 0) wantArticles.insert(static_cast<int32_t>(i + 1));
      }
      std::string value = code;
      // Select gets an address without a length, so the code is padded with zeros to the full
      // width of the field.
      value.resize(static_cast<size_t>(codeLength_), '\0');
      tMAB sections(nullptr, sections_->GetHandle(), sections_);
      sections.Select(opAnd, type, 1, value.data(), nullptr);
      EXPECT_EQ(Numbers(sections), wantSections);
      // The articles' code has no level companion: leaves and direct
      // subordinates go through the code table.
      if (type != slCodeAll && type != slRootAll) {
        tMAB articles(nullptr, articles_->GetHandle(), articles_);
        trMAB* got = articles.Select(opNewAnd, type, 2, value.data(), nullptr);
        EXPECT_EQ(Numbers(*got), wantArticles);
        EXPECT_EQ(articles.ItemNum(), static_cast<int32_t>(Articles.size()))
            << "the receiver keeps all its records";
        delete got;
      }
    }
  }
}

}  // namespace
