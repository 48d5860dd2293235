/*
 * Checks mask matching at three levels: the functions that compile and optimise wildcard text, the
 * comparisons that run over compiled entries, and the test objects built from a wildcard mask or a
 * slash-delimited regular expression. Most object tests go through Prepared, which creates the
 * object, optionally switches on whole words and then calls Prepare; Prefix, AllMatch and the
 * function members are read after that. Wildcard comparison is also held against fnmatch on random
 * entries, and random bytes are run through both kinds of mask.
 */
#include "lib/masks/str_search.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"

namespace {

// Entries of a compiled mask as texts.
std::vector<std::string> Entries(const std::string& compiled) {
  // A compiled mask is a chain of entries, a length byte followed by that many characters, so
  // "\x03" "ab*" yields "ab*". An empty string yields no entries at all.
  std::vector<std::string> out;
  for (size_t pos = 0; pos < compiled.size();) {
    // The cast keeps lengths above 127 positive where char is signed; without it they would turn
    // into huge size_t values.
    const size_t len = static_cast<unsigned char>(compiled[pos]);
    out.push_back(compiled.substr(pos + 1, len));
    // A zero-length entry is recorded before the walk stops, which keeps "one empty entry"
    // distinct from "no entries".
    if (len == 0) break;
    pos += 1 + len;
  }
  return out;
}

// The mask is taken by value because CreateTestMask may edit its argument, and Prepare must see
// the edited text. Whole words are switched on before Prepare, which builds the matchers from the
// mask.
Owned<tMaskTest> Prepared(std::string mask, int len, int mode, bool wholeWords = false) {
  Owned<tMaskTest> test = CreateTestMask(mask);
  if (wholeWords) test->EnableWholeWords();
  test->Prepare(mask, len, mode);
  return test;
}

bool Matches(tMaskTest& test, const std::string& value) {
  return test.TestCharData(value.data(), static_cast<int>(value.size())) == 1;
}

TEST(WildMaskTest, CompilesAlternativesForTheFieldLength) {
  struct Case {
    const char* mask;
    int len;
    std::vector<std::string> entries;
  };
  // An alternative shorter than the field gains a trailing star: "ab" at length 5 becomes "ab*",
  // while "abc" at length 3 fills the field and stays bare. An empty alternative at the front
  // becomes "*", but one in the middle, as in "a||b", disappears.
  const Case cases[] = {
      {"ab", 5, {"ab*"}},
      {"abcdefg", 5, {""}},  // nothing fits: one empty entry, matches nothing
      {"abcdefg|ab", 5, {"ab*"}},
      {"|x", 5, {"*", "x*"}},
      {"ab|ab", 5, {"ab*"}},
      {"a**b", 5, {"a*b*"}},
      {"ab???", 5, {"ab*"}},
      {"?????", 5, {"*"}},
      {"abc", 3, {"abc"}},
      {"ab", 3, {"ab*"}},
      {"a||b", 5, {"a*", "b*"}},
      {"ab", kUnboundedText, {"*ab*"}},
      {"", 5, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Entries(CompileWildMask(c.mask, c.len, false, false)), c.entries) << c.mask;
  }
  // With whole words on, a word boundary mark goes on both sides of the text, inside the stars
  // that let it float.
  EXPECT_EQ(Entries(CompileWildMask("ab", kUnboundedText, false, true)),
            std::vector<std::string>{"*^ab^*"});
}

TEST(WildMaskTest, OptimizesStarsAndQuestionMarks) {
  EXPECT_EQ(OptimizeWildMask("a**b", 10), "a*b");
  // The question mark moves ahead of the star; both orders demand at least one character between
  // "a" and "b".
  EXPECT_EQ(OptimizeWildMask("a*?b", 10), "a?*b");
  EXPECT_EQ(OptimizeWildMask("a*??", 10), "a*");  // ??* at the end says nothing more
  EXPECT_EQ(OptimizeWildMask("x|*|y", 10), "*");
  // Only identical texts merge: the second "abc*" goes, yet "abc" and "abc*" both stay even at
  // length 3.
  EXPECT_EQ(OptimizeWildMask("abc|abc*|abc*", 3), "abc|abc*");
  EXPECT_EQ(OptimizeWildMask("abcd", 3), "");
}

TEST(WildMaskTest, PrefixOfASingleEntry) {
  std::string compiled = CompileWildMask("ab?d", 10, false, false);
  // The call also cuts the prefix out of its argument: "ab?d*" returns "ab" and leaves "?d*". With
  // two entries it returns nothing and must leave the string as it was, hence the saved copy
  // below.
  EXPECT_EQ(GetWildMaskPrefix(compiled), "ab");
  EXPECT_EQ(Entries(compiled), std::vector<std::string>{"?d*"});
  std::string two = CompileWildMask("ab|cd", 10, false, false);
  const std::string before = two;
  EXPECT_EQ(GetWildMaskPrefix(two), "");
  EXPECT_EQ(two, before);
}

TEST(WildMaskTest, MatchersOnFixedFields) {
  struct Case {
    const char* mask;
    const char* data;
    bool match;
  };
  // The data strings are exactly five characters long, because TestFixedData receives no length
  // and the field length was given to Prepare.
  const Case cases[] = {
      {"ab", "abxyz", true},
      {"ab", "xabyz", false},
      {"*ab", "xabyz", true},
      {"a?c", "abcde", true},
      {"a?c", "acdef", false},
      {"*cd*", "abcde", true},
      {"*e", "abcde", true},
      {"*d", "abcde", true},  // shorter than the field: "*d*"  {"*c?e",
                              // "abcde", true},
      {"x|ab", "abzzz", true},
      {"x|y", "abzzz", false},
      {"*d*b", "abcde", false},
      {"*aa", "aaaaa", true},
      {"*ab*ab", "ababa", false},
      {"*ab*ab", "abxab", true},
  };
  for (const Case& c : cases) {
    Owned<tMaskTest> test = Prepared(c.mask, 5, 0);
    EXPECT_EQ(test->TestFixedData(c.data), c.match ? 1 : 0) << c.mask << " / " << c.data;
    // The PF form on a value of the prefix range agrees.
    if (std::string(c.data).rfind(test->Prefix, 0) == 0 && test->TestPFFixedData) {
      // The PF form gets the whole value, prefix included, not the part after it. For mask "ab"
      // the value "xabyz" lies outside the prefix range, so this call is skipped.
      EXPECT_EQ(test->TestPFFixedData(c.data), c.match ? 1 : 0) << c.mask << " / " << c.data;
    }
  }
}

TEST(WildMaskTest, TestObjectStates) {
  Owned<tMaskTest> ab = Prepared("ab", 5, 0);
  EXPECT_EQ(ab->Prefix, "ab");
  // AllMatch speaks about values that begin with Prefix: "ab*" splits into "ab" and "*", so
  // nothing is left to test. Mode 1 ignores case and does not get this shortcut.
  EXPECT_TRUE(ab->AllMatch);
  EXPECT_EQ(Entries(static_cast<tWCTestMask&>(*ab).Rest()), std::vector<std::string>{"*"});
  EXPECT_FALSE(Prepared("ab", 5, 1)->AllMatch);

  Owned<tMaskTest> none = Prepared("abcdefg", 5, 0);
  // A mask too long for the field still has a test function, and it answers 0; AllMatch must stay
  // false or a search would accept everything.
  EXPECT_EQ(none->TestFixedData("abcde"), 0);
  EXPECT_FALSE(none->AllMatch);

  // Two entries: every value matches, yet the search still tests each one.
  Owned<tMaskTest> any = Prepared("|x", 5, 0);
  EXPECT_EQ(any->TestFixedData("qqqqq"), 1);
  EXPECT_FALSE(any->AllMatch);
  EXPECT_EQ(any->Prefix, "");

  Owned<tMaskTest> empty = Prepared("", 5, 0);
  // An empty mask compiles to no entries and sets no test function, so a caller has to look at
  // AllMatch or the pointer before calling.
  EXPECT_TRUE(empty->AllMatch);
  EXPECT_EQ(empty->Prefix, "");
  EXPECT_FALSE(empty->TestFixedData);

  // A prefix that fills the field leaves nothing to test after it.
  Owned<tMaskTest> full = Prepared("abc", 3, 0);
  EXPECT_EQ(full->Prefix, "abc");
  EXPECT_FALSE(full->TestPFFixedData);
  EXPECT_EQ(full->TestFixedData("abc"), 1);

  // Masks are the same when their compiled forms are: "ab|ab" loses its repeat and equals "ab". A
  // regular expression with similar text is a different kind of object and never equals a wildcard
  // mask here.
  EXPECT_TRUE(Prepared("ab", 5, 0)->SameMask(Prepared("ab|ab", 5, 0).get()));
  EXPECT_FALSE(Prepared("ab", 5, 0)->SameMask(Prepared("ac", 5, 0).get()));
  EXPECT_FALSE(Prepared("ab", 5, 0)->SameMask(Prepared("/ab/", 5, 0).get()));
}

TEST(WildMaskTest, WholeWordsInLongTexts) {
  Owned<tMaskTest> test = Prepared("ab", kUnboundedText, 0, true);
  struct Case {
    const char* data;
    bool match;
  };
  // A word at the very end of the text is a whole word too.
  const Case cases[] = {{"x ab.", true}, {"ab cd", true},    {"xab", false},
                        {"abc", false},  {"abc xab", false}, {"ab", true},
                        {"x ab", true},  {"xab ab", true},   {"", false}};
  // In "xab ab" the first occurrence fails the boundary check, so the matcher must carry on to the
  // second one; stopping at the first would give a wrong 0.
  for (const Case& c : cases) EXPECT_EQ(Matches(*test, c.data), c.match) << c.data;
  // Without whole words a long text matches anywhere.
  Owned<tMaskTest> anywhere = Prepared("ab", kUnboundedText, 0);
  EXPECT_TRUE(Matches(*anywhere, "xabc"));
  // The compiled entry "*ab*" starts with a star, so there is no literal prefix to narrow a
  // search.
  EXPECT_EQ(anywhere->Prefix, "");
  EXPECT_FALSE(anywhere->AllMatch);
}

TEST(WildMaskTest, CaseInsensitiveFoldsThroughTheOemTable) {
  // Code page 866: "а" 0xA0 and "А" 0x80, "я" 0xEF and "Я" 0x9F.
  Owned<tMaskTest> latin = Prepared("ab", 5, 1);
  EXPECT_EQ(latin->TestFixedData("ABxxx"), 1);
  EXPECT_EQ(latin->TestFixedData("abxxx"), 1);
  // Upper-case mask against lower-case data, then the reverse below, so folding has to work from
  // either side. The filler starts with "x" because a hex escape would swallow a following hex
  // digit.
  Owned<tMaskTest> cyrillic = Prepared("\x80\x9F", 5, 1);
  EXPECT_EQ(cyrillic->TestFixedData("\xA0\xEFxxx"), 1);
  Owned<tMaskTest> lower = Prepared("\xA0\xEF", 5, 1);
  EXPECT_EQ(lower->TestFixedData("\x80\x9Fxxx"), 1);
  Owned<tMaskTest> sensitive = Prepared("ab", 5, 0);
  EXPECT_EQ(sensitive->TestFixedData("ABxxx"), 0);
}

// One entry against fnmatch: an entry with a `*` matches the whole value as
// a glob; one without matches a value that begins with it.
TEST(WildMaskTest, EntriesAgreeWithGlobMatching) {
  // The fixed seed makes a failing round repeat on the next run.
  std::mt19937 random(7);
  auto text = [&](const char* alphabet, int maxLen, int minLen) {
    // Lengths run from minLen to maxLen inclusive: for 6 and 1 the remainder is 0 to 5, giving 1
    // to 6. The spaces are overwritten by the loop.
    std::string s(minLen + random() % (maxLen - minLen + 1), ' ');
    for (char& c : s) c = alphabet[random() % std::strlen(alphabet)];
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string entry = text("ab?*", 6, 1);
    const std::string data = text("ab", 8, 1);
    // The entry is built by hand as length byte plus text, so the comparison functions are tested
    // without the compiler or optimiser changing it first.
    const std::string compiled = std::string(1, static_cast<char>(entry.size())) + entry;
    const std::string glob = entry.find('*') != std::string::npos ? entry : entry + "*";
    const bool expected = fnmatch(glob.c_str(), data.c_str(), 0) == 0;
    const char* begin = data.data();
    const char* end = begin + data.size();
    ASSERT_EQ(CompareWildMask(compiled, begin, end), expected) << entry << " / " << data;
    ASSERT_EQ(CompareLWildMask(compiled, begin, end), expected) << entry << " / " << data;
  }
}

// Masks and values of any bytes, compiled and matched by every matcher:
// no read outside the value (the sanitizers watch), whatever the input.
TEST(WildMaskTest, AnyBytesAreSafe) {
  std::mt19937 random(11);
  for (int round = 0; round < 5000; ++round) {
    std::string mask(random() % 12, ' ');
    // The literal has nine characters, so index 9 picks its terminating zero and masks with
    // embedded zero bytes occur too.
    for (char& c : mask) c = "ab*?^|\x01 \xA0"[random() % 10];
    std::string data(random() % 10, ' ');
    for (char& c : data) c = static_cast<char>(random());
    // The value in a buffer of its own size, so any overrun is caught.
    std::unique_ptr<char[]> value(new char[data.size() + 1]);
    std::memcpy(value.get(), data.data(), data.size());
    for (int len : {1, 5, 300, kUnboundedText}) {
      for (int mode : {0, 1}) {
        for (bool whole : {false, true}) {
          Owned<tMaskTest> test = Prepared(mask, len, mode, whole);
          // The member can be null, for instance after an empty mask. The forms that take a length
          // are used here, as a value of 0 to 9 bytes may be shorter than the field.
          if (test->TestCharData) test->TestCharData(value.get(), static_cast<int>(data.size()));
          if (test->TestPFCharData && data.rfind(test->Prefix, 0) == 0) {
            test->TestPFCharData(value.get(), static_cast<int>(data.size()));
          }
        }
      }
    }
    // A damaged compiled mask (a length beyond its end) matches nothing.
    const std::string damaged = std::string(1, '\xC8') + mask;
    // The length byte 0xC8 announces 200 characters while at most 11 follow.
    EXPECT_FALSE(CompareLWildMask(damaged, value.get(), value.get() + data.size()));
  }
}

TEST(WildMaskTest, OverlongAlternativeIsRefused) {
  // An entry's length is held in one byte, so 300 characters cannot be written down and the
  // compiler throws instead of truncating.
  EXPECT_THROW(CompileWildMask(std::string(300, 'a'), kUnboundedText, false, false), EError);
}

TEST(MaskCreationTest, SlashesMakeARegularExpressionUnlessDisabled) {
  // The \x01 in front marks the text as a wildcard mask despite its slashes. Text that already
  // carries the mark is not marked twice.
  EXPECT_EQ(DisableRegexSearch("/ab/"), "\x01/ab/");
  EXPECT_EQ(DisableRegexSearch("\x01x"), "\x01x");
  EXPECT_EQ(DisableRegexSearch(""), "");
  // One slash cannot both open and close an expression, so at least two characters are needed.
  EXPECT_FALSE(IsRegExpMask("/"));
  EXPECT_TRUE(IsRegExpMask("//"));

  std::string disabled = DisableRegexSearch("/ab/");
  Owned<tMaskTest> wc = CreateTestMask(disabled);
  EXPECT_TRUE(wc->Is<tWCTestMask>());
  // CreateTestMask has removed the mark from the string it was given, so the text now handed to
  // Prepare is the plain mask.
  EXPECT_EQ(disabled, "/ab/");
  std::string re = "/ab/";
  EXPECT_TRUE(CreateTestMask(re)->Is<tRETestMask>());
  std::string slash = "/";
  EXPECT_TRUE(CreateTestMask(slash)->Is<tWCTestMask>());
}

TEST(RegexMaskTest, AnchoredLiteralPrefix) {
  struct Case {
    const char* expression;
    const char* prefix;
    bool whole;
  };
  // A quantifier that permits zero repeats drops the character before it: "^abc*" guarantees just
  // "ab", while "^abc+" still guarantees "abc". A bar outside brackets cancels the prefix, since
  // the other branch may start differently; inside "[|]" it is an ordinary character.
  const Case cases[] = {
      {"^abc", "abc", true},  {"abc", "", false},      {"^ab.c", "ab", false},
      {"^abc?", "ab", false}, {"^abc*", "ab", false},  {"^abc+", "abc", false},
      {"^ab{2}", "a", false}, {"^a\\.b", "a.b", true}, {"^a\\db", "a", false},
      {"^ab|cd", "", false},  {"^a[|]b", "a", false},  {"^(ab)", "", false},
      {"^ab$", "ab", false},  {"^", "", true},         {"^a\\", "a", false},
  };
  for (const Case& c : cases) {
    // Starting from the opposite value exposes a function that forgets to set its output.
    bool whole = !c.whole;
    EXPECT_EQ(RegexAnchoredPrefix(c.expression, whole), c.prefix) << c.expression;
    EXPECT_EQ(whole, c.whole) << c.expression;
  }
}

TEST(RegexMaskTest, MatchesAndReportsPrefix) {
  Owned<tMaskTest> test = Prepared("/^ab[0-9]+/", 10, 0);
  EXPECT_EQ(test->Prefix, "ab");
  EXPECT_FALSE(test->AllMatch);
  EXPECT_TRUE(Matches(*test, "ab12"));
  EXPECT_FALSE(Matches(*test, "xab12"));
  // Three characters and seven spaces fill the field of 10.
  EXPECT_EQ(test->TestFixedData("ab7       "), 1);
  EXPECT_EQ(test->TestPFCharData("ab7", 3), 1);
  // Regular expression masks are not reported as the same, even when compared with themselves.
  EXPECT_FALSE(test->SameMask(test.get()));

  Owned<tMaskTest> literal = Prepared("/^ab/", 10, 0);
  // The expression is nothing but an anchored literal, so the prefix range already decides the
  // match. Ignoring case removes that certainty, since "ABc" matches outside the range "ab".
  EXPECT_TRUE(literal->AllMatch);
  EXPECT_FALSE(Prepared("/^ab/", 10, 1)->AllMatch);
  EXPECT_TRUE(Matches(*Prepared("/^ab/", 10, 1), "ABc"));
  EXPECT_FALSE(Matches(*Prepared("/^ab/", 10, 0), "ABc"));
}

TEST(RegexMaskTest, BadExpressionNamesThePlace) {
  try {
    Prepared("/a(b/", 10, 0);
    FAIL() << "no error";
  } catch (const EError& e) {
    EXPECT_NE(e.Message().find("Ошибка в регулярном выражении"), std::string::npos);
  }
}

// Expressions of any bytes: an error is EError, never a crash.
TEST(RegexMaskTest, AnyBytesAreSafe) {
  std::mt19937 random(5);
  for (int round = 0; round < 3000; ++round) {
    std::string mask = "/";
    // Index 19 is the terminating zero of the literal, so expressions may contain zero bytes as
    // well.
    for (int n = random() % 12; n > 0; --n) mask += "^$.*+?()[]{}|\\ab1\x01\xE0"[random() % 20];
    mask += "/";
    const std::string data(random() % 16, "ab1 \xE0"[random() % 5]);
    for (int mode : {0, 1}) {
      // Both compiling and matching may raise EError and are inside the try; an exception of
      // another type would escape and fail the test.
      try {
        Owned<tMaskTest> test = Prepared(mask, 16, mode);
        Matches(*test, data);
      } catch (const EError&) {
      }
    }
  }
}

TEST(RegexMaskTest, PathologicalExpressionStopsAtItsLimit) {
  Owned<tMaskTest> test = Prepared("/^(a|aa)+$/", kUnboundedText, 0);
  // Sixty letters can be split into ones and twos in about 2.5 trillion ways, and the final "b"
  // makes each of them fail, so a backtracking matcher without a limit would practically never
  // return. Four letters have just five splits.
  const std::string value = std::string(60, 'a') + "b";
  try {
    Matches(*test, value);
    FAIL() << "no error";
  } catch (const EError& e) {
    EXPECT_NE(e.Message().find("Регулярное выражение слишком сложно"), std::string::npos);
  }
  // The same expression on an ordinary value answers at once.
  EXPECT_TRUE(Matches(*test, "aaaa"));
}

}  // namespace
