#include "dblayer/requests/sub_scan.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "descriptions/schema/kst_file.h"
#include "tests/dblayer/requests/dated_db.h"

namespace {

using dbtest::EngineDb;
using Visit = std::pair<std::string, std::set<int32_t>>;

// Guests 1..3; visits 10, 11 of guest 1 and 12 of guest 2; services 100 of
// visit 10 and 101 of visit 12; a note and a hidden record of guest 1;
// pairs 400 of guests 1 and 2, 401 of guests 2 and 3.
void Fill(EngineDb& e) {
  for (int32_t g = 1; g <= 3; ++g) EngineDb::Add(e.Table("GUESTS"), {{"ГОСТЬ", g}});
  for (auto [v, g] : {std::pair{10, 1}, {11, 1}, {12, 2}}) {
    EngineDb::Add(e.Table("VISITS"), {{"ВИЗИТ", v}, {"ГОСТЬ", g}});
  }
  for (auto [s, v] : {std::pair{100, 10}, {101, 12}}) {
    EngineDb::Add(e.Table("SERVICES"), {{"УСЛ", s}, {"ВИЗИТ", v}});
  }
  EngineDb::Add(e.Table("NOTES"), {{"НОМ", 200}, {"ГОСТЬ", 1}});
  EngineDb::Add(e.Table("HIDDEN"), {{"СКР", 300}, {"ГОСТЬ", 1}});
  EngineDb::Add(e.Table("PAIRS"), {{"ПАРА", 400}, {"ГОСТЬ", 1}, {"ГОСТЬ2", 2}});
  EngineDb::Add(e.Table("PAIRS"), {{"ПАРА", 401}, {"ГОСТЬ", 2}, {"ГОСТЬ2", 3}});
}

// Each table whose subordinates are about to be walked, with the main keys
// of its selection.
void Record(void* data, TComEvent& event) {
  auto& e = *static_cast<tEvent_SubScannerProcess*>(event.Data);
  std::set<int32_t> keys;
  const std::string main = mdbapi::FieldNameByFlag(e.Descriptor, kSfMain, 1);
  for (int32_t i = 1; i <= e.Selection->tItemNum(); ++i) {
    e.Selection->ItemGet(i);
    keys.insert(EngineDb::Long(e.Selection, main.c_str()));
  }
  static_cast<std::vector<Visit>*>(data)->push_back({e.Descriptor->GetSubSchemaName(), keys});
}

std::vector<Visit> Walk(EngineDb& e, bool entities, std::set<int32_t> start) {
  std::vector<Visit> seen;
  Owned<tSubScanner> scanner(new tSubScanner);
  if (entities) new thScanEntities(scanner.get());
  InstallEventHandler(scanner.get(), kEvScanSubordinates, ProcToEventHandler(&seen, Record));
  tTabSelect* guests = e.Table("GUESTS");
  mdbapi::MakeEmpty(guests);
  for (int32_t g : start) guests->KeySelect(opOr, ftEqual, "ГОСТЬ", &g);
  EXPECT_TRUE(scanner->ProcessTable(guests));
  EXPECT_EQ(guests->tItemNum(), static_cast<int32_t>(start.size()))
      << "the start is left as it was";
  FreeObject(guests);
  return seen;
}

TEST(SubScanner, WalksTheLinkedRecordsOfEverySubordinateOnce) {
  EngineDb e(dbtest::MakeDatedSchema);
  Fill(e);
  // GUESTS comes again below VISITS (its ВИЗИТ refers there) and returns at
  // once; PLAIN and SERVICES have no field of the guest key's class.
  EXPECT_EQ(Walk(e, false, {1, 3}), (std::vector<Visit>{{"GUESTS", {1, 3}},
                                                        {"HIDDEN", {300}},
                                                        {"NOTES", {200}},
                                                        {"PAIRS", {400, 401}},
                                                        {"VISITS", {10, 11}},
                                                        {"SERVICES", {100}}}));
  EXPECT_EQ(
      Walk(e, true, {1, 3}),
      (std::vector<Visit>{
          {"GUESTS", {1, 3}}, {"PAIRS", {400, 401}}, {"VISITS", {10, 11}}, {"SERVICES", {100}}}))
      << "entities: no plain keys, no table flagged bit 4";
  EXPECT_EQ(Walk(e, true, {}),
            (std::vector<Visit>{{"GUESTS", {}}, {"PAIRS", {}}, {"VISITS", {}}, {"SERVICES", {}}}))
      << "an empty start is still announced";

  TSubSchema* visits = e.db->Schema()->FindSubSchemaAddr("VISITS");
  visits->PutSubFlag(visits->GetSubFlag() & ~dbtest::kSubDescend);
  EXPECT_EQ(Walk(e, true, {2}),
            (std::vector<Visit>{{"GUESTS", {2}}, {"PAIRS", {400, 401}}, {"VISITS", {12}}}))
      << "processed, but not descended into";
}

TEST(SubScanner, AStopEndsTheWalkAndAnswersFalse) {
  EngineDb e(dbtest::MakeDatedSchema);
  Fill(e);
  Owned<tSubScanner> scanner(new tSubScanner);
  InstallEventHandler(scanner.get(), kEvScanPrepare,
                      ProcToEventHandler([](void*, TComEvent& event) {
                        auto& d = *static_cast<tEvent_SubScannerProcess*>(event.Data);
                        if (d.Descriptor->GetSubSchemaName() == "NOTES") d.Stop = true;
                      }));
  std::vector<Visit> seen;
  InstallEventHandler(scanner.get(), kEvScanSubordinates, ProcToEventHandler(&seen, Record));
  EXPECT_FALSE(scanner->ProcessSub(e.db->Schema()->FindSubSchemaAddr("GUESTS")));
  EXPECT_EQ(seen, (std::vector<Visit>{{"GUESTS", {1, 2, 3}}, {"HIDDEN", {300}}}));
  EXPECT_FALSE(scanner->ProcessTable(nullptr));
}

TEST(SubScanner, AProjectsDatabaseWalksTheFullDescriptionBesideIt) {
  EngineDb e(dbtest::MakeDatedSchema);
  Fill(e);
  e.db->Schema()->SetProjectName("FRONT");
  TSubSchema* guests = e.db->Schema()->FindSubSchemaAddr("GUESTS");
  Owned<tSubScanner> scanner(new tSubScanner);
  EXPECT_FALSE(scanner->ProcessSub(guests)) << "no full description beside it";

  // The full description knows a table that the project leaves out.
  Owned<TSchemaDef> owned(dbtest::MakeDatedSchema(e.Folder()));
  TSchemaDef* full = owned.get();
  TSubSchema* extra = dbtest::AddTable(full, "EXTRA", "", kSubKindEngine);
  dbtest::Use(extra, full->FindFieldAddr("ПАРА"), kSfMain | kSfUnique);
  dbtest::Use(extra, full->FindFieldAddr("ГОСТЬ"), kSfKey | kSfCascadeDelete);
  extra->PutModeOpen(7);
  ASSERT_EQ(CreateTable(true, extra), 0);
  SchemaDefWrite(e.Folder() + "/HOTEL.KST", full);
  EXPECT_EQ(Walk(e, true, {2}), (std::vector<Visit>{{"GUESTS", {2}},
                                                    {"EXTRA", {}},
                                                    {"PAIRS", {400, 401}},
                                                    {"VISITS", {12}},
                                                    {"SERVICES", {101}}}));
}

}  // namespace
