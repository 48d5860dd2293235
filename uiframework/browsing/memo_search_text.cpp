/*
 * Turns typed text into a search condition, and packs the descriptor of a related text into one
 * string and back. PrepareTextCondition is the entry for a search: for an indexed field it hands
 * the text to FullTextSearchText, otherwise it makes a mask and picks the case handling.
 * FullTextSearchText cleans the words with Stripped and Joined before joining them into a query.
 * No state is kept between calls, and an empty text must stay empty on the way through, since it
 * means that nothing is searched.
 */
#include "uiframework/browsing/memo_search_text.h"

#include <string_view>
#include <vector>

#include "core/text/strings.h"

namespace {

// A char, not a string literal: appending the literal "\0" would add nothing, as it ends at its
// first zero byte.
constexpr char kSeparator = '\0';

// Digits, Latin and Cyrillic letters; "Ё" and "ё" (outside 0xC0 .. 0xFF)
// are letters too, or a word would lose its first or last letter.
bool IsWordLetter(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0 ||
         c == 0xA8 || c == 0xB8;
}

std::string Stripped(const std::string& Word) {
  size_t from = 0, to = Word.size();
  while (from < to && !IsWordLetter(static_cast<unsigned char>(Word[from]))) ++from;
  while (to > from && !IsWordLetter(static_cast<unsigned char>(Word[to - 1]))) --to;
  return Word.substr(from, to - from);
}

// A word joined at "-" (or "/") into "(left AND right)".
std::string Joined(const std::string& Word) {
  size_t at = Word.find('-');
  if (at == std::string::npos) at = Word.find('/');
  if (at == std::string::npos) return Word;
  return "(" + Word.substr(0, at) + " AND " + Word.substr(at + 1) + ")";
}

bool IsRegularExpression(const std::string& Text) {
  return Text.size() > 2 && Text.front() == '/' && Text.back() == '/';
}

std::string EscapedForRegex(const std::string& Text) {
  static constexpr std::string_view kSpecial = "\\^$.|?*+()[]{}/";
  std::string out;
  for (char c : Text) {
    if (kSpecial.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string TMemoFieldRec::GetAsString() const {
  return MasterField + kSeparator + Table + kSeparator + LinkField + kSeparator + TextField;
}

void TMemoFieldRec::SetAsString(const std::string& Text) {
  std::string* parts[] = {&MasterField, &Table, &LinkField, &TextField};
  size_t from = 0;
  for (std::string* part : parts) {
    // Reached once the text is used up: "A#0B" has size 3, its second part ends at 3 and from
    // becomes 4, so the last two parts are cleared; substr at 4 would throw.
    if (from > Text.size()) {
      part->clear();
      continue;
    }
    size_t at = Text.find(kSeparator, from);
    if (at == std::string::npos) at = Text.size();
    *part = Text.substr(from, at - from);
    from = at + 1;
  }
}

std::string FullTextSearchText(const std::string& Text, TFullTextEngine Engine, uint8_t Mode,
                               bool WordParts) {
  const bool oracle = Engine == fteOracleText;
  if (Mode == kFtsExactPhrase) {
    std::string phrase;
    for (char c : Text)
      if (c != '{' && c != '}' && c != '"') phrase += c;
    if (TrimSp(phrase).empty()) return {};
    return oracle ? "{" + phrase + "}" : "\"" + phrase + "\"";
  }
  std::vector<std::string> words;
  for (const std::string& raw : Split(Text, " ", true)) {
    std::string word = Stripped(raw);
    if (word.empty()) continue;
    // Wrapping comes before Joined, so the marks stay at the outer ends: "ab-cd" gives "(%ab AND
    // cd%)" for fteOracleText.
    if (WordParts) word = oracle ? "%" + word + "%" : "*" + word + "*";
    words.push_back(Joined(word));
  }
  return Join(words, Mode == kFtsAnyWord ? " OR " : " AND ");
}

void PrepareTextCondition(bool FullText, TFullTextEngine Engine, const TMemoSearchParams& Params,
                          RequestType& Kind, std::string& Text) {
  if (FullText) {
    Kind = slFullTextSearch;
    std::string text = Params.Text;
    if (Engine == fteLucene) {
      for (char& c : text) {
        if (c == '\xA8') c = '\xC5';  // Ё -> Е
        if (c == '\xB8') c = '\xE5';  // ё -> е
      }
    }
    Text = FullTextSearchText(text, Engine, Params.FullTextMode, Params.WordParts);
    return;
  }
  Text = Params.Text;
  // The empty test keeps an empty text empty; wrapped, it would no longer mean "search nothing".
  // With the whole-word option "a.b" becomes "/(^|\W)a\.b($|\W)/".
  if ((Params.Options & fptWholeWord) != 0 && !Text.empty() && !IsRegularExpression(Text))
    Text = "/(^|\\W)" + EscapedForRegex(Text) + "($|\\W)/";
  Kind = (Params.Options & fptCaseSensitive) != 0 ? slWildCard : slWildCase;
}
