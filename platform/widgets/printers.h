// The printer: pages drawn on its canvas go to a PDF file (FileName) or to
// the system's printer named by PrinterName.
#pragma once

#include <memory>
#include <string>

#include "platform/widgets/graphics.h"

class QPrinter;

class TPrinter : public TPersistent {
  KALO_CLASS(TPrinter, TPersistent)
 public:
  TPrinter();
  ~TPrinter() override;

  // A PDF file to write; empty prints on PrinterName.
  std::string FileName() const { return fileName_; }
  void SetFileName(const std::string& Value);
  std::string PrinterName() const;
  void SetPrinterName(const std::string& Value);
  std::string Title() const { return title_; }
  void SetTitle(const std::string& Value) { title_ = Value; }

  // Raises EPrinter when a document is already (or not yet) begun, and
  // when the printer or the PDF file cannot be opened (the message says
  // which and what to check).
  void BeginDoc();
  void NewPage();
  void EndDoc();
  // Throws the pages drawn so far away.
  void Abort();
  bool Printing() const { return printing_; }
  int PageNumber() const { return pageNumber_; }
  // The page's printable size in device pixels.
  int32_t PageWidth() const;
  int32_t PageHeight() const;
  TCanvas* Canvas() const { return canvas_.get(); }
  // The Qt printer behind it (resolution, orientation, page layout; the
  // print setup dialog).
  QPrinter* QtPrinter() const { return printer_.get(); }

 private:
  std::unique_ptr<QPrinter> printer_;
  Owned<TCanvas> canvas_;
  std::string fileName_;
  std::string title_;
  bool printing_ = false;
  int pageNumber_ = 0;
};

inline constexpr char _SCannotPrintToFile[] =
    "Не удалось начать печать в файл \"%s\".\rПроверьте, что папка файла существует и в неё "
    "разрешена запись.";
inline constexpr char _SNoPrinterToPrint[] =
    "Не удалось начать печать: в системе нет доступного принтера.\rУстановите принтер или "
    "выберите печать в файл PDF.";
inline constexpr char _SCannotOpenPrinter[] =
    "Не удалось начать печать на принтере \"%s\".\rПроверьте, что принтер установлен, включён и "
    "доступен.";

class EPrinter : public Exception {
  KALO_EXCEPTION(EPrinter, Exception)
 public:
  using Exception::Exception;
};

// Why painting on Printer could not begin: the PDF file it writes, no
// printer at all, or the printer named.
std::string CannotBeginPrintingText(const QPrinter& Printer);

// The printer of the process, created on first use; FreePrinter lets it go.
TPrinter* Printer();
void FreePrinter();
