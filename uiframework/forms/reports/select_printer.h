// The choice of a printer for an export or a print: the system's printers
// and "PDF", a PDF file the user names in the save dialog. With no printer
// installed "PDF" is the only choice and is taken at once; otherwise the
// choices are offered in a small list window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/widgets/forms.h"

class TListBox;
class TPrinter;

inline constexpr char kSelectPrinterLayout[] = "{53FE2DD7-CA6D-43A2-8D9D-E0F50B694F59}";
// The choice that prints into a PDF file, and the title of its dialog.
inline constexpr char kPdfPrinterChoice[] = "PDF";
inline constexpr char _SPdfFileDialogTitle[] = "Печать в файл PDF";

// The printers installed (the system's, through Qt, unless a test sets its
// list).
extern std::function<std::vector<std::string>()> PrinterNamesProc;
std::vector<std::string> PrinterNames();

// The list window: "Printers" with the names, "Выбрать" and "Отменить"; a
// double click in the list chooses.
class TSelectPrinterForm : public TForm {
  KALO_CLASS(TSelectPrinterForm, TForm)
 public:
  // Loads the stored layout; a damaged layout raises its error.
  explicit TSelectPrinterForm(TComponent* AOwner = nullptr);
  TListBox* Printers = nullptr;

 private:
  void hnd_DblClick(TComEvent& event);
};

// The system's printers, then kPdfPrinterChoice.
std::vector<std::string> PrinterChoices();
// The only choice, or the one chosen in the list window (Current selected
// first, else the first). A refused choice raises the silent abort.
std::string SelectPrinterName(const std::string& Current);
// Printer gets the choice of SelectPrinterName (its current one: its PDF
// file when it has one, else its printer): a system printer by name, or
// "PDF" with the file the user names in the save dialog (".pdf" added,
// replacing a file asked first). Cancelling either raises the silent abort
// and leaves Printer as it was.
void SelectPrinter(TPrinter* Printer);
