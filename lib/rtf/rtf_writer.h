// The writer of a Qt text document as RTF, the inverse of the reader
// (rtf_reader.h) for what the text editor offers: paragraphs with their
// alignment, line breaks and tabs, bold, italic and underlined text, font
// names and sizes, and text colours. Cyrillic goes as code page 1251 bytes
// ("\'hh"), any other character as "\uN?". The output is plain 7-bit text
// and reads back into the same document, and writing that again gives the
// same bytes.
#pragma once

#include <string>

class QTextDocument;

std::string WriteRTF(const QTextDocument* Document);
