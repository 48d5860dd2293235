// Print-markup text in the document preview: the lines (a report's print
// stream, code page 866) drawn page by page through the print-markup
// interpreter onto the pages of the preview control.
#pragma once

#include <string>
#include <vector>

#include "lib/render/canvas_render.h"
#include "uiframework/forms/preview/preview_doc_form.h"

class TPrintParser;

// A canvas renderer that reports the page of the preview device: its
// resolution, its printable size in pixels, and in millimetres the pixels
// over the resolution of the same axis (fractions dropped).
class tExtCanvasRender : public tCanvasRender {
  KALO_CLASS(tExtCanvasRender, tCanvasRender)
 public:
  // Device must outlive the renderer.
  tExtCanvasRender(TCanvas* Canvas, const TJvDeviceInfo* Device)
      : tCanvasRender(Canvas), device_(Device) {}
  void GetResolution(int32_t& X, int32_t& Y) override;
  void GetPixSize(int32_t& Width, int32_t& Height) override;
  void GetSize(int32_t& Width, int32_t& Height) override;
  // A run of a fixed-pitch font whose letters all advance alike goes onto
  // its grid as one text with the letter spacing that makes up the grid's
  // step, so a recorded page holds a record a run, not a record a letter;
  // other runs are drawn as the canvas renderer draws them.
  void TextOut(int32_t X, int32_t Y, const std::string& Text, double Scale) override;

 private:
  const TJvDeviceInfo* device_;
};

class TSPreviewRenderStrings : public TJvCustomPreviewRenderer {
  KALO_CLASS(TSPreviewRenderStrings, TJvCustomPreviewRenderer)
 public:
  explicit TSPreviewRenderStrings(TComponent* AOwner);
  ~TSPreviewRenderStrings() override;
  std::vector<std::string> Strings;
  // Pages from the first line again.
  void Restart();

 protected:
  void DoAddPage(TObject* Sender, int32_t Index, TCanvas* Canvas, const QRect& PageRect,
                 const QRect& PrintRect, bool& NeedMorePages) override;

 private:
  void hnd_Orientation(TObject* Sender, TPrinterOrientation Orientation);
  Owned<TPrintParser> parser_;
  std::string rest_;
  size_t next_ = 0;
  bool finished_ = false;
  bool drawn_ = false;
  bool orientationChanged_ = false;
};

class TTxtPreviewAdapter : public TAPreviewAdapter {
  KALO_CLASS(TTxtPreviewAdapter, TAPreviewAdapter)
 public:
  // The buttons by the parameters, the pages made, the mode applied.
  void PreparePreview(const std::vector<std::string>& Lines, const tPreviewParams& Params);
  const std::vector<std::string>& GetStrings() const;
  // The lines as an RTF document, or Rtf when it is set.
  void ExportToRTF(const std::string& FileName);
  // A document of its own for the RTF button (bytes written as they are),
  // for texts that RTF can show better than the lines' conversion does
  // (a table as a real table instead of box-drawing characters).
  std::string Rtf;

 private:
  // The RTF button: a file asked for, the lines exported into it.
  void BtRTFExportClick(TObject*);
  TSPreviewRenderStrings* renderer_ = nullptr;  // owned by the frame
};
