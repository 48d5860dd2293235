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

#include <string>

class QTextDocument;

std::string WriteRTF(const QTextDocument* Document);
