// The condition that the text search makes of the typed text: full-text
// queries by engine and mode, whole-word masks run through the mask
// engine, and the descriptor's string form.
#include "uiframework/browsing/memo_search_text.h"

#include <gtest/gtest.h>

#include "lib/masks/str_search.h"

namespace {

TEST(FullTextSearchTextTest, QueriesByEngineAndMode) {
  struct Case {
    const char* text;
    TFullTextEngine engine;
    uint8_t mode;
    bool parts;
    const char* expected;
  } cases[] = {
      {"ab-cd ef", fteOracleText, kFtsAllWords, true, "(%ab AND cd%) AND %ef%"},
      {"ab-cd ef", fteLucene, kFtsAllWords, true, "(*ab AND cd*) AND *ef*"},
      {"ab/cd ef", fteOracleText, kFtsAnyWord, false, "(ab AND cd) OR ef"},
      {"\"гость,\" (дом)", fteOracleText, kFtsAllWords, false, "гость AND дом"},
      // Words of punctuation only are dropped; none left: nothing to search.
      {"ab -- cd", fteOracleText, kFtsAllWords, false, "ab AND cd"},
      {"--", fteOracleText, kFtsAllWords, false, ""},
      {"--", fteLucene, kFtsAnyWord, true, ""},
      // The phrase keeps what it spells; its own delimiters cannot end it.
      {"a}b \"c\"", fteOracleText, kFtsExactPhrase, false, "{ab c}"},
      {"a}b \"c\"", fteLucene, kFtsExactPhrase, false, "\"ab c\""},
      {"\"\"", fteLucene, kFtsExactPhrase, false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FullTextSearchText(c.text, c.engine, c.mode, c.parts), c.expected) << c.text;
}

TEST(PrepareTextConditionTest, KindsAndLuceneLetters) {
  TMemoSearchParams params;
  params.Text = "Ёлка ёж";
  params.FullTextMode = kFtsAnyWord;
  RequestType kind = slEqual;
  std::string text;
  PrepareTextCondition(true, fteLucene, params, kind, text);
  EXPECT_EQ(kind, slFullTextSearch);
  EXPECT_EQ(text, "Елка OR еж");
  PrepareTextCondition(true, fteOracleText, params, kind, text);
  EXPECT_EQ(text, "Ёлка OR ёж");  // the letters outside А .. я stay in the words
  params.Options = fptCaseSensitive;
  PrepareTextCondition(false, fteNone, params, kind, text);
  EXPECT_EQ(kind, slWildCard);
  EXPECT_EQ(text, "Ёлка ёж");
  params.Options = 0;
  PrepareTextCondition(false, fteNone, params, kind, text);
  EXPECT_EQ(kind, slWildCase);
}

// The whole-word mask as the search engine's mask test reads it.
bool MaskMatches(const std::string& Typed, const std::string& Value) {
  TMemoSearchParams params;
  params.Text = Typed;
  params.Options = fptWholeWord;
  RequestType kind;
  std::string mask;
  PrepareTextCondition(false, fteNone, params, kind, mask);
  Owned<tMaskTest> test = CreateTestMask(mask);
  test->Prepare(mask, kUnboundedText, 1);
  return test->TestCharData(Value.data(), static_cast<int>(Value.size())) == 1;
}

TEST(PrepareTextConditionTest, WholeWordsEscapeTheTextButKeepARegularExpression) {
  TMemoSearchParams params;
  params.Text = "/a.b/";
  params.Options = fptWholeWord;
  RequestType kind;
  std::string text;
  PrepareTextCondition(false, fteNone, params, kind, text);
  EXPECT_EQ(text, "/a.b/");
  params.Text = "a.b";
  PrepareTextCondition(false, fteNone, params, kind, text);
  EXPECT_EQ(text, "/(^|\\W)a\\.b($|\\W)/");

  EXPECT_TRUE(MaskMatches("a.b", "see a.b here"));
  EXPECT_FALSE(MaskMatches("a.b", "see axb here"));
  EXPECT_FALSE(MaskMatches("a.b", "see xa.b here"));
  EXPECT_TRUE(MaskMatches("(x", "call (x now"));
  EXPECT_FALSE(MaskMatches("(x", "call x now"));
  EXPECT_TRUE(MaskMatches("1+1", "1+1"));
}

TEST(MemoFieldRecTest, StringFormRoundTrips) {
  TMemoFieldRec rec{"КодЛица", "NOTES", "Лицо", "Текст"};
  const std::string joined = rec.GetAsString();
  EXPECT_EQ(joined, std::string("КодЛица\0NOTES\0Лицо\0Текст", 24));
  TMemoFieldRec back;
  back.SetAsString(joined);
  EXPECT_EQ(back.GetAsString(), joined);
  back.SetAsString(std::string("A\0B", 3));
  EXPECT_EQ(back.Table, "B");
  EXPECT_EQ(back.LinkField, "");
  EXPECT_EQ(back.TextField, "");
}

}  // namespace
