// The reader of RTF documents into a Qt text document, for showing rich
// texts (message boxes, help texts) on the screen. It understands what such
// texts use: paragraphs with their alignment, line breaks and tabs, bold,
// italic and underlined text, font sizes, the font and colour tables, the
// code page's characters ("\'hh", text bytes in code page 1251) and
// Unicode characters ("\uN" with their "\ucN" fallbacks), bulleted and
// numbered lists (the "\pn" words), tables (rows of
// cells with their borders and vertical alignment), and HYPERLINK
// fields, which become links. Every other destination (pictures, style
// sheets, document information, ignorable "\*" groups) is skipped, and
// unknown control words are ignored.
//
// The input comes from outside: the reader works in one pass, bounds the
// nesting of groups, the length of control words and their numbers, and
// reads a cut-off document as far as it goes.
#pragma once

#include <string_view>

#include "core/exceptions/exceptions.h"

class QTextDocument;
class QTextTableFormat;

inline constexpr int kMaxRTFGroupDepth = 100;

class ERTFReadError : public EError {
  KALO_EXCEPTION(ERTFReadError, EError)
 public:
  using EError::EError;
};

inline constexpr char _SNotRTF[] = "Текст не в формате RTF";
inline constexpr char _SRTFTooDeep[] = "Слишком глубокая вложенность групп в тексте RTF";

// The look of the tables the reader makes (and the editor inserts): across
// the text width, cells close together, a thin frame when Borders.
QTextTableFormat DocumentTableFormat(bool Borders);

// Replaces Document's content with the document in Rtf. Raises ERTFReadError
// with _SNotRTF when Rtf does not begin with "{\rtf" and with _SRTFTooDeep
// when groups nest deeper than kMaxRTFGroupDepth.
void ReadRTF(std::string_view Rtf, QTextDocument* Document);
