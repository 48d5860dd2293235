/*
 * Edits the settings of a report page in a modal form loaded from a resource. The values pass
 * through a private copy of the page: a sheet's controls are filled from the copy when the sheet
 * is first shown, and Apply converts the texts of the filled sheets into the copy before anything
 * is written to the real page. Buttons and radio buttons run actions of the form, whose handlers
 * change the orientation or close the dialog. The flags in filled_ and landscape_ tie the sheets
 * together: they decide where a change of orientation goes and which sheets are applied. A caller
 * constructs the dialog and then calls Execute, which raises EAbort unless the user applied.
 */
#include "dbui/forms/designer/page_setting_dialog.h"

#include <QPainter>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dbui/forms/tarqks_forms_module.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/rtl/number_text.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/reportpack/frx_pages.h"
#include "platform/widgets/reportpack/frx_printers.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"

namespace {

// Handed to the form loader together with the resource. The classes that the constructor looks up
// through Part are all in this list, so a control of a new class needs its name here too.
const TObjectXMLClasses& FormClasses() {
  static const TObjectXMLClasses classes{"TForm",     "TPageControl", "TTabSheet", "TLabel",
                                         "TEdit",     "TGroupBox",    "TRadioButton", "TImage",
                                         "TComboBox", "TCheckBox",    "TButton",   "TActionList",
                                         "TAction"};
  return classes;
}

// Finds a part of the loaded form by name and casts it. The names and classes used in this file
// have to agree with the form resource, as callers use the result directly.
template <class T>
T* Part(TComponent* Form, const std::string& Name) {
  return As<T>(FindComponentByName(Form, Name, true));
}

// A sheet of paper as the orientation picture shows it: the longer side
// upright for portrait.
QImage OrientationImage(bool Landscape) {
  QImage image(64, 64, QImage::Format_ARGB32);
  // A new QImage has undefined pixels, so the area around the sheet has to be cleared first.
  image.fill(Qt::transparent);
  QPainter p(&image);
  const QRect sheet = Landscape ? QRect(4, 14, 56, 38) : QRect(13, 4, 38, 56);
  p.setPen(QPen(Qt::black, 2));
  p.setBrush(Qt::white);
  p.drawRect(sheet);
  p.setPen(QPen(Qt::gray, 1));
  // Grey lines suggest text, 6 pixels apart: the landscape sheet gets 5 (y = 22 to 46), the
  // portrait sheet 8 (y = 12 to 54).
  for (int y = sheet.top() + 8; y < sheet.bottom() - 4; y += 6)
    p.drawLine(sheet.left() + 6, y, sheet.right() - 6, y);
  return image;
}

}  // namespace

// Keeps a plain pointer to Page, which has to outlive the dialog. The null check comes before the
// form is created, so there is nothing to free at that point.
tReportPageSettingDialog::tReportPageSettingDialog(TfrxReportPage* Page) : page_(Page) {
  if (Page == nullptr) throw ELog(EError(_SNoPageToEdit), 1);
  form_ = new TForm(nullptr);
  try {
    // Creates the controls that the lookups below search for, so it has to come first.
    LoadAllowedComponentFromResource(form_, TarqksFormsModule(), kPageSettingForm, FormClasses());
    sheets_ = Part<TPageControl>(form_, "Sheets");
    leftMargin_ = Part<TEdit>(form_, "LeftMargin");
    rightMargin_ = Part<TEdit>(form_, "RightMargin");
    topMargin_ = Part<TEdit>(form_, "TopMargin");
    bottomMargin_ = Part<TEdit>(form_, "BottomMargin");
    portrait_ = Part<TRadioButton>(form_, "ButtonPortrait");
    landscapeButton_ = Part<TRadioButton>(form_, "ButtonLandscape");
    orientImage_ = Part<TImage>(form_, "PageOrientImage");
    paperFormat_ = Part<TComboBox>(form_, "PaperFormat");
    paperWidth_ = Part<TEdit>(form_, "PaperWidth");
    paperHeight_ = Part<TEdit>(form_, "PaperHeight");
    columnCount_ = Part<TEdit>(form_, "ColumnCount");
    columnWidth_ = Part<TEdit>(form_, "ColumnWidth");
    printOnPrevious_ = Part<TCheckBox>(form_, "PrintOnPreviousPage");
    mirrorMargins_ = Part<TCheckBox>(form_, "MirrorMargins");
    largeDesignHeight_ = Part<TCheckBox>(form_, "LargeDesignHeight");
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the form is freed
    // here.
    FreeObject(form_);
    throw;
  }
  landscapeImage_ = OrientationImage(true);
  portraitImage_ = OrientationImage(false);
  orientImage_->Picture()->SetImage(portraitImage_);
  // Switching to another sheet fills it on its first visit; the sheet open at the start is filled
  // by Execute.
  sheets_->SetOnChange(TNotifyEvent::Bind<&tReportPageSettingDialog::InitActiveSheet>(this));
  auto* actions = Part<TActionList>(form_, "ActionList");
  // The category of an action picks its handler: orientation actions go to the page handler, Apply
  // and Cancel to the dialog handler. Actions of other categories get none here.
  for (int i = 0; i < actions->ActionCount(); ++i) {
    TContainedAction* action = actions->Actions(i);
    if (action->Category() == "Action_Page")
      InstallEventHandler(
          action, kEvActionExecute,
          TComEventHandler::Bind<&tReportPageSettingDialog::hnd_Action_Page_Execute>(this));
    else if (action->Category() == "Action_Dialog")
      InstallEventHandler(
          action, kEvActionExecute,
          TComEventHandler::Bind<&tReportPageSettingDialog::hnd_Action_Dialog_Execute>(this));
  }
  for (TButtonControl* control :
       {static_cast<TButtonControl*>(Part<TButton>(form_, "Button_Dialog_Apply")),
        static_cast<TButtonControl*>(Part<TButton>(form_, "Button_Dialog_Cancel")),
        static_cast<TButtonControl*>(portrait_), static_cast<TButtonControl*>(landscapeButton_)})
    control->SetOnClick(TNotifyEvent::Bind<&tReportPageSettingDialog::ClickAction>(this));
  paperFormat_->SetOnChange(TNotifyEvent::Bind<&tReportPageSettingDialog::PaperFormatChange>(this));
  for (TEdit* edit : {paperWidth_, paperHeight_})
    edit->SetOnExit(TNotifyEvent::Bind<&tReportPageSettingDialog::hnd_PaperWidthHeight_Exit>(this));
  // Read once; it decides whether InitPaperSheetData lists the default formats or those of the
  // printer.
  virtualPrinter_ = frxDefaultPrinter().IsVirtual();
}

// Frees the form and, if it was ever made, the copy; page_ belongs to the caller.
tReportPageSettingDialog::~tReportPageSettingDialog() {
  FreeObject(form_);
  if (cache_ != nullptr) FreeObject(cache_);
}

// Each control stands for the action of its name: "Button_X" for "Action_X",
// the radio buttons for the orientation actions.
void tReportPageSettingDialog::ClickAction(TObject* Sender) {
  std::string name;
  if (Sender == portrait_) {
    name = "Action_Orientation_Portrait";
  } else if (Sender == landscapeButton_) {
    name = "Action_Orientation_Landscape";
  } else {
    // Cuts off the 7 characters of "Button_": "Button_Dialog_Apply" becomes "Action_Dialog_Apply".
    // The radio buttons are named "ButtonPortrait" and "ButtonLandscape", without the underscore,
    // and so need the branches above.
    name = "Action_" + static_cast<TComponent*>(Sender)->Name().substr(7);
  }
  Part<TAction>(form_, name)->Execute();
}

// Makes the working copy on first use and returns the same one afterwards, so changes made by one
// sheet are seen by the others.
TfrxReportPage* tReportPageSettingDialog::GetCache() {
  if (cache_ == nullptr) {
    cache_ = new TfrxReportPage(nullptr);
    cache_->Assign(page_);
    // Assign takes the published values; the size and orientation are the
    // page's own state.
    cache_->SetSizeAndDimensions(page_->PaperSize(), page_->PaperWidth(), page_->PaperHeight());
    // The size is set again after the orientation, so that the copy ends with exactly the page's
    // width and height, whatever the turn did to them.
    if (page_->Orientation() != cache_->Orientation()) {
      cache_->SetOrientation(page_->Orientation());
      cache_->SetSizeAndDimensions(page_->PaperSize(), page_->PaperWidth(), page_->PaperHeight());
    }
    cache_->SetColumns(page_->Columns());
  }
  return cache_;
}

// A normal return means that the page already holds the new values, since they are applied before
// the modal result is set. Any other way of closing raises EAbort, which callers have to expect.
void tReportPageSettingDialog::Execute() {
  InitActiveSheet();
  if (form_->ShowModal() != mrOk) throw EAbort("");
}

// Fills a sheet once; a second fill would overwrite what the user typed there before switching
// away. The flag is set after the fill, so a fill that throws is tried again on the next visit.
void tReportPageSettingDialog::InitActiveSheet(TObject*) {
  const int active = sheets_->ActivePageIndex();
  if (active < 0 || active >= kSheetCount || filled_[active]) return;
  switch (active) {
    case kPageSheet: InitPageSheetData(); break;
    case kPaperSheet: InitPaperSheetData(); break;
    default: InitOtherSheetData(); break;
  }
  filled_[active] = true;
}

void tReportPageSettingDialog::ShowOrientation() {
  orientImage_->Picture()->SetImage(landscape_ ? landscapeImage_ : portraitImage_);
}

void tReportPageSettingDialog::InitPageSheetData() {
  TfrxReportPage* cache = GetCache();
  leftMargin_->SetText(MMToCMText(cache->LeftMargin()));
  topMargin_->SetText(MMToCMText(cache->TopMargin()));
  rightMargin_->SetText(MMToCMText(cache->RightMargin()));
  bottomMargin_->SetText(MMToCMText(cache->BottomMargin()));
  // Set before the radio button is ticked: a click event raised by the tick would then find the
  // orientation unchanged and do nothing.
  landscape_ = cache->Orientation() == poLandscape;
  (landscape_ ? landscapeButton_ : portrait_)->SetChecked(true);
  ShowOrientation();
}

void tReportPageSettingDialog::InitDefaultPaperFormats() { formats_ = DefaultPaperFormats(); }

// Lists the printer's papers with their sizes. The user size is left out of the loop and appended
// last, which makes it the fallback choice in InitPaperSheetData; its zero dimensions are never
// copied to the texts, because ConvertPaperFormatToWH rejects it.
void tReportPageSettingDialog::InitPrinterPaperFormats() {
  const TfrxPrinter printer = frxDefaultPrinter();
  formats_.clear();
  for (const TfrxPaper& paper : printer.Papers()) {
    if (paper.Number == kPaperUserSize) continue;
    tPaperFormat f{paper.Name, paper.Number, 0, 0};
    printer.PaperSize(paper.Number, &f.Width, &f.Height);
    formats_.push_back(f);
  }
  formats_.push_back({kPaperUserSizeText, kPaperUserSize, 0, 0});
}

// Selects the page's format by number in the default list, but by the printer's name for it in the
// printer's list. The first match wins.
void tReportPageSettingDialog::InitPaperSheetData() {
  TfrxReportPage* cache = GetCache();
  int selected = -1;
  if (virtualPrinter_) {
    InitDefaultPaperFormats();
    for (size_t i = 0; i < formats_.size() && selected < 0; ++i)
      if (formats_[i].Number == cache->PaperSize()) selected = static_cast<int>(i);
  } else {
    const std::string name = frxDefaultPrinter().PaperName(cache->PaperSize());
    InitPrinterPaperFormats();
    for (size_t i = 0; i < formats_.size() && selected < 0; ++i)
      if (formats_[i].Text == name) selected = static_cast<int>(i);
  }
  // No match selects the last entry, which in a printer's list is the user size.
  if (selected < 0) selected = static_cast<int>(formats_.size()) - 1;
  paperFormat_->Items()->Clear();
  for (const tPaperFormat& f : formats_) paperFormat_->Items()->Add(f.Text);
  paperFormat_->SetItemIndex(selected);
  // Written after the item index, so the sizes of the copy stand even if selecting the item ran
  // PaperFormatChange.
  paperWidth_->SetText(MMToCMText(cache->PaperWidth()));
  paperHeight_->SetText(MMToCMText(cache->PaperHeight()));
}

void tReportPageSettingDialog::InitOtherSheetData() {
  TfrxReportPage* cache = GetCache();
  columnCount_->SetText(std::to_string(cache->Columns()));
  columnWidth_->SetText(MMToCMText(cache->ColumnWidth()));
  printOnPrevious_->SetChecked(cache->PrintOnPreviousPage());
  mirrorMargins_->SetChecked(cache->MirrorMargins());
  largeDesignHeight_->SetChecked(cache->LargeDesignHeight());
}

// The combo items are added in the order of formats_, so the item index is an index into it. With
// nothing selected (-1) the paper counts as user size.
int32_t tReportPageSettingDialog::GetPaperFormat() const {
  const int i = paperFormat_->ItemIndex();
  return i >= 0 && i < static_cast<int>(formats_.size()) ? formats_[i].Number : kPaperUserSize;
}

// Gives the format's size as the sheet lies now: a 210 x 297 format yields 297 x 210 in landscape.
// For the user size or no selection it returns false and leaves Width and Height untouched.
bool tReportPageSettingDialog::ConvertPaperFormatToWH(double& Width, double& Height) const {
  const int i = paperFormat_->ItemIndex();
  if (i < 0 || i >= static_cast<int>(formats_.size()) || formats_[i].Number == kPaperUserSize)
    return false;
  Width = landscape_ ? formats_[i].Height : formats_[i].Width;
  Height = landscape_ ? formats_[i].Width : formats_[i].Height;
  return true;
}

void tReportPageSettingDialog::PaperFormatChange(TObject*) {
  // A format picked for typed sizes keeps what the user typed.
  if (matching_) return;
  double w = 0, h = 0;
  // Choosing the user size has no dimensions to offer, so the typed ones stay.
  if (!ConvertPaperFormatToWH(w, h)) return;
  paperWidth_->SetText(MMToCMText(w));
  paperHeight_->SetText(MMToCMText(h));
}

// Selects the format that fits the typed size. Both texts are converted before matching_ is
// raised, so a wrong number leaves the flag down; the flag keeps the new selection from rewriting
// the texts.
void tReportPageSettingDialog::hnd_PaperWidthHeight_Exit(TObject*) {
  const double w = CMTextToMM(paperWidth_->Text());
  const double h = CMTextToMM(paperHeight_->Text());
  matching_ = true;
  paperFormat_->SetItemIndex(MatchPaperFormat(formats_, w, h, landscape_));
  matching_ = false;
}

void tReportPageSettingDialog::hnd_Action_Page_Execute(TComEvent& Event) {
  Event.Handled = true;
  const std::string name = EventObject(Event) != nullptr
                               ? static_cast<TComponent*>(EventObject(Event))->Name()
                               : std::string();
  const bool toLandscape = name == "Action_Orientation_Landscape";
  // Choosing the current orientation again must not swap the sizes a second time.
  if (toLandscape == landscape_) return;
  landscape_ = toLandscape;
  ShowOrientation();
  // Once the paper sheet is filled, its texts hold the current size, so they are swapped: 21 and
  // 29.7 become 29.7 and 21. Before that the copy is turned instead, and the sheet will be filled
  // from it later.
  if (filled_[kPaperSheet]) {
    const std::string w = paperWidth_->Text();
    paperWidth_->SetText(paperHeight_->Text());
    paperHeight_->SetText(w);
  } else {
    GetCache()->SetOrientation(landscape_ ? poLandscape : poPortrait);
  }
}

void tReportPageSettingDialog::hnd_Action_Dialog_Execute(TComEvent& Event) {
  Event.Handled = true;
  const bool apply = static_cast<TComponent*>(EventObject(Event))->Name() == "Action_Dialog_Apply";
  // Runs before the modal result is set: if a text cannot be converted, the exception skips that
  // step and the form stays open for a correction.
  if (apply) ApplySheetsData();
  form_->SetModalResult(apply ? mrOk : mrCancel);
}

void tReportPageSettingDialog::InternalApplyPageSheetData() {
  TfrxReportPage* cache = GetCache();
  const double left = CMTextToMM(leftMargin_->Text()), right = CMTextToMM(rightMargin_->Text());
  const double top = CMTextToMM(topMargin_->Text()), bottom = CMTextToMM(bottomMargin_->Text());
  // Follows the conversions, so a margin that is not a number leaves the copy unchanged.
  cache->SetOrientation(landscape_ ? poLandscape : poPortrait);
  cache->SetLeftMargin(left);
  cache->SetRightMargin(right);
  cache->SetTopMargin(top);
  cache->SetBottomMargin(bottom);
}

// Takes the typed size together with the format number, so a user size gets its dimensions from
// the texts.
void tReportPageSettingDialog::InternalApplyPaperSheetData() {
  const double w = CMTextToMM(paperWidth_->Text()), h = CMTextToMM(paperHeight_->Text());
  GetCache()->SetSizeAndDimensions(GetPaperFormat(), w, h);
}

void tReportPageSettingDialog::InternalApplyOtherSheetData() {
  TfrxReportPage* cache = GetCache();
  const int32_t columns = static_cast<int32_t>(StrToInt64(columnCount_->Text()));
  const double width = CMTextToMM(columnWidth_->Text());
  cache->SetColumns(columns);
  // Set after the column count, so the typed width stands even if setting the count adjusts it.
  cache->SetColumnWidth(width);
  cache->SetPrintOnPreviousPage(printOnPrevious_->Checked());
  cache->SetMirrorMargins(mirrorMargins_->Checked());
  cache->SetLargeDesignHeight(largeDesignHeight_->Checked());
}

// The Flush methods read cache_ directly and need the matching InternalApply method to have run,
// which creates the copy.
void tReportPageSettingDialog::FlushPageSheetData() {
  page_->SetOrientation(cache_->Orientation());
  page_->SetLeftMargin(cache_->LeftMargin());
  page_->SetRightMargin(cache_->RightMargin());
  page_->SetTopMargin(cache_->TopMargin());
  page_->SetBottomMargin(cache_->BottomMargin());
}

void tReportPageSettingDialog::FlushPaperSheetData() {
  page_->SetSizeAndDimensions(cache_->PaperSize(), cache_->PaperWidth(), cache_->PaperHeight());
}

void tReportPageSettingDialog::FlushOtherSheetData() {
  page_->SetColumns(cache_->Columns());
  page_->SetColumnWidth(cache_->ColumnWidth());
  page_->SetPrintOnPreviousPage(cache_->PrintOnPreviousPage());
  page_->SetMirrorMargins(cache_->MirrorMargins());
  page_->SetLargeDesignHeight(cache_->LargeDesignHeight());
}

void tReportPageSettingDialog::ApplySheetsData() {
  // Every text is converted before the page changes: a wrong number leaves
  // the page as it was.
  if (filled_[kPageSheet]) InternalApplyPageSheetData();
  // Comes after the page sheet, so the typed width and height override anything that setting the
  // orientation did to the copy's size. The flushes below keep the same order for the real page.
  if (filled_[kPaperSheet]) InternalApplyPaperSheetData();
  if (filled_[kOtherSheet]) InternalApplyOtherSheetData();
  // Sheets that were never shown are skipped here as well, since their controls were never filled
  // from the page.
  if (filled_[kPageSheet]) FlushPageSheetData();
  if (filled_[kPaperSheet]) FlushPaperSheetData();
  if (filled_[kOtherSheet]) FlushOtherSheetData();
}
