// Running text poured into lines of a fixed width for line printers and
// text files: tParagraph breaks words, indents, aligns and justifies, and
// hands each finished line to its OnWrite; tBlock collects a paragraph's
// lines so that they can be written as a unit (an unbreakable block, a
// table cell). Text is single-byte (code page 866 for the printer) and a
// line holds at most 255 characters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lib/objects/sobject.h"
#include "platform/rtl/delegate.h"

enum tFirstLineMode : uint8_t {
  flm_AsIs,      // the first line keeps its leading blanks
  flm_TrimLead,  // every line starts at its first non-blank
  flm_Indent,    // the first line is indented by FirstIndent more
  flm_Proj,      // the following lines are indented by FirstIndent more
};
enum tJustifyMode : uint8_t { jmd_None, jmd_Right, jmd_Center, jmd_Width };

// Receives a finished line with its line end.
using tParagraphWrite = Delegate<void(const std::string& Value)>;

// s without trailing blanks and with the blanks between words reduced to
// one, then widened to Width by spreading the free columns over the gaps
// (the first gaps get one more when they do not divide evenly). Text of
// fewer than two words comes back unchanged.
std::string JustifyToWidth(const std::string& s, int Width);

// Cuts s for a line of Width: at the last blank that keeps the first part
// within Width, or hard at Width when the first word alone is longer. Rest
// starts at the next non-blank. With Pad, First is padded to Width.
void SplitAtWidth(const std::string& s, std::string& First, std::string& Rest, bool Pad, int Width);

class tParagraph : public objlib::tSObject {
  KALO_CLASS(tParagraph, objlib::tSObject)
 public:
  explicit tParagraph(tParagraphWrite OnWrite = {});

  uint8_t Indent = 0;
  uint8_t Width = 0;  // the whole line, indents included
  uint8_t FirstIndent = 0;
  bool OptimizeSpaces = false;  // blanks between words shrink to one
  tFirstLineMode FirstLineMode = flm_AsIs;
  tJustifyMode JustifyMode = jmd_None;
  tParagraphWrite OnWrite;

  // CR LF is the default line end.
  void SetLineEnd(const std::string& s);
  std::string GetLineEnd() const { return lineEnd_ ? *lineEnd_ : std::string("\r\n"); }
  int CurrIndent() const;
  int GetWidth() const { return Width - CurrIndent(); }
  int GetCPos() const { return static_cast<int>(buffer_.size()); }
  bool FirstLine() const { return firstLine_; }

  // Text cut at carriage returns: each one ends a paragraph.
  void WriteStr(const std::string& s);
  // The same for zero-ended text.
  void WriteBuf(const char* Text) { WriteStr(Text); }
  // s as one piece; EndsParagraph finishes the paragraph after it.
  void WriteLine(const std::string& s, bool EndsParagraph);
  // Writes the pending line (an empty line for an empty paragraph) and
  // starts the next paragraph.
  void Flush();

 private:
  void WriteBufStr();

  bool firstLine_ = true;
  bool flushing_ = false;
  bool endOfParagraph_ = false;
  std::optional<std::string> lineEnd_;
  std::string buffer_;
};

// The lines of a paragraph, kept to be read back one by one.
class tBlock : public objlib::tSObject {
  KALO_CLASS(tBlock, objlib::tSObject)
 public:
  // Owns Paragraph from now on; its lines end in a zero byte here.
  explicit tBlock(tParagraph* Paragraph);
  ~tBlock() override;

  tParagraph* Paragraph() const { return paragraph_; }
  // Replaces the paragraph (the old one is freed).
  void SetParagraph(tParagraph* Paragraph);
  int LineCount() const { return lineCount_; }
  bool PadRight = false;

  void Clear();
  // Finishes the paragraph and starts reading at the first line.
  void Reset();
  // The next line, padded to the paragraph's Width with PadRight; when
  // none is left, Width blanks and false.
  virtual bool GetStr(std::string& s);

 private:
  void WriteContents(const std::string& s);

  tParagraph* paragraph_ = nullptr;
  std::string lines_;
  size_t readPos_ = 0;
  int lineCount_ = 0;
};
