/*
 * Turns a TMDBGrid into a TExportGrid and hands it to the exporters, for the clipboard or for a
 * preview window. The application event kEvGridCopy reaches hnd_GridCopy, which makes the progress
 * window and picks one of the two copy functions. Both go through ExportGridOf and do nothing when
 * the dataset is missing or closed.
 */
#include "uiframework/forms/grids/grid_copy.h"

#include "core/bus/bus.h"
#include "lib/progress/progress.h"
#include "lib/rtf/rtf_writer.h"
#include "platform/classes/dataset.h"
#include "uiframework/forms/browser/browser_services.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/preview/preview_text.h"
#include "uiframework/forms/preview/preview_window.h"

TExportGrid ExportGridOf(TMDBGrid* Grid) {
  TExportGrid out;
  TDataSource* source = Grid->DataSource();
  out.DataSet = source != nullptr ? source->DataSet() : nullptr;
  out.Caption = GetGridCaption(Grid);
  TDBGridColumns* columns = Grid->Columns();
  for (int i = 0; i < columns->Count(); ++i) {
    TColumn* column = columns->Items(i);
    if (!column->Visible()) continue;
    out.Columns.push_back({column->Title()->Caption(), column->Field(), column->Width()});
  }
  const int32_t average = Grid->Canvas()->TextMetric().tmAveCharWidth;
  // A width of 0 is no measure for columns, so TExportGrid's own CharWidth stays in force then.
  if (average > 0) out.CharWidth = average;
  return out;
}

std::string TPrinterExporter::Rtf() const {
  TRTFTable table;
  // A column 10 characters wide becomes 10 * 144 = 1440 twips, one inch.
  for (const int32_t width : Widths()) table.ColumnTwips.push_back(width * kTwipsPerChar);
  table.Rows = Cells();
  return WriteRTFTable(table);
}

void TPrinterExporter::Output() {
  window_ = PreviewText(Lines(), _SGridPrintCaption);
  // With an adapter of another kind the preview still opens, just without the RTF copy.
  if (auto* text = dynamic_cast<TTxtPreviewAdapter*>(window_->Frame->Adapter())) text->Rtf = Rtf();
}

void CopyToClipboard(TMDBGrid* Grid, tProgress* Progress) {
  const TExportGrid grid = ExportGridOf(Grid);
  if (grid.DataSet == nullptr || !grid.DataSet->Active()) return;
  CopyToClipboard(grid, Progress);
}

TPreviewWindow* CopyToPrinter(TMDBGrid* Grid, tProgress* Progress) {
  const TExportGrid grid = ExportGridOf(Grid);
  if (grid.DataSet == nullptr || !grid.DataSet->Active()) return nullptr;
  TPrinterExporter exporter(grid, Progress);
  exporter.Run();
  // window_ is nil until Output has set it, so it is read after Run.
  return exporter.Window();
}

namespace {

void hnd_GridCopy(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GridCopy*>(event.Data);
  if (data->Grid == nullptr) return;
  event.Handled = true;
  Owned<tProgress> progress = CreateProgressWindowDef(_SCopyingCaption, data->Text, true, 0);
  if (progress != nullptr) {
    TDataSet* ds =
        data->Grid->DataSource() != nullptr ? data->Grid->DataSource()->DataSet() : nullptr;
    // Without a dataset the maximum is 0, and the copy function below returns at once.
    progress->SetMax(ds != nullptr ? ds->RecordCount() : 0);
  }
  try {
    if (data->ToPrinter) {
      CopyToPrinter(data->Grid, progress.get());
    } else {
      CopyToClipboard(data->Grid, progress.get());
    }
  } catch (EAbort&) {
    // The user cancelled the copy.
  }
}

}  // namespace

void InstallGridCopy(bool Install) {
  SetupAppEventHandler(kEvGridCopy, ProcToEventHandler(&hnd_GridCopy), Install);
}
