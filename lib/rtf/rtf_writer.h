// The writer of a Qt text document as RTF, the inverse of the reader
// (rtf_reader.h) for what the text editor offers: paragraphs with their
// alignment, line breaks and tabs, bold, italic and underlined text, font
// names and sizes, text colours, bulleted and numbered lists, and tables (equal columns across the
// text width, with or without borders, each cell's vertical alignment; a
// table inside a cell goes as its paragraphs). Cyrillic goes as code page 1251 bytes
// ("\'hh"), any other character as "\uN?". The output is plain 7-bit text
// and reads back into the same document, and writing that again gives the
// same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QTextDocument;

std::string WriteRTF(const QTextDocument* Document);

// A document that is one ruled table on A4 pages, for tables printed from
// data: columns of the given widths, every cell framed and its text
// centred vertically; the first HeaderRows rows (the titles) on a silver
// ground, repeated at the top of every page. Texts are code page 1251; a
// line break in a cell stays a break within the cell, and the word
// processor wraps longer texts inside their cells.
struct TRTFTable {
  std::vector<int32_t> ColumnTwips;
  std::vector<std::vector<std::string>> Rows;  // a missing cell stays empty
  size_t HeaderRows = 1;
  int32_t MarginTwips = 567;  // on every side: 10 mm
};
std::string WriteRTFTable(const TRTFTable& Table);
