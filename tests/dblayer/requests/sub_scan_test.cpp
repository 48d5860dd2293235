#include "dblayer/requests/sub_scan.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "tests/dblayer/requests/dated_db.h"

namespace {

using dbtest::EngineDb;
using Visit = std::pair<std::string, std::set<int32_t>>;

// Guests 1..3; visits 10, 11 of guest 1 and 12 of guest 2; services 100 of
// visit 10 and 101 of visit 12; a note and a hidden record of guest 1.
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
  EXPECT_EQ(guests->tItemNum(), static_cast<int32_t>(start.size())) << "the start is left as it was";
  FreeObject(guests);
  return seen;
}

TEST(SubScanner, WalksTheLinkedRecordsOfEverySubordinateOnce) {
  EngineDb e(dbtest::MakeDatedSchema);
  Fill(e);
  // GUESTS comes again below VISITS (its ВИЗИТ refers there) and returns at
  // once; PLAIN and SERVICES have no field of the guest key's class.
  EXPECT_EQ(Walk(e, false, {1, 3}),
            (std::vector<Visit>{{"GUESTS", {1, 3}},
                                {"HIDDEN", {300}},
                                {"NOTES", {200}},
                                {"VISITS", {10, 11}},
                                {"SERVICES", {100}}}));
  EXPECT_EQ(Walk(e, true, {1, 3}),
            (std::vector<Visit>{{"GUESTS", {1, 3}}, {"VISITS", {10, 11}}, {"SERVICES", {100}}}))
      << "entities: no plain keys, no table flagged bit 4";
  EXPECT_EQ(Walk(e, true, {}),
            (std::vector<Visit>{{"GUESTS", {}}, {"VISITS", {}}, {"SERVICES", {}}}))
      << "an empty start is still announced";

  TSubSchema* visits = e.db->Schema()->FindSubSchemaAddr("VISITS");
  visits->PutSubFlag(visits->GetSubFlag() & ~dbtest::kSubDescend);
  EXPECT_EQ(Walk(e, true, {2}), (std::vector<Visit>{{"GUESTS", {2}}, {"VISITS", {12}}}))
      << "processed, but not descended into";
}

TEST(SubScanner, AStopEndsTheWalkAndAnswersFalse) {
  EngineDb e(dbtest::MakeDatedSchema);
  Fill(e);
  Owned<tSubScanner> scanner(new tSubScanner);
  InstallEventHandler(scanner.get(), kEvScanPrepare, ProcToEventHandler([](void*, TComEvent& event) {
                        auto& d = *static_cast<tEvent_SubScannerProcess*>(event.Data);
                        if (d.Descriptor->GetSubSchemaName() == "NOTES") d.Stop = true;
                      }));
  std::vector<Visit> seen;
  InstallEventHandler(scanner.get(), kEvScanSubordinates, ProcToEventHandler(&seen, Record));
  EXPECT_FALSE(scanner->ProcessSub(e.db->Schema()->FindSubSchemaAddr("GUESTS")));
  EXPECT_EQ(seen, (std::vector<Visit>{{"GUESTS", {1, 2, 3}}, {"HIDDEN", {300}}}));
  EXPECT_FALSE(scanner->ProcessTable(nullptr));
}

}  // namespace
