// Editing the conditions of a request as the request editor does, against
// copying the request: a request of 200 nodes over GUESTS (20 lists of 9
// conditions and the root's 19 conditions); each turn of ours makes one edit
// of a condition in turn (its field, its comparison or its value, with the
// corrections the editor applies) and rebuilds the sentences of every node;
// each turn of the reference copies the whole request with CopyReq and
// frees the copy. An interactive path: no aim, the ratio is reported.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/bench_tables.h"
#include "bench/support/data_layer_start.h"
#include "bench/support/ratio.h"
#include "bench/support/request_sentences.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/tables/database_base.h"
#include "platform/rtl/coding.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "uiframework/requests/condition_edits.h"

namespace {

constexpr int kLists = 20;
constexpr int kPerList = 9;
constexpr int kOnRoot = 19;
enum : int16_t { fId = 1, fAge, fRooms };

tLimit* Long(int32_t v) {
  char b[4];
  EncodeFixed32(b, static_cast<uint32_t>(v));
  return NewVLimit(0, indLongInt, 0, b);
}

struct World {
  std::string root = bench::WorkFolder("conditionedits");
  bench::DataLayerStart start{root};
  TSubd* db = nullptr;
  TObject* guests = nullptr;
  tRootReq* request = nullptr;
  std::vector<tLimitReq*> conditions;

  World() {
    auto* d = new TSchemaDef;
    d->PutDataBaseName("HOTEL");
    d->PutDataBasePath(root + "/db");
    const auto field = dbtest::FieldAdder(d);
    tpSchemaField* id = field("ID", indLongInt, 11);
    tpSchemaField* age = field("AGE", indLongInt, 11);
    tpSchemaField* rooms = field("ROOMS", indLongInt, 11);
    TSubSchema* g = dbtest::AddTable(d, "GUESTS", "", kSubKindEngine);
    dbtest::Use(g, id, kSfMain | kSfUnique);
    dbtest::Use(g, age, kSfKey);
    dbtest::Use(g, rooms, kSfKey);
    g->PutModeOpen(3);
    if (CreateTable(true, g) != 0) std::abort();
    db = ProjectOpenBySchema(d, true, "", 0);
    if (db == nullptr) std::abort();
    guests = db->Schema()->FindSubSchemaAddr("GUESTS");
    request = NewRootReq(guests, rqAnd);
    for (int l = 0; l < kLists; ++l) {
      tLogicReq* list = NewLogicReq(nullptr, nullptr, l % 2 == 0 ? rqAnd : rqOr);
      request->InsertBefore(list, nullptr);
      for (int c = 0; c < kPerList; ++c) Add(list, c);
    }
    for (int c = 0; c < kOnRoot; ++c) Add(request, c);
    GetReadyForEdit(request);
  }
  ~World() {
    TObject* r = request;
    FreeReqHandle(r);
  }
  void Add(tLogicReq* list, int c) {
    auto* cond =
        static_cast<tLimitReq*>(NewRequest(nullptr, slEqual, nullptr, fAge, Long(c), nullptr));
    list->InsertBefore(cond, nullptr);
    conditions.push_back(cond);
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_ConditionEdits(benchmark::State& state) {
  World& w = TheWorld();
  int turn = 0;
  for (auto _ : state) {
    tLimitReq* cond = w.conditions[static_cast<size_t>(turn) % w.conditions.size()];
    switch (turn % 3) {
      case 0:  // the field
        cond->SetFieldNo(cond->FieldNo() == fAge ? fRooms : fAge);
        FitConditionToField(cond);
        break;
      case 1:  // the comparison
        cond->SetLimitOp(cond->LimitOp() == slEqual ? slBetween : slEqual);
        CorrectLimits(cond);
        break;
      default:  // the value
        cond->SetLoLimit(Long(turn));
        break;
    }
    ReSetRequest(w.request);
    GetReadyForEdit(w.request);
    benchmark::DoNotOptimize(benchreq::Sentences(w.request, true));
    ++turn;
  }
}
BENCHMARK(BM_ConditionEdits)->Iterations(10000);

void BM_CopyReq(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    TObject* copy = CopyReq(w.request);
    benchmark::DoNotOptimize(copy);
    FreeReqHandle(copy);
  }
}
BENCHMARK(BM_CopyReq)->Iterations(10000);

KALO_RATIO("condition_edits_vs_copyreq", "BM_ConditionEdits/iterations:10000",
           "BM_CopyReq/iterations:10000");

}  // namespace
