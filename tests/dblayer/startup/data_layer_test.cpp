#include "dblayer/startup/data_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "core/bus/bus.h"
#include "dblayer/records/changer.h"
#include "dblayer/records/ks_repeat.h"
#include "dblayer/requests/user_req.h"
#include "dblayer/tables/database_base.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/schema_intf.h"
#include "tests/dblayer/tables/memory_tables.h"
#include "tests/dblayer/tables/schema_fixture.h"

namespace {

// The data layer over a master of its own, the test's master given back.
class DataLayerStart : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = PDBApp;
    PDBApp = nullptr;
  }
  void TearDown() override {
    while (PDBApp != nullptr) StopDataLayer();
    PDBApp = previous_;
  }

  static long KindCount(const std::string& id) {
    const auto& kinds = UserReqKinds();
    return std::count_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.Id == id; });
  }

  tDBMaster* previous_ = nullptr;
};

constexpr const char* kKinds[] = {"3DVMU5S1F", "CLX1ZYNG3", "87B43NO6R", "GCOFRUBZN"};

// A second start only counts, an end while another user holds the layer
// does nothing, and the last end takes away all that the first start put.
TEST_F(DataLayerStart, StartsAndEndsOncePerProcess) {
  TAccessWaitProc before = AccessWaitProc;
  StartDataLayer();
  tDBMaster* master = PDBApp;
  TAccessWaitProc installed = AccessWaitProc;
  EXPECT_NE(installed, before);
  StartDataLayer();
  EXPECT_EQ(PDBApp, master);
  for (const char* id : kKinds) EXPECT_EQ(KindCount(id), 1) << id;

  StopDataLayer();
  EXPECT_EQ(PDBApp, master);
  EXPECT_EQ(AccessWaitProc, installed);
  for (const char* id : kKinds) EXPECT_EQ(KindCount(id), 1) << id;

  StopDataLayer();
  EXPECT_EQ(PDBApp, nullptr);
  EXPECT_NE(AccessWaitProc, installed);
  for (const char* id : kKinds) EXPECT_EQ(KindCount(id), 0) << id;
}

// A database answers its schema and the schema's description, and a
// record changer its table's description, while the layer runs only.
TEST_F(DataLayerStart, DatabasesAndChangersAnswerTheirSchemaAndTable) {
  dbtest::Schema s = dbtest::MakeSchema();
  TSchemaDef* schema = s.def.get();
  Owned<dbtest::tMemSubd> db = MakeOwned<dbtest::tMemSubd>(s.def.release());
  tTable* guests = db->SubSchemaOpen("ГОСТИ")->GetNotVirtTable();
  Owned<tChangerBase> changer(CreateChanger(guests));

  auto ask = [&] {
    TSchemaDef* found = nullptr;
    TSubSchema* table = nullptr;
    TEvent_ExtractDBschemaSpec spec{db.get(), nullptr};
    SendEvent(GetAppEventList(), kEvExtractDBSchemaSpec, &spec);
    bool schemaFound = TryExtractSchemaDef(db.get(), found) && found == schema;
    bool tableFound =
        TryExtractSubSchema(changer.get(), table) && table == schema->FindSubSchemaAddr("ГОСТИ");
    bool specFound = spec.Spec.get() == static_cast<IDBSchemaSpec*>(schema);
    return std::tuple{schemaFound, tableFound, specFound};
  };
  EXPECT_EQ(ask(), std::tuple(false, false, false));
  StartDataLayer();
  EXPECT_EQ(ask(), std::tuple(true, true, true));
  StopDataLayer();
  EXPECT_EQ(ask(), std::tuple(false, false, false));
}

}  // namespace
