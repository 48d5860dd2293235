// Printers for the print markup of text reports (lib/markup/print_parser.h),
// whose commands follow a dot-matrix printer's own:
// - tESCPPrinter turns the markup into the ESC/P language of such a printer
//   and hands the bytes over raw, to the printer's queue (CUPS through its
//   "lp" client, started from an argument vector, never a shell) or to a
//   file (a print to file, for copying to the printer's port later);
// - tESCPPagePrinter prints the same markup on the pages of a page printer
//   (or a PDF file), through the markup's parser over a printer canvas.
// Text is in code page 866; the ESC/P printer is told so at the start of
// every job (character table PC866).
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TPrinter;
class TPrintParser;

// Turns text into what a printer takes. This base drops every control
// character (core's FilterString), so text reaches the printer as plain
// characters.
class tAbstractPrinterFilter : public TSBaseClass {
  KALO_CLASS(tAbstractPrinterFilter, TSBaseClass)
 public:
  // The printer's set-up at the start of a job, appended to Output; true
  // when the printer can print this filter's text.
  virtual bool SetPrinterCode(std::string& /*Output*/) { return true; }
  // Appends Input, converted, to Output and empties Input. Flag is set when
  // the conversion stopped at a page end with the rest left in Input; this
  // base never stops and clears it.
  virtual void Convert(std::string& Input, std::string& Output, bool& Flag);
};

// Print markup (code page 866) as ESC/P. The styles, line spacings, margins,
// moves and the form feed become the printer's commands; commands a line
// printer has no use for (fonts, pictures, embedded files, colours, the page
// printer's scale and orientation) are left out, and control characters of
// the text other than its line ends and form feeds are dropped, so data in a
// report cannot send the printer commands of its own. A bad command raises
// the parser's EPrintParserException, as on a page printer.
class tESCPFilter : public tAbstractPrinterFilter {
  KALO_CLASS(tESCPFilter, tAbstractPrinterFilter)
 public:
  // Reset, then character table 1 set to PC866 and selected.
  bool SetPrinterCode(std::string& Output) override;
  void Convert(std::string& Input, std::string& Output, bool& Flag) override;

 private:
  // The line feed after an embedded file's command belongs to the command.
  bool noLineFeed_ = false;
};

// Filled with _SRawPrintQueue or _SRawPrintDefaultQueue.
inline constexpr char _SRawPrintNeedsLp[] =
    "Не удалось передать задание на %s: в системе нет программы печати lp (пакет cups-client).";
inline constexpr char _SRawPrintFailed[] = "Не удалось передать задание на %s.\r%s";
inline constexpr char _SRawPrintQueue[] = "принтер \"%s\"";
inline constexpr char _SRawPrintDefaultQueue[] = "принтер по умолчанию";

// A printer fed with print markup in jobs: BeginDoc, Print as often as
// needed, EndDoc (Abort drops the job). The printer is the process's printer
// unless another is set; it is freed with this object only when owned.
class tESCPPrinter : public TSBaseClass {
  KALO_CLASS(tESCPPrinter, TSBaseClass)
 public:
  explicit tESCPPrinter(TPrinter* Printer = nullptr);
  ~tESCPPrinter() override;
  // Printer nil: the process's printer (never owned).
  void SetPrinter(TPrinter* Printer, bool Owns);
  TPrinter* Printer() const { return printer_; }
  bool OwnsPrinter() const { return owns_; }

  // Where the raw job goes instead of the printer's queue.
  std::string FileName;

  virtual void BeginDoc();
  // Takes a piece of markup; false when the job no longer runs (aborted).
  virtual bool Print(const std::string& Text);
  // Hands the job over: written into FileName (replacing the file), or
  // given to the queue of the printer's name (the system's default queue
  // when it has none), titled with the printer's title. Raises EPrinter
  // when the queue refuses it; file errors pass on as they come.
  virtual void EndDoc();
  virtual void Abort();
  virtual bool Printing() const { return printing_; }

 private:
  void SendToQueue(const std::string& Job);
  TPrinter* printer_ = nullptr;
  bool owns_ = false;
  bool printing_ = false;
  std::string job_;
  tESCPFilter filter_;
};

// The markup on the printer's pages: its parser over a printer canvas; a
// page end starts the next page (the form feed that closes a report makes
// no empty page).
class tESCPPagePrinter : public tESCPPrinter {
  KALO_CLASS(tESCPPagePrinter, tESCPPrinter)
 public:
  explicit tESCPPagePrinter(TPrinter* Printer = nullptr);
  ~tESCPPagePrinter() override;
  // Raises EPrinter when the printer or its PDF file cannot be opened.
  void BeginDoc() override;
  bool Print(const std::string& Text) override;
  void EndDoc() override;
  void Abort() override;
  bool Printing() const override;
  TPrintParser* Parser() const { return parser_.get(); }

 private:
  Owned<TPrintParser> parser_;
};
