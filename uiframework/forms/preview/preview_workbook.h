// A workbook in the document preview: its pages (from the office suite's
// PDF of it) drawn onto the pages of the preview control, and printed.
#pragma once

#include <string>

#include "uiframework/forms/preview/preview_doc_form.h"

struct TXLSDocument;
class tProgress;

class TSPreviewRenderXLS : public TJvCustomPreviewRenderer {
  KALO_CLASS(TSPreviewRenderXLS, TJvCustomPreviewRenderer)
 public:
  explicit TSPreviewRenderXLS(TComponent* AOwner) : TJvCustomPreviewRenderer(AOwner) {}
  // Closes the workbook.
  ~TSPreviewRenderXLS() override;
  TXLSDocument* Handle = nullptr;
  // Shows page / total while the pages are made (not owned; may be nil).
  tProgress* Progress = nullptr;

 protected:
  void DoAddPage(TObject* Sender, int32_t Index, TCanvas* Canvas, const QRect& PageRect,
                 const QRect& PrintRect, bool& NeedMorePages) override;
};

class TXLSPreviewAdapter : public TAPreviewAdapter {
  KALO_CLASS(TXLSPreviewAdapter, TAPreviewAdapter)
 public:
  // The RTF button opens the workbook in its program; the workbook's
  // pages are made. Raises the office suite's errors.
  void PreparePreview(const std::string& WorkBook, const tPreviewParams& Params);
  // Every page on the adapter's printer (the process's when none).
  void PrintAll();
  std::string WorkBook;

 private:
  void OpenInExcel(TObject*);
  TSPreviewRenderXLS* renderer_ = nullptr;  // owned by the frame
};
