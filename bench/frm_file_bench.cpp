// Saving a report of 500 objects to its ".frm" form and loading it back,
// against the bare work under it: libxml2 parsing and serializing the
// report's own XML, and zlib deflating and inflating the same bytes. The
// difference is the report model, the component stream of the factory and
// its serialized-object XML.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zlib.h>

#include <QtGlobal>

#include "bench/support/ratio.h"
#include "dbui/reportsupp/report_file.h"
#include "platform/classes/memory_stream.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/reportpack/frx_report.h"

namespace {

// Set during static initialization, before main runs a benchmark, because Qt reads this variable
// when its application object is created. The run then needs no display.
[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
constexpr int kObjects = 500;

// The caller owns the report alone; the page, bands and memos get their parent in the constructor
// and are not deleted here.
Owned<TfrxReport> MakeReport() {
  StartWidgets();
  auto report = MakeOwned<TfrxReport>();
  report->SetName("Report");
  auto* page = new TfrxReportPage(report.get());
  page->SetName("Page1");
  TfrxBand* band = nullptr;
  for (int i = 0; i < kObjects; ++i) {
    // True at i = 0, so a band exists before the first memo needs one; 500 objects make 25 bands.
    if (i % 20 == 0) {
      band = new TfrxMasterData(page);
      band->SetName("MasterData" + std::to_string(i / 20 + 1));
      band->SetTop(i * 2);
      band->SetHeight(20);
    }
    auto* memo = new TfrxMemoView(band);
    memo->SetName("Memo" + std::to_string(i + 1));
    // Restarts at 0 in each band: i = 39 gives 19 * 30 = 570, and the width of 28 leaves a gap of
    // 2.
    memo->SetLeft((i % 20) * 30);
    memo->SetWidth(28);
    memo->SetHeight(18);
    memo->SetText("Ячейка " + std::to_string(i + 1));
  }
  return report;
}

void BM_FrmSaveLoad(benchmark::State& state) {
  Owned<TfrxReport> report = MakeReport();
  for (auto _ : state) {
    TMemoryStream file;
    SaveReportToStream(report.get(), &file);
    // Rewinds the stream just written so that loading starts at its first byte.
    file.SetPosition(0);
    Owned<TfrxReport> back(LoadReportFromStream(&file, nullptr));
    benchmark::DoNotOptimize(back.get());
  }
}

void BM_Libxml2AndZlib(benchmark::State& state) {
  Owned<TfrxReport> report = MakeReport();
  // Must come before the save: xmlReadMemory below needs plain XML.
  report->ReportOptions()->SetCompressed(false);
  TMemoryStream xml;
  report->SaveToStream(xml);
  const std::string text(static_cast<const char*>(xml.Memory()), static_cast<size_t>(xml.Size()));
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                  XML_PARSE_NONET);
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpFormatMemory(doc, &out, &size, 1);
    // Goes into compress2 as the buffer's capacity and comes back as the packed length. The string
    // keeps its full size, so uncompress must be given packedSize, not packed.size().
    uLongf packedSize = compressBound(static_cast<uLong>(size));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, out,
              static_cast<uLong>(size), Z_BEST_COMPRESSION);
    std::string unpacked(static_cast<size_t>(size), '\0');
    uLongf unpackedSize = static_cast<uLongf>(size);
    uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &unpackedSize,
               reinterpret_cast<const Bytef*>(packed.data()), packedSize);
    xmlDocPtr again = xmlReadMemory(unpacked.data(), static_cast<int>(unpackedSize), nullptr,
                                    nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(again);
    xmlFreeDoc(again);
    xmlFree(out);
    xmlFreeDoc(doc);
  }
}

}  // namespace

BENCHMARK(BM_FrmSaveLoad)->Iterations(30);
BENCHMARK(BM_Libxml2AndZlib)->Iterations(30);
// Iterations(30) adds "/iterations:30" to the reported names, so changing a count above means
// changing these strings too.
KALO_RATIO("frm_save_load_vs_libxml2", "BM_FrmSaveLoad/iterations:30",
           "BM_Libxml2AndZlib/iterations:30");
