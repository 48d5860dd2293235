// Shows a report as one page cut to its text: the report is prepared on a
// page as large as the engine allows, so that a record of any length stays
// on its first page, and the part of that page that holds text is shown
// with a margin of 10 pixels. The control takes the size of that part; a
// scroll box around it scrolls.
//
// The report is not owned. UI thread only.
#pragma once

#include <QPicture>
#include <functional>
#include <QRectF>

#include "platform/widgets/extctrls.h"

class QPainter;
class TfrxReport;

// The union of the bounds of the text drawn by Picture (nothing else it
// draws counts); empty when it draws no text.
QRectF PictureTextBounds(const QPicture& Picture);

class tSinglePageReportPainter : public TCustomControl {
  KALO_CLASS(tSinglePageReportPainter, TCustomControl)
 public:
  // The millimetres of 32767 pixels at 96 per inch: the largest page the
  // report is prepared on.
  static constexpr double kLargestPageMm = 8669.602083333333;
  // The margin round the text, in pixels.
  static constexpr int kMargin = 10;

  explicit tSinglePageReportPainter(TComponent* AOwner);

  TfrxReport* Report() const { return report_; }
  void SetReport(TfrxReport* Value) { report_ = Value; }

  // Prepares the report and keeps its first page cut to the text; the
  // control's size follows. A rendering already running is left alone.
  // The pages' sizes are restored in every case; an error of the
  // preparation passes on, the picture dropped.
  void Render();
  // Keeps what Draw paints cut to its text and sizes the control to it.
  // Draw runs twice: once to find the text, once shifted so that the
  // text's corner lands at the margin (a picture replayed into another
  // would lay its text out again on another device).
  void SetPage(const std::function<void(QPainter&)>& Draw);
  // What is painted; empty before a rendering and after the control hides.
  const QPicture& Picture() const { return picture_; }
  bool Busy() const { return busy_; }

 protected:
  void Paint() override;
  bool WidgetEvent(QEvent* Event) override;

 private:
  void DropPicture();

  TfrxReport* report_ = nullptr;
  QPicture picture_;
  bool busy_ = false;
};
