// A stored request of 200 nodes (a root over GUESTS with 20 groups of 9
// conditions each, alternating AND and OR) recovered from its component
// stream, factories read and the tree rebuilt against the schema, against
// reading its XML request file with QXmlStreamReader alone (no object is
// built on that side: the cost of the file's text is the floor).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QXmlStreamReader>
#include <string>

#include "bench/support/bench_tables.h"
#include "bench/support/data_layer_start.h"
#include "bench/support/ratio.h"
#include "dblayer/requests/requests.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/database_base.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/components/factory.h"
#include "platform/classes/memory_stream.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/db_test_connection.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/requests/recover_request.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/requests/request_storage.h"

namespace {

// Builds one request and keeps it in two forms, stream for the recovery and xml for the plain
// reader, so both benchmarks work from the same tree.
struct World {
  std::string root = bench::WorkFolder("requeststorage");
  bench::DataLayerStart start{root};
  TSubd* db = nullptr;
  std::string stream;
  std::string xml;

  World() {
    auto* d = new TSchemaDef;
    d->PutDataBaseName("HOTEL");
    d->PutDataBasePath(root + "/db");
    tpSchemaField* id = dbtest::AddSchemaField(d, new tpSchemaField(d), "ID", "", indLongInt, 11);
    tpSchemaField* age = dbtest::AddSchemaField(d, new tpSchemaField(d), "AGE", "", indLongInt, 11);
    TSubSchema* g = dbtest::AddTable(d, "GUESTS", "", kSubKindEngine);
    dbtest::Use(g, id, kSfMain | kSfUnique);
    dbtest::Use(g, age, kSfKey);
    g->PutModeOpen(3);
    // The table is created but gets no rows: the benchmarks only rebuild or read the request and
    // never run it.
    if (CreateTable(true, g) != 0) std::abort();
    db = ProjectOpenBySchema(d, true, "", 0);
    if (db == nullptr) std::abort();
    TDBTestConnection connection(db);
    std::string limits;
    // 20 groups and their 180 conditions make 200 nodes below the root.
    for (int group = 0; group < 20; ++group) {
      std::string members;
      // Even positions test ID and odd ones AGE, against a bound of group * 10 + i. In group 3 the
      // bounds run from 30 to 38, so its fifth member is ID less than 34; the group itself is odd
      // and joins its members with OR.
      for (int i = 0; i < 9; ++i)
        members += GetSelectStr(i % 2 ? "AGE" : "ID", slLess, group * 10 + i);
      limits += GetListSelects(group % 2 ? opOr : opAnd, false, members);
    }
    Owned<tRootReq> request(CreateRequest(&connection, "GUESTS", limits));
    // Registered before the first factory is made. The recovery benchmark registers nothing itself
    // and relies on this call having run when the world was built.
    RegisterRequestFactoryClasses();
    TMemoryStream s;
    SaveRequestToXML(request.get(), s);
    // The length is passed explicitly, as the stream's memory is a block of bytes and not a
    // zero-terminated text.
    xml.assign(s.Memory(), static_cast<size_t>(s.Size()));
    // The request is first turned into a tree of factory components, and that tree is what gets
    // written to the component stream.
    Owned<TComponent> tree(factory::CreateFactoryByObject(request.get(), nullptr, ""));
    TMemoryStream b;
    WriteComponentToStream(&b, tree.get());
    stream.assign(b.Memory(), static_cast<size_t>(b.Size()));
  }
};

World& TheWorld() {
  static World world;
  return world;
}

// The world and the connection are set up outside the loop. A turn copies the stored bytes into a
// fresh stream, loads the factory tree, rebuilds the request from it and frees all three.
void BM_RecoverStoredRequest(benchmark::State& state) {
  World& w = TheWorld();
  TDBTestConnection connection(w.db);
  for (auto _ : state) {
    TMemoryStream s;
    s.WriteBuffer(w.stream.data(), static_cast<int32_t>(w.stream.size()));
    // Writing leaves the position at the end, so without this the loader would find nothing to
    // read.
    s.SetPosition(0);
    Owned<TComponent> read(LoadComponentFromStream(nullptr, &s, ""));
    Owned<tRootReq> root(RecoverRequest(As<TRequestFactory>(read.get()), &connection, true));
    benchmark::DoNotOptimize(root.get());
  }
}
// The fixed count becomes part of the benchmark's name, which the ratio below spells out.
BENCHMARK(BM_RecoverStoredRequest)->Iterations(10000);

void BM_QtReadRequestXml(benchmark::State& state) {
  World& w = TheWorld();
  const QByteArray bytes(w.xml.data(), static_cast<qsizetype>(w.xml.size()));
  for (auto _ : state) {
    // A reader that has reached the end does not start over, so each turn makes its own over the
    // same bytes.
    QXmlStreamReader reader(bytes);
    int elements = 0;
    while (!reader.atEnd()) elements += reader.readNext() == QXmlStreamReader::StartElement;
    // atEnd is also true after a parse error; this check tells a complete read from a broken one.
    if (reader.hasError()) std::abort();
    benchmark::DoNotOptimize(elements);
  }
}
BENCHMARK(BM_QtReadRequestXml)->Iterations(10000);

KALO_RATIO("request_storage_recover", "BM_RecoverStoredRequest/iterations:10000",
           "BM_QtReadRequestXml/iterations:10000");

}  // namespace
