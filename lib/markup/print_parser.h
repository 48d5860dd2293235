// The print-markup interpreter. Text reports are plain text in code page 866
// with embedded commands in the manner of a dot-matrix printer ("#DWD#" for
// double width, "#D08#" for eight lines to the inch, "#IMG#30,20,logo.jpg#"
// for a picture); TPrintParser interprets them onto a renderer (printer,
// canvas preview or RTF) and stops at the end of a page, so that the caller
// starts the next page and calls Print again with the rest.
//
// Every "#" of the text starts a command, so text that comes from data
// (names, addresses) must pass through EscapePrintMarkup before it is put
// into a report. Pictures are read only from the report's folder or from
// files embedded in the report ("#CNT#", "#BIN#", "#END#"); a path that
// leaves the folder is refused.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib/render/render.h"
#include "lib/textout/print_escape.h"

// The parser's errors: unknown commands and bad parameters.
class EPrintParserException : public Exception {
  KALO_EXCEPTION(EPrintParserException, Exception)
 public:
  using Exception::Exception;
};

// The commands of the markup, in the order of their codes.
enum TPrintCommand {
  pcFFD,
  pcPIC,
  pcELT,
  pcCND,
  pcCCN,
  pcDBL,
  pcCDB,
  pcDHG,
  pcCDH,
  pcDWD,
  pcCDW,
  pcUDL,
  pcCUD,
  pcSBS,
  pcSPS,
  pcCSS,
  pcITL,
  pcCIT,
  pcEMP,
  pcCEM,
  pcD06,
  pcD08,
  pcD72,
  pcD21,
  pcLFT,
  pcRHT,
  pcALI,
  pcFMT,
  pcRST,
  pcROM,
  pcSNS,
  pcDRF,
  pcNLQ,
  pcCLB,
  pcNOS,
  pcCFF,
  pcLFF,
  pcFNT,
  pcSWP,
  pcIMG,
  pcCNT,
  pcBIN,
  pcEND,
  pcSCP,
  pcRCP,
  pcZCP,
  pcINT,
  pcTOP,
  pcLND,
  pcCLR,
  pcSCL,
  pcORN,
  pcVBR,
  pcSPC,
};
// Takes the command at the front of Text (at its "#") off it: its code in
// any letter case, and for a command with a parameter the trimmed text up
// to the next "#" (empty when none follows). Raises EPrintParserException
// for an unknown code.
TPrintCommand TakePrintCommand(std::string& Text, std::string& Param);

// Text written after "#VBR#" up to the line end is held back and printed at
// the top of the next page instead.
class TVeritcalBreakFilter {
 public:
  bool Active = false;
  std::string Buffer;
  // What to write of Text now (with every "#VBR#" removed): nothing while
  // active, when it is kept in Buffer.
  std::string Filter(const std::string& Text);
  void Reset() {
    Active = false;
    Buffer.clear();
  }
};

class TPrintParser : public TObject {
  KALO_CLASS(TPrintParser, TObject)
 public:
  // Owns Render from now on.
  explicit TPrintParser(tARender* Render);
  ~TPrintParser() override;

  // Makes Render current (owned; the previous one is freed) and reads its
  // resolution and page size; the head goes to the top left. A new Render
  // takes the line spacing, top margin and text column of the previous one.
  void SetRender(tARender* Render);
  tARender* Render() const { return render_; }
  tFontInfo& Font() { return *font_; }

  // The folder whose files "#IMG#" may name (relative names inside it);
  // empty allows only embedded pictures.
  std::string ReportFolder;

  // Interprets Text up to the end of a page and takes off what it printed.
  // True when all of it fitted; false at a page end (a form feed, "#FFD#",
  // the head below the page, a smaller page size) with the rest left in
  // Text. Raises EPrintParserException (EError for a bad picture angle) for
  // a bad command; Text is then undefined.
  bool Print(std::string& Text);
  // Text of a stream handed over piece by piece, printed over the pages it
  // needs. NewPage starts each further page; it is called only once the
  // stream goes on with more than line ends, so the page end that closes a
  // stream (its last form feed) leaves no empty page behind. False when
  // NewPage does (the job was aborted).
  bool PrintPages(const std::string& Text, const std::function<bool()>& NewPage);
  // Text that puts nothing on a page of its own: line ends only, or none.
  static bool OnlyLineEnds(const std::string& Text) {
    return Text.find_first_not_of("\r\n") == std::string::npos;
  }

  // Carriage return, line feed (true while the head is on the page), both.
  bool Cr();
  bool Lf();
  bool NewLine();

  double X = 0, Y = 0;  // the head in dots; Y is the baseline
  double HScale = 1.0;  // applied to every X handed to the renderer
  int32_t PageWidth = 0, PageHeight = 0;
  int32_t Align = 1;  // 2 centres the page on the device
  // Text that reaches the right margin goes on at the next line (off unless
  // a caller turns it on).
  bool WrapLines = false;

 private:
  bool Command(std::string& Text, bool& NoLineFeed);
  bool WriteString(std::string& Text);
  // How many leading characters of Run fit between the head and the right
  // margin in the selected font.
  size_t FittingChars(const std::string& Run);
  std::string SeparateGroup(std::string& Text, TCharGroup& Group);
  bool Picture(const std::string& Param);
  std::string PictureFile(const std::string& Name);
  std::string GetFileNameByID(const std::string& Id);
  double Left() { return render_->Paragraph().Left; }
  double Top() { return render_->Field().Top; }
  double MmX(double mm) const;
  double MmY(double mm) const;

  struct tMimeContent;

  tARender* render_ = nullptr;
  Owned<tFontInfo> font_;
  TVeritcalBreakFilter vbreak_;
  std::vector<std::pair<double, double>> positionStack_;
  std::map<std::string, std::unique_ptr<tMimeContent>> contents_;
  tMimeContent* filling_ = nullptr;
  bool pageStart_ = true;
  bool noLineFeed_ = false;
  // PrintPages: a page ended and the next is not begun yet; the line ends
  // that came since, kept for that page.
  bool pageDue_ = false;
  std::string dueText_;
};
