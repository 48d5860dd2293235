#include "guestdomain/address/addr_obj_codes.h"

#include <gtest/gtest.h>

#include <set>

#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "tests/guestdomain/address/fias_fixture.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

namespace {

class AddrObjCodes : public ::testing::Test {
 protected:
  ComPtr<IAddrObjCodes> Codes(const char* aoid) {
    ComPtr<IAddrObjCodes> codes;
    GetAddrObjCodesByKey(db_.C(), aoid, codes);
    return codes;
  }
  // The AOIDs of the rows that Condition selects.
  std::set<std::string> Rows(const std::string& Condition) {
    Owned<TDataSet> rows(SelectByReqStr(db_.C(), "ADDROBJ", Condition, {"AOID"}));
    std::set<std::string> ids;
    for (rows->First(); !rows->Eof(); rows->Next()) {
      ids.insert(TrimSp(rows->FieldByName("AOID")->AsString()));
    }
    return ids;
  }
  fias::Database db_;
};

TEST_F(AddrObjCodes, ConditionsSelectTheObjectItsAncestorsAndItsDescendants) {
  struct Case {
    const char* aoid;
    bool onlyActual;
    std::set<std::string> object, parents, descendants;
  };
  const Case cases[] = {
      {"tvml-a", true, {"tvml-a"}, {"t-a", "tv-a", "tvm-a"}, {}},
      {"tvml-a", false, {"tvml-a"}, {"t-a", "tv-a", "tv-old", "tvm-a"}, {}},
      {"tv-a", true, {"tv-a"}, {"t-a"}, {"tvs-a", "tvm-a", "tvml-a"}},
      {"tv-a", false, {"tv-a", "tv-old"}, {"t-a"}, {"tvs-a", "tvm-a", "tvml-a"}},
      {"m-a", true, {"m-a"}, {}, {"mtv-a", "mz-a", "mzp-a"}},
      {"mzp-a", true, {"mzp-a"}, {"m-a", "mz-a"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aoid);
    ComPtr<IAddrObjCodes> codes = Codes(c.aoid);
    std::string condition;
    codes->GetObjectCondition(c.onlyActual, condition);
    EXPECT_EQ(Rows(condition), c.object);
    codes->GetParentsCondition(c.onlyActual, condition);
    EXPECT_EQ(Rows(condition), c.parents);
    codes->GetDescendantsCondition(c.onlyActual, condition);
    EXPECT_EQ(Rows(condition), c.descendants);
  }
}

TEST_F(AddrObjCodes, ParentsAreTheNearestUsedPositionsAbove) {
  ComPtr<IAddrObjCodes> street = Codes("tvml-a");
  EXPECT_EQ(street->GetHierLevel(), 7);
  int position = 0;
  ASSERT_TRUE(street->HasParent(position));
  EXPECT_EQ(position, 6);
  ComPtr<IAddrObjCodes> settlement, city, region, none;
  ASSERT_TRUE(street->TryGetParent(settlement));
  EXPECT_EQ(settlement->GetHierLevel(), 6);
  ASSERT_TRUE(settlement->TryGetParent(city));
  EXPECT_EQ(city->GetHierLevel(), 4);
  ASSERT_TRUE(city->TryGetParent(region));
  EXPECT_EQ(region->GetHierLevel(), 1);
  EXPECT_FALSE(region->TryGetParent(none));
  EXPECT_FALSE(none);
  // A region's ancestors are a condition that no row meets.
  std::string condition;
  region->GetParentsCondition(true, condition);
  EXPECT_EQ(condition, GetSelectStr("AOID", slEqual, std::string()));
  // A clone stays what it was when its source moves on.
  ComPtr<IAddrObjCodes> clone;
  street->Clone(clone);
  EXPECT_EQ(clone->GetHierLevel(), 7);
}

TEST_F(AddrObjCodes, AMissingRowAndABadLevelAreRefused) {
  db_.Add("ADDROBJ", {{"AOID", "bad-a"}, {"КодУровИер", 8}, {"REGIONCODE", "69"}});
  struct Case {
    const char* aoid;
    std::string message;
  };
  const Case cases[] = {
      {"nowhere", "Запись адресного объекта не найдена. Идентификатор объекта - \"nowhere\"."},
      {"bad-a", "Ошибка получения кода адресного объекта: неверный уровень иерархии - 8."},
  };
  for (const Case& c : cases) {
    try {
      Codes(c.aoid);
      ADD_FAILURE() << c.aoid;
    } catch (const ESException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  ComPtr<IAddrObjCodes> codes;
  EXPECT_THROW(GetAddrObjCodesFromRec(nullptr, codes), ESContractViolated);
}

}  // namespace
