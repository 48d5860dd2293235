// Plain-text tables: each column is a paragraph with its own width and
// formatting; a row's text is poured into the column paragraphs and then
// written line by line, the cells side by side between vertical bars, with
// frame lines between rows drawn from a set of eleven frame characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/textout/paragraph.h"

// One column: every cell line is padded to the column's width. With
// DelimitSpace the text keeps one blank away from both bars (the paragraph
// is two columns narrower).
class tContents : public tBlock {
  KALO_CLASS(tContents, tBlock)
 public:
  explicit tContents(tParagraph* Paragraph);

  int GetWidth() const;
  void SetWidth(int w);
  bool DelimitSpace() const { return delimitSpace_; }
  void SetDelimitSpace(bool b);
  bool GetStr(std::string& s) override;

 private:
  bool delimitSpace_ = false;
};

// Indexes into a frame set.
enum tDelimits : uint8_t {
  dlm_HBorder,
  dlm_VBorder,
  dlm_TopLeft,
  dlm_TopRight,
  dlm_BottomLeft,
  dlm_BottomRight,
  dlm_Intersect,
  dlm_VLeft,
  dlm_VRight,
  dlm_TopDown,
  dlm_BottomUp,
};
inline constexpr size_t kDelimitCount = 11;
enum tDelimitLineMode : uint8_t { dl_Top, dl_Bottom, dl_Medium };

// "-" across, "|" down, "+" at every corner, join and crossing.
extern const std::string stdDelimitSet1;
extern const std::string stdDelimitSet2;
extern const std::string stdDelimitSet3;

class tTextTable : public objlib::tSObject {
  KALO_CLASS(tTextTable, objlib::tSObject)
 public:
  tTextTable();
  ~tTextTable() override;

  std::string Delimits = stdDelimitSet1;  // kDelimitCount characters
  tParagraphWrite OnWriteLine;

  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  // A new last column; the table owns Paragraph from now on.
  tContents* AddContent(tParagraph* Paragraph);
  // One column per paragraph, in order (owned from now on).
  void Assign(const std::vector<tParagraph*>& Paragraphs);
  // The paragraph of column i; nullptr out of range.
  tParagraph* GetColumn(int i) const;
  // Gives column i a new paragraph (owned; the old one is freed). Out of
  // range: nothing happens and Paragraph stays the caller's.
  void SetColumn(int i, tParagraph* Paragraph);
  tContents* Contents(int i) const { return columns_.at(static_cast<size_t>(i)); }
  // Columns from a template line such as "| Name   |Qty|": the characters
  // between frame characters give a column's width; a leading blank there
  // keeps the text off the bars.
  void AssignForm(const std::string& Form);

  void ResetItem();
  void NewItem();
  // The next line of the row; false once no column had a line left.
  bool GetItemLine(std::string& s);
  // Writes the row's lines to OnWriteLine and empties the columns.
  void WriteItem();
  // A frame line; Delims nullptr uses the table's own set.
  void GetDelimitLine(tDelimitLineMode Mode, const std::string* Delims, std::string& s) const;
  void WriteDelimitLine(tDelimitLineMode Mode, const std::string* Delims = nullptr);

 private:
  void ClearColumns();

  std::vector<tContents*> columns_;
};
