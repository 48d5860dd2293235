// Plain-text documents for line printers and text files: lines go to a
// stream and are counted into pages of a fixed length, each with a header
// (OnTop, or the page number centred) and a footer (OnBottom, or a form
// feed). Lines between BeginBlock and EndBlock are kept together on one page
// when they fit on a page at all.
#pragma once

#include <cstdint>
#include <string>

#include "lib/objects/stream.h"
#include "lib/textout/paragraph.h"

class tTextWriter;
using tTextWriterEvent = Delegate<void(tTextWriter* Sender)>;

enum tCheckMode : uint8_t { chkTop, chkBottom };

class tTextWriter : public objlib::tSObject {
  KALO_CLASS(tTextWriter, objlib::tSObject)
 public:
  // Owns Stream from now on.
  explicit tTextWriter(objlib::tStream* Stream);
  ~tTextWriter() override;

  objlib::tStream* Stream() const { return stream_; }
  tTextWriterEvent OnTop;
  tTextWriterEvent OnBottom;
  uint8_t IndentSize = 0;  // blanks in front of every body line

  // Lines per page; 0 writes no pages. A length above 0 gets a header and a
  // footer of one line each.
  void SetPageLength(uint8_t n);
  uint8_t PageLength() const { return pageLength_; }
  // Taken only when the page keeps at least one body line.
  void SetTopHeight(uint8_t h);
  void SetBottomHeight(uint8_t h);
  uint8_t GetTopHeight() const { return topHeight_; }
  uint8_t GetBottomHeight() const { return static_cast<uint8_t>(pageLength_ - lastLine_); }
  int GetIndentSize() const { return inTop_ || inBottom_ ? 0 : IndentSize; }
  int PageNo() const { return pageNo_; }
  int LinesOnPage() const { return linesOnPage_; }
  // Body lines still free on the page; 0 without pages.
  int FreeLines() const;

  // Text cut at carriage returns (line feeds are dropped): each carriage
  // return ends a line.
  void WriteStr(const std::string& s);
  // The same for zero-ended text.
  void WriteBuf(const char* Text) { WriteStr(Text); }
  // Ends the page: an empty page gets its header and footer, a started
  // page its footer.
  void NewPage();
  // Writes the pending block; BeginBlock starts a new one.
  void Unbreak(bool BeginBlock);
  void StandardTop();
  void StandardBottom();

 private:
  void DoWriteStr(const std::string& s, bool EndsLine);
  void Check(tCheckMode Mode);
  void SetNewPage();
  void WriteBlock();

  objlib::tStream* stream_;
  bool atLineStart_ = true;
  bool inTop_ = false;
  bool inBottom_ = false;
  bool forcedPage_ = false;
  uint8_t pageLength_ = 0;
  uint8_t topHeight_ = 0;
  uint8_t lastLine_ = 0;
  uint8_t linesOnPage_ = 0;
  int pageNo_ = 1;
  tBlock* block_ = nullptr;
};
