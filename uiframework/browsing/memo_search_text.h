// The text search in related tables, its non-visual half: the descriptor of
// one searchable related text, the parameters of a search, and the
// condition made of the typed text: a mask (wildcard or, between slashes, a
// regular expression) for ordinary text fields, a query for the database's
// full-text engine for fields with a full-text index.
#pragma once

#include <cstdint>
#include <string>

#include "descriptions/db_const.h"
#include "uiframework/browsing/row_search.h"

// One searchable text: the related table refers to the grid's table by
// LinkField holding the value of MasterField; TextField is searched.
struct TMemoFieldRec {
  std::string MasterField;
  std::string Table;
  std::string LinkField;
  std::string TextField;
  // The four joined with #0 between them, as the descriptor list keeps
  // them; SetAsString splits such a string (missing parts stay empty).
  std::string GetAsString() const;
  void SetAsString(const std::string& Text);
};

// Full-text modes.
inline constexpr uint8_t kFtsExactPhrase = 1;
inline constexpr uint8_t kFtsAllWords = 2;
inline constexpr uint8_t kFtsAnyWord = 3;

struct TMemoSearchParams {
  std::string Text;
  tSearchOrientation Orientation = foDown;
  tSearchOptions Options = 0;
  tSearchStartPos StartPos = fpFromCurrent;
  TMemoFieldRec Field;
  bool SelectRecords = true;
  uint8_t FullTextMode = kFtsExactPhrase;
  bool WordParts = false;
};

// The query for the full-text engine (Mode one of the kFts values):
//  - the exact phrase "{text}" (fteOracleText) or "\"text\"" (others),
//    without the characters "{", "}" and "\"" in it, since the engines
//    read no escapes and one of them would end the phrase early;
//  - all or any words: the words of the text (split at blanks) stripped at
//    both ends of everything but digits, Latin and Cyrillic letters (with
//    "Ё" and "ё"), and
//    dropped when nothing remains; with WordParts wrapped as "%w%"
//    (fteOracleText) or "*w*"; a word with "-" (else "/") becomes
//    "(left AND right)" at its first such character; joined by " AND " or
//    " OR ". Empty when no word remains: nothing is to be searched.
std::string FullTextSearchText(const std::string& Text, TFullTextEngine Engine, uint8_t Mode,
                               bool WordParts);

// The condition for the text field: with FullText (the field has a
// full-text index) slFullTextSearch and the engine's query ("Ё" and "ё"
// read as "Е" and "е" for fteLucene); else slWildCard (case-sensitive) or
// slWildCase with the text as a mask, which with fptWholeWord becomes the
// regular expression "/(^|\W)" + text + "($|\W)/", the text's
// regular-expression characters escaped, unless the text already is one
// (longer than 2, between slashes). An empty Text means: search nothing.
void PrepareTextCondition(bool FullText, TFullTextEngine Engine, const TMemoSearchParams& Params,
                          RequestType& Kind, std::string& Text);
