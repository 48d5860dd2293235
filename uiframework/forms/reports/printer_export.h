// Printer export targets: print-markup text interpreted onto a printer's
// pages through the general library's parser, the printer chosen first
// (select_printer.h). A cancel in the progress window aborts the job.
#pragma once

#include <string>

#include "uiframework/forms/reports/escp_printer.h"
#include "uiframework/reports/export_targets.h"

class TPrinter;

class tAPrinterExport : public tExport {
  KALO_CLASS(tAPrinterExport, tExport)
 public:
  // Printer: the process's printer when nil; it must outlive the target.
  explicit tAPrinterExport(TPrinter* Printer = nullptr);
  ~tAPrinterExport() override;

  // Chooses the printer, InitPrinting, titles the job after Object.
  bool DoPrepareForImport(TObject* Object) override;
  // Starts the job on the first text; a full page starts a new one.
  bool ImportChar(const std::string& Text) override;
  void CloseImport(TObject* Object) override;
  std::string GetInName() override;
  std::string Name() override { return {}; }
  // Set-up before printing (and again once the job runs); false refuses.
  virtual bool InitPrinting() { return true; }

  TPrinter* Printer() const { return page_.Printer(); }

 protected:
  // Feeds print markup to the running job.
  bool PrintStr(const std::string& Text) { return page_.Print(Text); }

 private:
  void hnd_Update(TComEvent& event);
  tESCPPagePrinter page_;
};

// The page printer: the print alignment of the configuration ("ОриентCПП",
// its seventh letter the Latin C; 1 when missing) for a running job, the
// page orientation ("ОриентСтр": portrait when true) before it.
class tLazerPrinterExport : public tAPrinterExport {
  KALO_CLASS(tLazerPrinterExport, tAPrinterExport)
 public:
  using tAPrinterExport::tAPrinterExport;
  std::string Name() override { return "Принтер"; }
  bool InitPrinting() override;
};
