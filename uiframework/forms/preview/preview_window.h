// Windows that show report results in the document preview, and the
// result display of report runs (ShowReportResultProc) by extension:
// ".RPT" in the text preview (graphic preview: converted to RTF and
// opened), ".PDF" opened in its program, ".XLS" in the workbook preview
// (graphic preview: opened for editing), anything else opened for editing.
#pragma once

#include <string>
#include <vector>

#include "platform/widgets/forms.h"

class TPreviewDocForm;

// A window holding one preview frame; it frees itself when closed.
class TPreviewWindow : public TForm {
  KALO_CLASS(TPreviewWindow, TForm)
 public:
  explicit TPreviewWindow(const std::string& Caption);
  TPreviewDocForm* Frame = nullptr;

 private:
  void hnd_Close(TObject*, TCloseAction& Action) { Action = caFree; }
  // "Action_Print", which the frame's print button runs: every page on the
  // adapter's printer (the process's when none), after the user chose a
  // system printer or a PDF file for it (SelectPrinter; a cancel prints
  // nothing). A workbook prints its pages as the office suite lays them out.
  void hnd_Print(TObject*);
};

// The preview windows, shown (on the current desktop when the program has
// desktops); an error of the document passes on and leaves no window.
TPreviewWindow* PreviewXLS(const std::string& WorkBook, const std::string& Caption);
TPreviewWindow* PreviewText(const std::vector<std::string>& Lines, const std::string& Caption);
// The lines of a code page 866 print-stream file.
std::vector<std::string> ReadPrintLines(const std::string& FileName);

// Sets (true) or clears ShowReportResultProc.
void InstallReportPreview(bool Install);
