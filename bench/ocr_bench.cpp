// Recognising the passport page of the OCR tests through TRecognizer (file
// read by the picture library, recognition, UTF-8 text to code page 1251)
// against calling the engine's C interface directly on the same file with
// the same engine handle set-up.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>
#include <string>

#include "bench/support/ratio.h"
#include "ocr/tess_dll.h"
#include "ocr/tesseract_ocr.h"
#include "platform/os/codepage.h"
#include "tests/ocr/passport_page.h"

namespace {

using namespace tessdll;

// The page as PNG in a folder of the benchmark's own.
const std::string& PageFile() {
  static const std::string file = [] {
    static int argc = 1;
    static char name[] = "ocr_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    char pattern[] = "/tmp/kalo-bench-XXXXXX";
    const std::string path = std::string(mkdtemp(pattern)) + "/page.png";
    ocrtest::PassportPage().save(QString::fromStdString(path), "PNG");
    return path;
  }();
  return file;
}

void BM_RecognizerGetAllWords(benchmark::State& state) {
  TRecognizer recognizer(PageFile(), "rus+eng");
  recognizer.GetAllWords();  // the engine loads its dictionaries on first use
  for (auto _ : state) {
    std::string text = recognizer.GetAllWords();
    benchmark::DoNotOptimize(text.data());
  }
}

void BM_EngineInterfaceDirectly(benchmark::State& state) {
  TessBaseAPI* handle = TessBaseAPICreate();
  TessBaseAPIInit3(handle, os::Cp1251ToUtf8(TessDataDir()).c_str(), "rus+eng");
  TessBaseAPISetPageSegMode(handle, PSM_AUTO);
  auto recognise = [&] {
    Pix* pix = pixRead(PageFile().c_str());
    TessBaseAPISetImage2(handle, pix);
    TessBaseAPIRecognize(handle, nullptr);
    char* text = TessBaseAPIGetUTF8Text(handle);
    benchmark::DoNotOptimize(text);
    TessDeleteText(text);
    pixDestroy(&pix);
  };
  recognise();  // the engine loads its dictionaries on first use
  for (auto _ : state) recognise();
  TessBaseAPIDelete(handle);
}

// A recognition takes seconds: a few runs each, alternating, so that a
// busy machine weighs on both alike.
BENCHMARK(BM_EngineInterfaceDirectly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecognizerGetAllWords)->Unit(benchmark::kMillisecond)->Iterations(3);
KALO_RATIO("ocr_recognizer_vs_engine_interface", "BM_RecognizerGetAllWords/iterations:3",
           "BM_EngineInterfaceDirectly/iterations:3");

}  // namespace
