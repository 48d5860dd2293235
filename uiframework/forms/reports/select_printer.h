// The choice of a printer for an export: none installed is an error, one is
// taken as it is, several are offered in a small list window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/widgets/forms.h"

class TListBox;
class TPrinter;

inline constexpr char kSelectPrinterLayout[] = "{53FE2DD7-CA6D-43A2-8D9D-E0F50B694F59}";
inline constexpr char _SNoPrinters[] = "В Вашей системе нет доступных принтеров.";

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

// The only printer's name, or the one chosen in the list window (Current
// selected first, else the first). No printer raises EError _SNoPrinters; a
// refused choice the silent abort.
std::string SelectPrinterName(const std::string& Current);
// Printer gets the name SelectPrinterName answers for its own.
void SelectPrinter(TPrinter* Printer);
