// The settings of one report page: margins and orientation, paper, and
// columns with the page's switches, on three sheets filled when first
// shown. Every value goes through a copy of the page; the page itself is
// changed only when the user applies, and only for the sheets shown.
#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "dbui/forms/designer/paper_formats.h"

class TForm;
class TfrxReportPage;
class TPageControl;
class TEdit;
class TComboBox;
class TCheckBox;
class TRadioButton;
class TImage;

inline constexpr char kPageSettingForm[] = "{0E36AE27-E41B-41DF-9C7F-1B0CA63E077D}";
inline constexpr char _SNoPageToEdit[] =
    "tReportPageSettingDialog.Create: Не задан редактируемый раздел";

class tReportPageSettingDialog : public TSBaseClass {
  KALO_CLASS(tReportPageSettingDialog, TSBaseClass)
 public:
  // Nil raises a logged EError.
  explicit tReportPageSettingDialog(TfrxReportPage* Page);
  ~tReportPageSettingDialog() override;

  // Shows the dialog; anything but Apply raises the silent EAbort.
  void Execute();

  TForm* Form() const { return form_; }
  TfrxReportPage* GetCache();
  bool Landscape() const { return landscape_; }
  // The formats offered (fixed ones without a real printer).
  const std::vector<tPaperFormat>& Formats() const { return formats_; }
  // Writes the shown sheets into the copy, then from the copy into the page.
  void ApplySheetsData();
  void InitActiveSheet(TObject* Sender = nullptr);

 private:
  enum Sheet { kPageSheet, kPaperSheet, kOtherSheet, kSheetCount };

  void InitPageSheetData();
  void InitPaperSheetData();
  void InitOtherSheetData();
  void InternalApplyPageSheetData();
  void InternalApplyPaperSheetData();
  void InternalApplyOtherSheetData();
  void FlushPageSheetData();
  void FlushPaperSheetData();
  void FlushOtherSheetData();
  void InitDefaultPaperFormats();
  void InitPrinterPaperFormats();
  // The selected format's number (256 when none is selected).
  int32_t GetPaperFormat() const;
  // The selected format's size in the current orientation; false for 256.
  bool ConvertPaperFormatToWH(double& Width, double& Height) const;
  void ShowOrientation();
  void PaperFormatChange(TObject* Sender);
  void hnd_Action_Page_Execute(TComEvent& Event);
  void hnd_Action_Dialog_Execute(TComEvent& Event);
  void hnd_PaperWidthHeight_Exit(TObject* Sender);
  void ClickAction(TObject* Sender);

  TfrxReportPage* page_;
  TfrxReportPage* cache_ = nullptr;
  TForm* form_ = nullptr;
  QImage landscapeImage_, portraitImage_;
  TPageControl* sheets_;
  TEdit *leftMargin_, *rightMargin_, *topMargin_, *bottomMargin_;
  TRadioButton *portrait_, *landscapeButton_;
  TImage* orientImage_;
  TComboBox* paperFormat_;
  TEdit *paperWidth_, *paperHeight_, *columnCount_, *columnWidth_;
  TCheckBox *printOnPrevious_, *mirrorMargins_, *largeDesignHeight_;
  bool filled_[kSheetCount] = {false, false, false};
  bool landscape_ = false;
  bool virtualPrinter_ = true;
  bool matching_ = false;
  std::vector<tPaperFormat> formats_;
};
