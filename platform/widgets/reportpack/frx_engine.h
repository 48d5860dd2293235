// The report engine and its result: prepared pages, each a list of placed
// items (texts, frames, lines, shapes, pictures) in pixels at 96 per inch
// from the paper's top left corner, ready to be painted by frx_render.h.
//
// The engine prints each report page (sub-report pages only where their
// sub-report stands): the title once, page and column headers and footers
// and the overlay on every page, each data band once per record of its
// connector with its header, footer, group headers and footers and detail
// bands, child bands after their band, and the summary at the end. Text
// cells show field references, system variables and aggregates; any other
// expression (the pack's scripts are not built) is printed as its text.
#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/widgets/reportpack/frx_component.h"
#include "platform/widgets/reportpack/frx_views.h"

class TfrxReport;

class EfrxEngineError : public Exception {
  KALO_EXCEPTION(EfrxEngineError, Exception)
 public:
  using Exception::Exception;
};

enum TfrxPreparedKind : uint8_t { pkText, pkLine, pkShape, pkPicture };

struct TfrxPreparedItem {
  TfrxPreparedKind Kind = pkText;
  double Left = 0, Top = 0, Width = 0, Height = 0;
  std::string BandName;    // the band it was printed by
  std::string ObjectName;  // the view it came from
  std::string Text;        // pkText
  std::string FontName;
  int32_t FontSize = 10;
  TFontStyles FontStyle = 0;
  TColor FontColor = clBlack;
  TfrxHAlign HAlign = haLeft;
  TfrxVAlign VAlign = vaTop;
  bool WordWrap = true;
  int32_t Rotation = 0;
  TColor Fill = clNone;
  TfrxFrameTypes FrameTyp = 0;
  TColor FrameColor = clBlack;
  double FrameWidth = 1;
  TfrxFrameStyle FrameStyle = fsSolid;
  TfrxShapeKind Shape = skRectangle;  // pkShape
  bool Diagonal = false;              // pkLine
  int PictureIndex = -1;              // pkPicture: index into the pages' pictures
};

struct TfrxPreparedPage {
  double Width = 0, Height = 0;  // pixels at 96 per inch
  std::vector<TfrxPreparedItem> Items;
};

class TfrxPreviewPages {
 public:
  int Count() const { return static_cast<int>(pages_.size()); }
  const TfrxPreparedPage& Page(int Index) const { return pages_.at(size_t(Index)); }
  TfrxPreparedPage& AddPage() { return pages_.emplace_back(); }
  TfrxPreparedPage& LastPage() { return pages_.back(); }
  const QImage& Picture(int Index) const { return pictures_.at(size_t(Index)); }
  int AddPicture(const QImage& Image);
  void Clear() {
    pages_.clear();
    pictures_.clear();
  }

 private:
  std::vector<TfrxPreparedPage> pages_;
  std::vector<QImage> pictures_;
};

// The model's pixels (96 per inch) in a centimetre and a millimetre.
inline constexpr double kFrxPixelsPerCm = 37.7952755905511811;
inline constexpr double kFrxPixelsPerMm = kFrxPixelsPerCm / 10;
inline double MMToFrxPixels(double mm) { return mm * kFrxPixelsPerMm; }

// The most pages and placed items one run makes: a stored report (a huge
// RowCount, sub-reports that show each other) cannot make the engine run
// on without end.
inline constexpr int kFrxMaxPreparedPages = 100000;
inline constexpr size_t kFrxMaxPreparedItems = 20000000;

// The look of View as a placed item at its own position: kind, size, fill,
// frame and font, alignment and the kind's own switches; no text and no
// picture. False for a view this engine does not print (sub-reports and
// dot-matrix views).
bool PreparedItemOfView(TfrxView* View, TfrxPreparedItem& Item);

// Runs Report into Pages (appended). Errors of the data connectors pass on
// as they come; beyond the limits above it raises EfrxEngineError. The
// pages made so far stay.
void PrepareReportPages(TfrxReport* Report, TfrxPreviewPages* Pages);
