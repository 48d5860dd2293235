/*
 * Checks the two stages of reading a command line: StringToArgV cuts one string into arguments,
 * and tGetOpt sorts such arguments into options and plain arguments. Both report bad input by
 * throwing, and the tests compare the full message text.
 */
#include "core/options/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// Blanks, the byte A0 and a NUL separate arguments. A quote starts a new argument even inside a
// word, so a"b c"d gives three. Within quotes a doubled quote stands for one, and a NUL becomes a
// blank.
TEST(StringToArgV, Splits) {
  struct Case {
    std::string text;
    Args expected;
  };
  // Rows with a NUL inside give their length, because a string built from a plain literal would
  // end at the NUL.
  const Case cases[] = {
      {"a \"b c\" d", {"a", "b c", "d"}},
      {"  \t\xA0", {}},
      // "я" is a letter, not the OEM no-break blank of the same code.
      {"заявка.txt\xA0январь", {"заявка.txt", "январь"}},
      {"", {}},
      {"'it''s' \"say \"\"hi\"\"\"", {"it's", "say \"hi\""}},
      {"a\"b c\"d", {"a", "b c", "d"}},
      {"x'y'", {"x", "y"}},
      // An empty quoted argument is kept and the rest of the line is read.
      {"a \"\" b ''", {"a", "", "b", ""}},
      {std::string("a\0b", 3), {"a", "b"}},
      {std::string("\"a\0b\"", 5), {"a b"}},
      {"-t \"Открыть файл\" --dir=/tmp", {"-t", "Открыть файл", "--dir=/tmp"}},
  };
  for (const Case& c : cases) EXPECT_EQ(StringToArgV(c.text), c.expected) << c.text;
}

// In 'abc'' the last two quotes are read as one literal quote, so the argument is still open when
// the text ends.
TEST(StringToArgV, UnpairedQuoteNamesTheQuote) {
  const std::pair<std::string, std::string> cases[] = {
      {"a \"b c", "Отсутствует парный символ \""},
      {"'abc''", "Отсутствует парный символ '"},
  };
  for (const auto& [text, message] : cases) {
    try {
      StringToArgV(text);
      ADD_FAILURE() << text;
    } catch (const EStrToArgs& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
}

// Writes the options, a bar, then the plain arguments, so "-a=;|x;" means option -a without a
// value and the argument x.
std::string Dump(const tGetOpt& g) {
  std::string s;
  for (const tOption& o : g.Options()) s += o.Name + "=" + o.Value + ";";
  s += "|";
  for (const std::string& a : g.Arguments()) s += a + ";";
  return s;
}

// A colon after a short letter, or "=" after a long name, means that a value is required. It is
// the rest of the word or else the next argument: in -afval the letter a takes none, so f follows
// and gets "val". Plain arguments may stand between options unless the short list starts with "+",
// when the first one ends the options. "--" ends them too and is dropped, while a lone "-" is a
// plain argument. A long value is cut at the first "=", so a=b survives whole.
TEST(GetOpt, Parses) {
  const std::vector<std::string> longOpts = {"title=", "all", "", "ext="};
  struct Case {
    Args args;
    std::string shortOpts;
    std::string expected;
  };
  const Case cases[] = {
      {{"-ffile"}, "e:f:", "-f=file;|"},
      {{"-f", "file"}, "e:f:", "-f=file;|"},
      {{"-ab", "x"}, "abf:", "-a=;-b=;|x;"},
      {{"-afval", "y"}, "af:", "-a=;-f=val;|y;"},
      {{"--title=x"}, "", "--title=x;|"},
      {{"--title", "x"}, "", "--title=x;|"},
      {{"--title=a=b"}, "", "--title=a=b;|"},
      {{"--all", "p", "--ext", "txt", "q"}, "", "--all=;--ext=txt;|p;q;"},
      {{"-", "a", "--", "-a", "--all"}, "a", "|a;-a;--all;"},
      {{"a1", "-a"}, "+a", "|a1;-a;"},
      {{"-a", "a1", "-a"}, "+a", "-a=;|a1;-a;"},
      {{"+"}, "+a", "|+;"},
  };
  for (const Case& c : cases) {
    Owned<tGetOpt> g = MakeOwned<tGetOpt>(c.args, c.shortOpts, longOpts);
    EXPECT_EQ(Dump(*g), c.expected) << c.args.front();
  }
}

// The colon in the short list is a marker and cannot be asked for as an option. Long names must be
// given in full, and "--title=" counts as having no value. One bad option fails the whole parse,
// even after a good one.
TEST(GetOpt, Errors) {
  const std::vector<std::string> longOpts = {"title=", "all"};
  struct Case {
    Args args;
    std::string shortOpts;
    std::string message;
  };
  const Case cases[] = {
      {{"-f"}, "e:f:", "Для опции \"f\" требуется указать аргумент."},
      {{"-x"}, "e:f:", "Опция \"x\" не распознана."},
      {{"-:"}, "e:f:", "Опция \":\" не распознана."},
      {{"--all=1"}, "", "Опция \"all\" не должна иметь аргумента."},
      {{"--title"}, "", "Для опции \"title\" требуется указать аргумент."},
      {{"--title="}, "", "Для опции \"title\" требуется указать аргумент."},
      {{"--tit"}, "", "Опция \"tit\" не распознана."},
      {{"--title=x", "--none"}, "", "Опция \"none\" не распознана."},
  };
  for (const Case& c : cases) {
    try {
      MakeOwned<tGetOpt>(c.args, c.shortOpts, longOpts);
      ADD_FAILURE() << c.args.front();
    } catch (const EGetOptError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

// Names are compared whole, with their dashes and in the same case, and one match in the list is
// enough.
TEST(GetOpt, IsOpt) {
  const tOption option{"--title", "x"};
  EXPECT_TRUE(option.IsOpt({"-t", "--title"}));
  EXPECT_FALSE(option.IsOpt({"-t", "--Title"}));
}

}  // namespace
