// The browser's copy commands on a grid: the records it shows to the
// clipboard as tab-separated text, or as a ruled table into the print
// preview, from which they are printed (uiframework/browsing/grid_export.h
// makes the texts).
#pragma once

#include <string>

#include "uiframework/browsing/grid_export.h"

class TMDBGrid;
class TPreviewWindow;

// A line of the printed table: an A4 page less 10 mm on either side at the
// print markup's ten characters to the inch.
inline constexpr int32_t kPrintableChars = 74;
// A character of the printed line in the RTF copy's column widths.
inline constexpr int32_t kTwipsPerChar = 1440 / 10;
inline constexpr char _SGridPrintCaption[] = "Просмотр";

// The grid's visible columns in grid order, its dataset, its form's caption
// and its font's average character width.
TExportGrid ExportGridOf(TMDBGrid* Grid);

// The ruled table shown in a preview window. The preview's RTF button
// writes the same cells as an RTF table (rows and cells of the word
// processor's own, the columns as wide as the printed ones, the titles
// repeated on every page) rather than the box-drawing lines.
class TPrinterExporter : public TRuledTextExporter {
 public:
  TPrinterExporter(const TExportGrid& Grid, tProgress* Progress)
      : TRuledTextExporter(Grid, Progress, kPrintableChars) {}
  TPreviewWindow* Window() const { return window_; }
  // The cells as that RTF document.
  std::string Rtf() const;

 protected:
  void Output() override;

 private:
  TPreviewWindow* window_ = nullptr;
};

// Progress may be nil. The grid stands on its record afterwards.
void CopyToClipboard(TMDBGrid* Grid, tProgress* Progress);
TPreviewWindow* CopyToPrinter(TMDBGrid* Grid, tProgress* Progress);

// Installs (true) or removes the application handler of the browser's copy
// commands (kEvGridCopy): a progress window titled "Копирование..." with
// the event's text, then the copy.
void InstallGridCopy(bool Install);
