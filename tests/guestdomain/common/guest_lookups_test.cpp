#include "guestdomain/common/guest_lookups.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/sys/resources.h"
#include "dbui/datasets/mdb_table.h"
#include "platform/classes/component_text.h"
#include "platform/classes/memory_stream.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/table_rows.h"
#include "uiframework/datasets/request_datasets.h"

using testsupport::Day;
using testsupport::TRowValues;

namespace {

// The guest dictionaries with only the fields the look-ups read.
void DescribeDictionaries(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  auto* person = field("КодЛица", indLongInt, 11);
  auto* state = field("КодГос-ва", indLongInt, 11);
  auto* entry = field("КодВъезда", indByte, 3);
  auto* group = field("КодГруппы", indLongInt, 11);
  auto* document = field("КодДокум", indLongInt, 11);
  auto* expiry = field("СрокДейств", indDate, 10);
  auto* docType = field("КодВидДок", indByte, 3);
  auto* district = field("КодГрРайон", indLongInt, 11);
  auto* okato = field("ОКАТО", indASCII, 11);
  auto* aoid = field("AOID", indASCII, 36);
  auto* region = field("REGIONCODE", indASCII, 2);
  auto* actual = field("КодАктОбкт", indByte, 3);
  auto* level = field("КодУровИер", indByte, 3);
  auto* updated = field("UPDATEDATE", indDate, 10);
  auto* started = field("STARTDATE", indDate, 10);
  auto* registration = field("КодРегистр", indLongInt, 11);
  auto* guestDocument = field("ДокумИГ", indLongInt, 11);
  auto table = [&](const char* name, std::initializer_list<tpSchemaField*> fields) {
    TSubSchema* t = dbtest::AddTable(d, name, name, kSubKindEngine);
    uint32_t flags = kSfMain;
    for (tpSchemaField* f : fields) {
      dbtest::Use(t, f, flags);
      flags = kSfData;
    }
  };
  table("PERSON", {person, state});
  table("S_STATE", {state, entry});
  table("GR_STATE", {state, group});
  table("DOCUMENT", {document, expiry, docType});
  table("GR_DOC", {docType, group});
  table("S_DISTR", {district, okato});
  table("ADDROBJ", {aoid, region, actual, level, updated, started});
  table("REGISTRY", {registration, person, guestDocument});
}

class GuestLookups : public ::testing::Test {
 protected:
  void SetUp() override {
    Add("PERSON", {{"КодЛица", 1}, {"КодГос-ва", 112}});  // near abroad, visa-free
    Add("PERSON", {{"КодЛица", 2}, {"КодГос-ва", 156}});  // visa regime
    Add("PERSON", {{"КодЛица", 3}});                      // state not filled
    Add("PERSON", {{"КодЛица", 4}, {"КодГос-ва", 999}});  // state not in S_STATE
    Add("S_STATE", {{"КодГос-ва", 112}, {"КодВъезда", 2}});
    Add("S_STATE", {{"КодГос-ва", 156}, {"КодВъезда", 1}});
    Add("GR_STATE", {{"КодГос-ва", 112}, {"КодГруппы", 41}});
    Add("GR_STATE", {{"КодГос-ва", 156}, {"КодГруппы", 40}});
    Add("DOCUMENT", {{"КодДокум", 10}, {"СрокДейств", Day(2030, 5, 1)}, {"КодВидДок", 21}});
    Add("DOCUMENT", {{"КодДокум", 11}, {"КодВидДок", 2}});
    Add("DOCUMENT", {{"КодДокум", 12}});
    Add("REGISTRY", {{"КодРегистр", 1}, {"КодЛица", 1}, {"ДокумИГ", 10}});
    Add("REGISTRY", {{"КодРегистр", 2}, {"КодЛица", 1}, {"ДокумИГ", 10}});
    Add("GR_DOC", {{"КодВидДок", 21}, {"КодГруппы", 4}});
    Add("GR_DOC", {{"КодВидДок", 2}, {"КодГруппы", 3}});
    Add("S_DISTR", {{"КодГрРайон", 5}, {"ОКАТО", "45 286"}});
    Add("S_DISTR", {{"КодГрРайон", 6}, {"ОКАТО", "     "}});
    const TDateTime y2019 = Day(2019, 1, 1), y2020 = Day(2020, 1, 1);
    Region("town", "77", 1, 4, y2020, y2020);
    Region("old-region", "77", 1, 1, y2019, y2020);
    Region("region-early", "77", 1, 1, y2020, y2019);
    Region("region", "77", 1, 1, y2020, y2020);
    Region("historic", "77", 0, 1, Day(2021, 1, 1), y2020);
    Region("other", "50", 1, 1, Day(2022, 1, 1), y2020);
    Region("lonely-town", "99", 1, 4, y2020, y2020);
  }
  void Add(const char* table, TRowValues values) {
    testsupport::AddRow(db_.Connection(), table, values);
  }
  void Region(const char* aoid, const char* code, int actual, int level, TDateTime updated,
              TDateTime started) {
    Add("ADDROBJ", {{"AOID", aoid},
                    {"REGIONCODE", code},
                    {"КодАктОбкт", actual},
                    {"КодУровИер", level},
                    {"UPDATEDATE", updated},
                    {"STARTDATE", started}});
  }
  TCustomConnection* C() { return db_.Connection(); }
  EngineConnection db_{DescribeDictionaries};
};

TEST_F(GuestLookups, OneTableOfLookUps) {
  struct Case {
    const char* what;
    std::function<std::string(TCustomConnection*)> run;
    std::string expected;
  };
  auto text = [](bool b) { return std::string(b ? "true" : "false"); };
  const std::vector<Case> cases = {
      {"state of person 1",
       [](TCustomConnection* c) { return std::to_string(GetStateByPersonCode(c, 1)); }, "112"},
      {"state not filled",
       [](TCustomConnection* c) { return std::to_string(GetStateByPersonCode(c, 3)); }, "0"},
      {"no such person",
       [](TCustomConnection* c) { return std::to_string(GetStateByPersonCode(c, 77)); }, "0"},
      {"near abroad person", [&](TCustomConnection* c) { return text(IsNearAbroadPerson(c, 1)); },
       "true"},
      {"far abroad person", [&](TCustomConnection* c) { return text(IsNearAbroadPerson(c, 2)); },
       "false"},
      {"person without state", [&](TCustomConnection* c) { return text(IsNearAbroadPerson(c, 3)); },
       "false"},
      {"near abroad state", [&](TCustomConnection* c) { return text(IsNearAbroadCountry(c, 112)); },
       "true"},
      {"visa regime", [&](TCustomConnection* c) { return text(IsEntryKindVisa(c, 156)); }, "true"},
      {"visa-free", [&](TCustomConnection* c) { return text(IsEntryKindVisa(c, 112)); }, "false"},
      {"unknown state", [&](TCustomConnection* c) { return text(IsEntryKindVisa(c, 999)); },
       "false"},
      {"entry kind of person 2",
       [](TCustomConnection* c) {
         Variant v;
         GetStateEntryKindByPersonCode(c, 2, v);
         return v.IsNull() ? std::string("null") : std::to_string(v.ToInteger());
       },
       "1"},
      {"entry kind, state missing",
       [](TCustomConnection* c) {
         Variant v = 5;
         GetStateEntryKindByPersonCode(c, 4, v);
         return std::string(v.IsNull() ? "null" : "value");
       },
       "null"},
      {"expiry",
       [](TCustomConnection* c) {
         TDateTime d = 0;
         return TryGetDocumentExpirationDate(c, 10, d) ? FormatDateTime("dd.mm.yyyy", d)
                                                       : std::string("none");
       },
       "01.05.2030"},
      {"expiry empty",
       [](TCustomConnection* c) {
         TDateTime d = 0;
         return std::string(TryGetDocumentExpirationDate(c, 11, d) ? "some" : "none");
       },
       "none"},
      {"type in group", [&](TCustomConnection* c) { return text(IsDocumentTypeInGroup(c, 21, 4)); },
       "true"},
      {"type in other group",
       [&](TCustomConnection* c) { return text(IsDocumentTypeInGroup(c, 2, 4)); }, "false"},
      {"OKATO",
       [](TCustomConnection* c) {
         std::string s = "x";
         GetDistrictOKATO(c, 5, s);
         return s;
       },
       "45 286"},
      {"OKATO of blanks",
       [](TCustomConnection* c) {
         std::string s = "x";
         GetDistrictOKATO(c, 6, s);
         return s;
       },
       ""},
      {"OKATO of no district",
       [](TCustomConnection* c) {
         std::string s = "x";
         GetDistrictOKATO(c, 7, s);
         return s;
       },
       ""},
      {"region of a town",
       [](TCustomConnection* c) {
         std::string s = "x";
         GetActualRegionByTown(c, "town", s);
         return s;
       },
       "region"},
      {"town without region",
       [](TCustomConnection* c) {
         std::string s = "x";
         GetActualRegionByTown(c, "lonely-town", s);
         return s;
       },
       ""},
      {"unknown town",
       [](TCustomConnection* c) {
         std::string s = "x";
         GetActualRegionByTown(c, "nowhere", s);
         return s;
       },
       ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(C()), c.expected) << c.what;
}

// Registrations that give the document to another person than the one
// asked about, as the program's stored request of that name selects them.
constexpr char kOtherOwnerRequest[] = "TEST_OTHER_OWNER";
constexpr char kOtherOwnerText[] = R"(object Owner: tRootReqFactory
  wFlags = [rqfGroup, rqfVer20]
  Table = 'REGISTRY'
  object ReqList: tSComponent
    object Item1: tLimitReqFactory
      wFlags = [rqfVer20]
      FldName = 'ДокумИГ'
      LimitOp = slEqual
      object LoLimit: tParamLimitFactory_1v
        wFlags = [lfVirtual]
        sfName = 'КодДокум'
      end
    end
    object Item2: tLimitReqFactory
      wFlags = [rqfVer20]
      FldName = 'КодЛица'
      LimitOp = slNotEqual
      object LoLimit: tParamLimitFactory_1v
        wFlags = [lfVirtual]
        sfName = 'КодЛица'
      end
    end
  end
  object ParamsRec: TMemRecordFactory
    RecName = 'Параметры'
    object FieldsList: tSComponent
      object Item1: TRecordField_1v
        FieldType = indLongInt
        MaxLen = 11
        FldName = 'КодЛица'
        FullName = 'Лицо'
      end
      object Item2: TRecordField_1v
        FieldType = indLongInt
        MaxLen = 11
        FldName = 'КодДокум'
        FullName = 'Документ'
      end
    end
  end
end
)";

std::string BinaryForm(const std::string& Text) {
  TMemoryStream in, out;
  in.WriteBuffer(Text.data(), static_cast<int32_t>(Text.size()));
  in.SetPosition(0);
  ObjectTextToBinary(in, out);
  return std::string(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
}

std::vector<int32_t> Codes(TDataSet* Rows, const char* Field) {
  std::vector<int32_t> codes;
  for (Rows->First(); !Rows->Eof(); Rows->Next())
    codes.push_back(Rows->FieldByName(Field)->AsInteger());
  return codes;
}

TEST_F(GuestLookups, DocumentsOfATypeGroupAndDocumentsOwnedByAnotherPerson) {
  struct Group {
    uint16_t group;
    std::vector<int32_t> documents;
  };
  for (const Group& g : {Group{4, {10}}, Group{3, {11}}, Group{41, {}}}) {
    Owned<TDataSet> rows(SelectByReqStr(
        C(), "DOCUMENT", GetDocumentTypeInGroupSelectStr("DOCUMENT", "КодВидДок", g.group)));
    EXPECT_EQ(Codes(rows.get(), "КодДокум"), g.documents) << g.group;
  }

  RegisterModuleResource(kMainModule, RT_RCDATA, kOtherOwnerRequest, BinaryForm(kOtherOwnerText));
  struct Owner {
    int32_t person, document;
    bool canOwn;
  };
  for (const Owner& o : {Owner{1, 10, true}, Owner{2, 10, false}, Owner{2, 11, true}}) {
    EXPECT_EQ(CanDocumentBeOwned(C(), o.person, o.document, kOtherOwnerRequest, "REGISTRY"),
              o.canOwn)
        << o.person << " " << o.document;
  }
  RemoveModuleResource(kMainModule, RT_RCDATA, kOtherOwnerRequest);
  EXPECT_ANY_THROW(CanDocumentBeOwned(C(), 1, 10, kOtherOwnerRequest, "REGISTRY"));
}

}  // namespace
