// Opening a 10 MB log in the OEM code page in the text editor frame (the
// frame made from its layout, the file read, decoded from 866 and shown),
// against putting the same text, decoded once beforehand, into a bare
// QPlainTextEdit.
#include <benchmark/benchmark.h>

#include <QPlainTextEdit>
#include <QtGlobal>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/support/ratio.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/forms/text/text_editor.h"

namespace {

[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
constexpr size_t kLogBytes = 10u << 20;

const std::string& LogFile() {
  static const std::string name = [] {
    std::string path = "/tmp/kalo-oem-log-bench.log";
    std::ofstream out(path, std::ios::binary);
    const std::string line = os::AnsiToOem("19.12.2026 18:00:00 Заезд гостя, номер 101, оплата наличными\r\n");
    for (size_t written = 0; written < kLogBytes; written += line.size()) out << line;
    return path;
  }();
  return name;
}

void BM_OemLogInEditorFrame(benchmark::State& state) {
  StartWidgets();
  TarqCommon_Registration(true);
  InstallFormsLibrary(true);
  const std::string& file = LogFile();
  for (auto _ : state) {
    TForm form;
    TFrame* frame = BuildTextEditor(false, false);
    form.InsertComponent(frame);
    frame->SetParent(&form);
    AssignTextEditorSource(frame, file, false);
    benchmark::ClobberMemory();
  }
  InstallFormsLibrary(false);
  TarqCommon_Registration(false);
}

void BM_PlainTextEditOfTheSameText(benchmark::State& state) {
  StartWidgets();
  std::ifstream in(LogFile(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::u16string units = os::Cp866ToUtf16(bytes);
  QString text = QString::fromUtf16(units.data(), qsizetype(units.size()));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (auto _ : state) {
    QPlainTextEdit edit;
    edit.setPlainText(text);
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_OemLogInEditorFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTextEditOfTheSameText)->Unit(benchmark::kMillisecond);
KALO_RATIO("oem_log_open_vs_plaintext", "BM_OemLogInEditorFrame", "BM_PlainTextEditOfTheSameText");
