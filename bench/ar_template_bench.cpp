// The AR template of a banded report of 500 bands with 20 cells each,
// written from the model as its list of lines and read back into a new
// report, against writing the same lines through QTextStream and reading
// them back line by line (no model on that side: the cost of the lines is
// the floor). Joining the lines into one text is the string list's work and
// is left out of both.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "bench/support/ratio.h"
#include "uiframework/reports/banded/ar_rep.h"

namespace {

struct World {
  TARRep rep;
  std::string text;
  World() {
    rep.DeleteAll();
    for (int b = 0; b < 500; ++b) {
      TARBand* band = rep.NewBand();
      while (band->CellCount() < 20) band->NewCell();
      for (int c = 0; c < 20; ++c) {
        TARCell* cell = band->GetCell(c);
        cell->SetValue(c % 5 == 0 ? "Итого\r\nпо этажу" : "[ГОСТЬ.ФАМИЛИЯ]");
        cell->SetWidth(40 + c);
        if (c % 3 == 0) cell->SetFrameStyle(FrameSide(frLeft) | FrameSide(frTop));
      }
    }
    text = rep.GetARTemplate()->Text();
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_ARTemplateWriteRead(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    TARTemplate* lines = w.rep.GetARTemplate();
    TARRep back;
    back.SetARTemplate(lines);
    benchmark::DoNotOptimize(back.BandCount());
  }
}
BENCHMARK(BM_ARTemplateWriteRead)->Unit(benchmark::kMillisecond);

void BM_TextStreamWriteRead(benchmark::State& state) {
  World& w = TheWorld();
  TStringList source;
  source.SetText(w.text);
  std::vector<QString> lines;
  for (int i = 0; i < source.Count(); ++i) lines.push_back(QString::fromLatin1(source.Get(i)));
  for (auto _ : state) {
    QByteArray bytes;
    {
      QTextStream out(&bytes);
      for (const QString& line : lines) out << line << "\r\n";
    }
    QTextStream in(&bytes);
    QStringList back;
    while (!in.atEnd()) back.append(in.readLine());
    benchmark::DoNotOptimize(back.size());
  }
}
BENCHMARK(BM_TextStreamWriteRead)->Unit(benchmark::kMillisecond);

KALO_RATIO("ar_template_vs_textstream", "BM_ARTemplateWriteRead", "BM_TextStreamWriteRead");

}  // namespace
