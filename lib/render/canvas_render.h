// Renderers that draw: on a canvas (the screen preview, a picture) and on
// the printer's pages. Both paint with Qt on the canvas's device, in its
// pixels; the printer's resolution and orientation are the printer's.
#pragma once

#include <QFont>

#include "lib/render/render.h"
#include "platform/widgets/printers.h"

class QPaintDevice;
class QPainter;

class tACanvasRender : public tARender {
  KALO_CLASS(tACanvasRender, tARender)
 public:
  virtual TCanvas* GetCanvas() = 0;
  // The device the canvas draws on (metrics are taken there).
  virtual QPaintDevice* GetDevice() = 0;
  // The painter of the canvas (the device context).
  QPainter& GetHandle() { return GetCanvas()->Painter(); }

  // The device's dots per inch times Scale, rounded.
  void GetResolution(int32_t& X, int32_t& Y) override;
  void GetPixSize(int32_t& Width, int32_t& Height) override;
  void GetSize(int32_t& Width, int32_t& Height) override;
  tLogFont GetFont() override { return font_; }
  void SetFont(const tLogFont& Font) override;
  void StretchDraw(const TRect& Rect, TGraphic& Graphic, int32_t Angle) override;
  void TextOut(int32_t X, int32_t Y, const std::string& Text, double Scale) override;
  // Scalable fonts are measured on the device; others by their pitch.
  int32_t TextWidth(const std::string& Text) override;
  bool IsValidFontName() override;
  void TextMetrics(tTextMetric& Metric) override;

 protected:
  // Draws Image into Rect, turned upside down for Angle 180.
  void DrawImage(const TRect& Rect, const QImage& Image, int32_t Angle);

  tLogFont font_;
  QFont qfont_;
};

// Draws on a canvas that the caller keeps alive; the orientation is its own.
class tCanvasRender : public tACanvasRender {
  KALO_CLASS(tCanvasRender, tACanvasRender)
 public:
  explicit tCanvasRender(TCanvas* Canvas);
  // Takes another canvas; its brush becomes clear.
  void SetCanvas(TCanvas* Canvas);

  TCanvas* GetCanvas() override { return canvas_; }
  QPaintDevice* GetDevice() override { return canvas_->Device(); }
  TPrinterOrientation GetOrientation() override { return orientation_; }
  // Tells OnChangeOrientation, then keeps the value.
  void SetOrientation(TPrinterOrientation Value) override;

 private:
  TCanvas* canvas_ = nullptr;
  TPrinterOrientation orientation_ = poPortrait;
};

// Draws on the printer's pages; the printer must outlive the renderer.
class tPrinterCanvasRender : public tACanvasRender {
  KALO_CLASS(tPrinterCanvasRender, tACanvasRender)
 public:
  explicit tPrinterCanvasRender(TPrinter* Printer);

  TCanvas* GetCanvas() override { return printer_->Canvas(); }
  QPaintDevice* GetDevice() override;
  TPrinterOrientation GetOrientation() override;
  // Tells OnChangeOrientation, then turns the printer's next pages.
  void SetOrientation(TPrinterOrientation Value) override;
  // Pictures go to the printer as 24-bit pixels.
  void StretchDraw(const TRect& Rect, TGraphic& Graphic, int32_t Angle) override;

 private:
  TPrinter* printer_;
};
