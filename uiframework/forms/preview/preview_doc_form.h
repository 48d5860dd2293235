// The document preview frame: a document page by page as it will print,
// with printing, printer choice, zoom and page navigation, over the page
// preview control. Its layout is the frame resource "TPREVIEWDOCFORM";
// what it shows comes through an adapter (preview_text.h for print markup,
// preview_workbook.h for workbooks).
#pragma once

#include <functional>
#include <string>

#include "platform/widgets/forms.h"
#include "uiframework/forms/preview/preview_control.h"

class TComboBox;
class TPrinter;
class TSpeedButton;
class TStatusBar;
class TPreviewDocForm;

inline constexpr char kPreviewDocFormLayout[] = "TPREVIEWDOCFORM";
inline constexpr char _SBadScale[] =
    "Некорректное значение масштаба: \"%s\".\rВ качестве масштаба должно быть указано число.";
inline constexpr char _SPageOf[] = "Страница: %d из %d";
inline constexpr char _SNoPrintersInstalled[] = "Принтеры не установлены!";

enum tPreviewMode : uint8_t { pmFitToPage, pmFewPages };

struct tPreviewParams {
  std::string Caption;  // callers set "Просмотр"
  bool ShowPrinterSettings = false;
  bool DisableRTFExport = false;
  bool AllowPrint = false;
  tPreviewMode Mode = pmFitToPage;
  TPrinter* Printer = nullptr;
  std::string Further;  // read nowhere
};

// What a preview shows; owned by its frame once set.
class TAPreviewAdapter : public TSBaseClass {
  KALO_CLASS(TAPreviewAdapter, TSBaseClass)
 public:
  TPreviewDocForm* Form = nullptr;
  TPrinter* Printer = nullptr;
};

class TPreviewDocForm : public TFrame {
  KALO_CLASS(TPreviewDocForm, TFrame)
 public:
  TPreviewDocForm() : TPreviewDocForm(nullptr) {}
  explicit TPreviewDocForm(TComponent* AOwner);
  ~TPreviewDocForm() override;

  TStatusBar* StatusBar1 = nullptr;
  TSpeedButton* BtPrint = nullptr;
  TSpeedButton* BtPrinterSettings = nullptr;
  TSpeedButton* BtRTFExport = nullptr;
  TSpeedButton* BtFirstPage = nullptr;
  TSpeedButton* BtPrevPage = nullptr;
  TSpeedButton* BtNextPage = nullptr;
  TSpeedButton* BtLastPage = nullptr;
  TSpeedButton* BtZoomOut = nullptr;
  TComboBox* CbScale = nullptr;
  TSpeedButton* BtZoomIn = nullptr;
  TSpeedButton* BtFitPage = nullptr;
  TSpeedButton* BtOnePage = nullptr;
  TSpeedButton* BtFewPages = nullptr;
  TJvPreviewControl* JvPreviewDoc1 = nullptr;

  // The adapter is the frame's from now on.
  void SetAdapter(TAPreviewAdapter* Adapter);
  TAPreviewAdapter* Adapter() const { return adapter_.get(); }
  // The preview device follows the printer (the default device for nil).
  void SetPrinter(TPrinter* Printer);
  // The first parameters' steps of preparing: buttons by the flags, the
  // printer set.
  void ApplyParams(const tPreviewParams& Params);
  // The mode of the parameters after the pages were made.
  void ApplyMode(tPreviewMode Mode);

  // The scale of a text whose first word is a number; raises EError
  // _SBadScale otherwise.
  static int32_t ScaleOf(const std::string& Text);
  // The printer's page set up in the system's dialog (SetupPrinterProc);
  // then the device follows it and the pages are made again. No printer
  // installed raises EError _SNoPrintersInstalled (logged); a failure puts
  // the printer's orientation back and passes on.
  void BtPrinterSettingsClick(TObject*);
  // Shows the page set-up of the printer; true when confirmed. A test may
  // answer with its own.
  static std::function<bool(TPrinter*)> SetupPrinterProc;
  // Makes the pages again after the device changed (set by the adapter).
  std::function<void()> Rebuild;
  // Runs the action "Action_Print" of the form the frame stands on.
  void tbPrintButton1Click(TObject*);
  void BtZoomInClick(TObject*);
  void BtZoomOutClick(TObject*);
  void CbScaleExit(TObject*);
  void BtFitPageClick(TObject*);
  void BtOnePageClick(TObject*);
  void BtFewPagesClick(TObject*);
  void BtTopPageClick(TObject*) { JvPreviewDoc1->First(); }
  void BtPrevPageClick(TObject*) { JvPreviewDoc1->Prior(); }
  void BtNextPageClick(TObject*) { JvPreviewDoc1->Next(); }
  void BtLastPageClick(TObject*) { JvPreviewDoc1->Last(); }
  bool FewPages() const { return fewPages_; }

 private:
  void SetScale(int32_t Scale);
  void PreviewChanged();
  Owned<TAPreviewAdapter> adapter_;
  bool fewPages_ = false;
  bool showingScale_ = false;  // the box shows the control's scale
};
