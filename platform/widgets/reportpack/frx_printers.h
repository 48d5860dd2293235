// The printers reports print on, as the page settings and the designer's
// printer and paper choices see them: the system's printers by name, each
// with its papers by Windows paper number, and a virtual printer that
// stands in when the system has none (it knows the standard paper sizes).
#pragma once

#include <string>
#include <vector>

struct TfrxPaper {
  int32_t Number = 0;  // the Windows paper number; 256 is a size of the user's own
  std::string Name;
};

class TfrxPrinter {
 public:
  TfrxPrinter(std::string Name, bool Virtual) : name_(std::move(Name)), virtual_(Virtual) {}
  const std::string& Name() const { return name_; }
  // The stand-in printer of a system without printers.
  bool IsVirtual() const { return virtual_; }
  // The papers the printer offers, the user's own size last.
  std::vector<TfrxPaper> Papers() const;
  // The paper's portrait size in millimetres; false for an unknown number
  // and for 256.
  bool PaperSize(int32_t Number, double* Width, double* Height) const;
  // "" for an unknown number.
  std::string PaperName(int32_t Number) const;
  // 256 for an unknown name.
  int32_t PaperNumber(const std::string& Name) const;

 private:
  std::string name_;
  bool virtual_;
};

// The virtual printer's name.
inline constexpr char kFrxVirtualPrinterName[] = "Виртуальный принтер";

// The system's printers, the default first; just the virtual printer when
// there are none.
std::vector<TfrxPrinter> frxPrinters();
// The printer reports print on by default.
TfrxPrinter frxDefaultPrinter();
