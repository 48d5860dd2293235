#include "guestdomain/triggers/guestcore_triggers.h"

#include <gtest/gtest.h>

#include <set>

#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "guestdomain/triggers/house_number_modifiers.h"
#include "guestdomain/triggers/territory_ids.h"
#include "tests/guestdomain/address/fias_fixture.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

namespace {

class GuestTriggers : public ::testing::Test {
 protected:
  void SetUp() override { db_.WithGuestTriggers(); }

  Owned<TMeridDB_Table> Open(const char* table) {
    return Owned<TMeridDB_Table>(db_.C()->OpenDataSet(table, true));
  }
  // A new address of Type posted with the values; its key.
  int32_t NewAddress(int Type, std::initializer_list<std::pair<const char*, Variant>> values) {
    Owned<TMeridDB_Table> t = Open("ADDRESS");
    t->Append();
    t->FieldByName("ТипАдреса")->SetAsInteger(Type);
    for (const auto& [name, value] : values) t->FieldByName(name)->SetAsVariant(value);
    t->Post();
    return t->FieldByName("КодАдреса")->AsInteger();
  }
  Owned<TDataSet> Address(int32_t key) {
    return Owned<TDataSet>(
        SelectByReqStr(db_.C(), "ADDRESS", GetSelectStr("КодАдреса", slEqual, key)));
  }
  std::string Text(TDataSet* ds, const char* field) {
    return TrimSp(ds->FieldByName(field)->AsString());
  }
  int Count(const char* table, const char* field, int32_t value) {
    Owned<TDataSet> rows(SelectByReqStr(db_.C(), table, GetSelectStr(field, slEqual, value)));
    return rows->RecordCount();
  }

  fias::Database db_;
};

TEST_F(GuestTriggers, ANewRegistrationGetsThreeIdentifiersAndAChangeGetsNone) {
  Owned<TMeridDB_Table> registry = Open("REGISTRY");
  registry->Append();
  registry->Post();
  std::set<std::string> ids;
  for (const char* field : {kFldTerritoryId, kFldStayTerritoryId, kFldMigrationCardTerritoryId}) {
    const std::string id = Text(registry.get(), field);
    EXPECT_EQ(id.size(), 32u) << field;
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 3u);

  registry->Edit();
  registry->FieldByName(kFldTerritoryId)->SetAsString("");
  registry->Post();
  EXPECT_EQ(Text(registry.get(), kFldTerritoryId), "");
}

TEST_F(GuestTriggers, AFreeTextAddressLosesTheRegisterFields) {
  const int32_t key = NewAddress(
      2, {{"Улица", "tvs-a"}, {"НаселПункт", "tv-a"}, {"КодГрРайон", 6}, {"Регион", "t-a"}});
  Owned<TDataSet> saved = Address(key);
  EXPECT_EQ(Text(saved.get(), "Улица"), "");
  EXPECT_EQ(Text(saved.get(), "НаселПункт"), "");
  EXPECT_EQ(saved->FieldByName("КодГрРайон")->AsInteger(), 0);
  EXPECT_EQ(Text(saved.get(), "Регион"), "t-a");
}

TEST_F(GuestTriggers, ARegisterAddressIsCompletedFromItsStreetAndLosesItsFreeTextPart) {
  // Written as free text first, with its free-text part.
  const int32_t key = NewAddress(2, {{"Регион", "t-a"}});
  db_.Add("A_N_FIAS", {{"КодАдреса", key}, {"Город", "Тверь"}});
  ASSERT_EQ(Count("A_N_FIAS", "КодАдреса", key), 1);

  Owned<TDataSet> address = Address(key);
  address->Edit();
  address->FieldByName("ТипАдреса")->SetAsInteger(kFiasAddressType);
  address->FieldByName("Улица")->SetAsString("tvs-a");
  address->FieldByName("КодГрРайон")->SetAsInteger(7);
  address->Post();
  Owned<TDataSet> saved = Address(key);
  EXPECT_EQ(Text(saved.get(), "НаселПункт"), "tv-a");
  EXPECT_EQ(Text(saved.get(), "Регион"), "t-a");
  EXPECT_EQ(saved->FieldByName("КодГрРайон")->AsInteger(), 7);  // kept
  EXPECT_EQ(Count("A_N_FIAS", "КодАдреса", key), 0);

  // Without a district the street's own is taken; the region of a federal
  // city is the city.
  saved = Address(NewAddress(kFiasAddressType, {{"Улица", "mtv-a"}}));
  EXPECT_EQ(Text(saved.get(), "НаселПункт"), "m-a");
  EXPECT_EQ(Text(saved.get(), "Регион"), "m-a");
  EXPECT_EQ(saved->FieldByName("КодГрРайон")->AsInteger(), 5);

  // A settlement whose region the register lacks empties the region.
  db_.Add("ADDROBJ", {{"AOID", "lone-a"}, {"КодУровИер", 4}, {"REGIONCODE", "99"}});
  saved = Address(NewAddress(kFiasAddressType, {{"НаселПункт", "lone-a"}, {"Регион", "t-a"}}));
  EXPECT_EQ(Text(saved.get(), "Регион"), "");
}

TEST_F(GuestTriggers, MakingAnOrganisationActualMakesEveryOtherNotActual) {
  for (int actuality : {1, 1, 3, 2}) db_.Add("COMPANY", {{"КодАктЗап", actuality}});
  db_.Add("COMPANY", {{"КодАктЗап", kActualRecord}});
  Owned<TDataSet> all(OpenTable(db_.C(), "COMPANY"));
  std::vector<int> actuality;
  for (all->First(); !all->Eof(); all->Next()) {
    actuality.push_back(all->FieldByName("КодАктЗап")->AsInteger());
  }
  EXPECT_EQ(actuality, (std::vector<int>{2, 2, 2, 2, 1}));
}

// Every post of a company as not actual fails once armed.
struct FailingCompanyPost {
  explicit FailingCompanyPost(TMeridConnection* connection) {
    Supports(connection, ITriggerContainer::IID, triggers);
    triggers->RegisterTableTrigger("COMPANY", ProcToEventHandler(&Fail));
  }
  static void Fail(void*, TComEvent& event) {
    auto* data = static_cast<TEvent_DataChange*>(event.Data);
    if (armed && data->DataSet->FieldByName("КодАктЗап")->AsInteger() == kNotActualRecord) {
      throw EError("Отказ записи");
    }
  }
  static inline bool armed = false;
  ComPtr<ITriggerContainer> triggers;
};

TEST_F(GuestTriggers, AFailedChangeOfTheOthersRollsTheWholeChangeBack) {
  FailingCompanyPost failing(db_.C());
  db_.Add("COMPANY", {{"КодАктЗап", kActualRecord}});
  FailingCompanyPost::armed = true;
  Owned<TMeridDB_Table> company = Open("COMPANY");
  company->Append();
  company->FieldByName("КодАктЗап")->SetAsInteger(kActualRecord);
  EXPECT_THROW(company->Post(), EError);
  FailingCompanyPost::armed = false;
  company->Cancel();
  Owned<TDataSet> all(OpenTable(db_.C(), "COMPANY"));
  ASSERT_EQ(all->RecordCount(), 1);
  EXPECT_EQ(all->FieldByName("КодАктЗап")->AsInteger(), kActualRecord);
}

class Modifiers : public GuestTriggers {
 protected:
  void SetUp() override {
    GuestTriggers::SetUp();
    key_ = NewAddress(2, {});
    for (auto [type, value, order] : {std::tuple{1, "А", 1}, {3, "Б", 2}, {4, "В", 3}}) {
      db_.Add(
          "MDF_ADDR",
          {{"КодАдреса", key_}, {"ТипМодфДом", type}, {"Модификат", value}, {"Порядок", order}});
    }
  }
  // The address saved again, with the attribute when given.
  void Save(const Variant& attr) {
    Owned<TDataSet> address = Address(key_);
    address->Edit();
    address->FieldByName("Индекс")->SetAsString("170000");
    if (!attr.IsNull()) address->set_Attr(kAttrHouseNumberModifiers, attr);
    address->Post();
  }
  std::vector<std::string> Stored() {
    Owned<TDataSet> rows(
        SelectByReqStr(db_.C(), "MDF_ADDR", GetSelectStr("КодАдреса", slEqual, key_)));
    std::vector<std::string> out;
    for (rows->First(); !rows->Eof(); rows->Next()) {
      out.push_back(std::to_string(rows->FieldByName("ТипМодфДом")->AsInteger()) + " " +
                    Text(rows.get(), "Модификат") + " " +
                    std::to_string(rows->FieldByName("Порядок")->AsInteger()));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  int32_t key_ = 0;
};

TEST_F(Modifiers, RowsFollowTheAttributeAndStayWithoutIt) {
  Save(Null());
  EXPECT_EQ(Stored(), (std::vector<std::string>{"1 А 1", "3 Б 2", "4 В 3"}));
  Save(FormatHouseNumberModifierAttr({{1, "А"}, {2, "3"}}));
  EXPECT_EQ(Stored(), (std::vector<std::string>{"1 А 1", "2 3 2"}));
  Save(FormatHouseNumberModifierAttr({{1, "Б"}}));
  EXPECT_EQ(Stored(), (std::vector<std::string>{"1 Б 1"}));
  Save(std::string());
  EXPECT_EQ(Stored(), std::vector<std::string>{});
}

TEST_F(Modifiers, ANewAddressGetsItsRowsUnderItsNewKey) {
  Owned<TMeridDB_Table> t = Open("ADDRESS");
  t->Append();
  t->FieldByName("ТипАдреса")->SetAsInteger(2);
  t->set_Attr(kAttrHouseNumberModifiers, FormatHouseNumberModifierAttr({{2, "5"}}));
  t->Post();
  key_ = t->FieldByName("КодАдреса")->AsInteger();
  EXPECT_NE(key_, 0);
  EXPECT_EQ(Stored(), std::vector<std::string>{"2 5 1"});
}

TEST_F(Modifiers, AnOddAttributeIsRefusedAndNothingChanges) {
  Owned<TDataSet> address = Address(key_);
  address->Edit();
  address->FieldByName("Улица")->SetAsString("tvs-a");
  address->set_Attr(kAttrHouseNumberModifiers, std::string("1\x01"
                                                           "А\x01"
                                                           "2"));
  EXPECT_THROW(address->Post(), ESContractViolated);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"1 А 1", "3 Б 2", "4 В 3"}));
}

TEST_F(Modifiers, ParsingTheAttribute) {
  Owned<TDataSet> address = Address(key_);
  THouseNumberModifierDynArray parsed{{9, "x"}};
  EXPECT_FALSE(ParseHouseNumberModifierAttr(address.get(), parsed));
  EXPECT_TRUE(parsed.empty());
  address->set_Attr(kAttrHouseNumberModifiers, std::string());
  EXPECT_TRUE(ParseHouseNumberModifierAttr(address.get(), parsed));
  EXPECT_TRUE(parsed.empty());
  const THouseNumberModifierDynArray two{{1, "А"}, {2, ""}};
  EXPECT_EQ(FormatHouseNumberModifierAttr(two),
            "1\x01"
            "А\x01"
            "2\x01");
  address->set_Attr(kAttrHouseNumberModifiers, FormatHouseNumberModifierAttr(two));
  EXPECT_TRUE(ParseHouseNumberModifierAttr(address.get(), parsed));
  EXPECT_EQ(parsed, two);
  // Inactive: every row goes.
  ChangeHouseNumberModifiers(address.get(), false, true, two);
  EXPECT_EQ(Stored(), std::vector<std::string>{});
}

}  // namespace
