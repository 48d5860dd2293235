// Opening the request designer on a request of 200 nodes (20 lists of 9
// conditions and the root's 19 conditions over GUESTS) and closing it,
// against building the same sentence texts without a window. An
// interactive path: no aim, the ratio is reported.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QtGlobal>
#include <cstdlib>
#include <string>

#include "bench/support/bench_tables.h"
#include "bench/support/data_layer_start.h"
#include "bench/support/ratio.h"
#include "bench/support/request_sentences.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/tables/database_base.h"
#include "platform/rtl/coding.h"
#include "platform/widgets/forms.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "uiframework/forms/requests/req_tree_form.h"

namespace {

// Windows are drawn off screen: the benchmark needs no display.
[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

// 20 lists of 9 and the root's own 19 make 199 conditions, besides the lists and the root
// themselves.
constexpr int kLists = 20;
constexpr int kPerList = 9;
constexpr int kOnRoot = 19;
// AGE is the second field put to use in GUESTS below; change the order there and this has to
// follow.
constexpr int16_t kAge = 2;

// The member order matters: start is built from root, so root must be declared first. The
// constructor body then finds the data layer already started.
struct World {
  std::string root = bench::WorkFolder("designeropen");
  bench::DataLayerStart start{root};
  TSubd* db = nullptr;
  tRootReq* request = nullptr;

  World() {
    auto* d = new TSchemaDef;
    d->PutDataBaseName("HOTEL");
    d->PutDataBasePath(root + "/db");
    const auto field = dbtest::FieldAdder(d);
    tpSchemaField* id = field("ID", indLongInt, 11);
    tpSchemaField* age = field("AGE", indLongInt, 11);
    TSubSchema* g = dbtest::AddTable(d, "GUESTS", "", kSubKindEngine);
    dbtest::Use(g, id, kSfMain | kSfUnique);
    dbtest::Use(g, age, kSfKey);
    g->PutModeOpen(3);
    // The table has to exist before the project is opened on its schema. A failure of either step
    // aborts, since there would be nothing to measure.
    if (CreateTable(true, g) != 0) std::abort();
    db = ProjectOpenBySchema(d, true, "", 0);
    if (db == nullptr) std::abort();
    request = NewRootReq(db->Schema()->FindSubSchemaAddr("GUESTS"), rqAnd);
    for (int l = 0; l < kLists; ++l) {
      // Even lists join their conditions with AND and odd ones with OR, ten of each, so that both
      // kinds of sentence are built.
      tLogicReq* list = NewLogicReq(nullptr, nullptr, l % 2 == 0 ? rqAnd : rqOr);
      request->InsertBefore(list, nullptr);
      for (int c = 0; c < kPerList; ++c) Add(list, c);
    }
    for (int c = 0; c < kOnRoot; ++c) Add(request, c);
  }
  // The body runs before the members are destroyed, so the request tree is freed while the data
  // layer is still up.
  ~World() {
    TObject* r = request;
    FreeReqHandle(r);
  }
  // Adds one condition comparing AGE with c for equality. The limit is passed as the four bytes of
  // a 32-bit integer, to match the field's indLongInt type; c runs from 0 to 8 in a list and from
  // 0 to 18 on the root.
  static void Add(tLogicReq* list, int c) {
    char b[4];
    EncodeFixed32(b, static_cast<uint32_t>(c));
    list->InsertBefore(
        NewRequest(nullptr, slEqual, nullptr, kAge, NewVLimit(0, indLongInt, 0, b), nullptr),
        nullptr);
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_DesignerOpen(benchmark::State& state) {
  // Has to come before the first form is made; it stays outside the timed loop, as does building
  // the world.
  StartWidgets();
  World& w = TheWorld();
  for (auto _ : state) {
    // Made inside the loop, so building and destroying the form are timed as well. Every form gets
    // the same request, which must outlive them all: World frees it at exit.
    tReqTreeForm form(0, "", nullptr);
    form.AddRoot("UserRequest", w.request, false);
    form.Form()->Show();
    // Show leaves part of the work, such as painting, to queued events. Without this call the
    // window could be closed before it was ever drawn.
    QCoreApplication::processEvents();
    form.Form()->Close();
  }
}
BENCHMARK(BM_DesignerOpen)->Iterations(100);

void BM_Sentences(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    // Repeated in each pass, so the preparation counts towards the time of the sentences.
    GetReadyForEdit(w.request);
    benchmark::DoNotOptimize(benchreq::Sentences(w.request, false));
  }
}
BENCHMARK(BM_Sentences)->Iterations(100);

// The names carry the suffix that Iterations(100) adds to them; a changed count must be changed
// here too.
KALO_RATIO("designer_open_vs_sentences", "BM_DesignerOpen/iterations:100",
           "BM_Sentences/iterations:100");

}  // namespace
