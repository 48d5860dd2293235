// Wildcard masks, their compiler and matchers; regular-expression masks over
// PCRE2.
#include "lib/masks/str_search.h"

#include <array>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "lib/masks/regex_program.h"
#include "platform/rtl/format.h"

namespace {

const TCharSet kAlternatives = TCharSet::Of("|");

bool StartsWith(const std::string& s, char c) { return !s.empty() && s.front() == c; }
bool EndsWith(const std::string& s, char c) { return !s.empty() && s.back() == c; }

// UpCase as a table: the matchers fold every data byte.
const std::array<unsigned char, 256>& FoldTable() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(UpCase(static_cast<char>(c)));
    return t;
  }();
  return table;
}

// One judged alternative of OptimizeWildMask.
struct Alternative {
  // The rewritten text of the alternative. Put keeps it free of `**` and of a `?` directly after a
  // `*`, and Judge relies on that when it looks only at the tail.
  std::string text;
  // Bytes other than `*`, with `^` counted too. Judge compares this number with the field length.
  int nonStars = 0;
  bool hasStar = false;
};

// Writes `c` into the alternative: runs of `*` become one, and a `?` after a
// `*` goes in front of it.
void Put(Alternative& alt, char c) {
  if (c == '*') {
    if (EndsWith(alt.text, '*')) return;
    alt.hasStar = true;
  } else {
    ++alt.nonStars;
  }
  // `*?` and `?*` ask for the same thing, so the star is kept last and later stars can merge with
  // it: `a*?*` becomes `a?*`, where the final `*` finds a star already at the end.
  if (c == '?' && EndsWith(alt.text, '*')) {
    alt.text.back() = '?';
    alt.text += '*';
    return;
  }
  alt.text += c;
}

// Steps a to c of judging an alternative; false when it is dropped.
bool Judge(Alternative& alt, int fieldLen) {
  const int64_t len = static_cast<int64_t>(alt.text.size());
  // For a field of 4 bytes, `abcde` is dropped because it needs 5 bytes, and `abc` because without
  // a star it must be exactly 4 long. An empty alternative fails the second test in the same way.
  if (alt.nonStars > fieldLen || (!alt.hasStar && len != fieldLen)) return false;
  std::string& t = alt.text;
  if (t.size() >= 2 && EndsWith(t, '*')) {
    size_t q = t.size() - 1;
    while (q > 0 && t[q - 1] == '?') --q;
    t.erase(q, t.size() - 1 - q);
  }
  if (static_cast<int64_t>(t.size()) == fieldLen && EndsWith(t, '?')) {
    size_t q = t.size();
    while (q > 0 && t[q - 1] == '?') --q;
    t.resize(q);
    t += '*';
  }
  return true;
}

// Bytes that may stay unmatched at the data end: `*` and, in long texts, `^`.
template <bool kLong>
bool RestMatchesEnd(const unsigned char* pat, size_t from, size_t n) {
  for (; from < n; ++from) {
    if (pat[from] != '*' && !(kLong && pat[from] == '^')) return false;
  }
  return true;
}

// Matches one entry against the data. Only data bytes are folded, so with kIC the entry must
// already be in upper case, as CompileWildMask makes it when `upperCase` is set. The caller
// guarantees at least one data byte and one pattern byte.
template <bool kLong, bool kIC>
bool MatchEntry(const unsigned char* pat, size_t n, const unsigned char* ds,
                const unsigned char* de) {
  const auto& fold = FoldTable();
  auto byte = [&](unsigned char c) { return kIC ? fold[c] : c; };
  auto word = [](unsigned char c) { return WordChars.Contains(static_cast<char>(c)); };
  const unsigned char* d = ds;
  size_t i = 0;
  // The head: bytes before the first `*` match from the data start.
  for (; i < n && pat[i] != '*'; ++i) {
    if (kLong && pat[i] == '^') {
      // At either end of the text a boundary holds without taking a byte. Elsewhere it must take
      // one byte that is not part of a word.
      if (d == ds || d == de) continue;
      if (word(*d)) return false;
      ++d;
      continue;
    }
    if (d == de) return false;
    if (pat[i] != '?' && pat[i] != byte(*d)) return false;
    ++d;
  }
  // Data left over after an entry without `*` is not looked at. OptimizeWildMask keeps such an
  // entry only when it is as long as the field, so a fixed field has nothing left over.
  if (i == n || i + 1 == n) return true;  // used up, or a final `*`
  ++i;
  // Segments after a `*`: tried at an anchor that moves on by one byte per
  // mismatch.
  const unsigned char* anchor = d;
  // Pattern bytes matched since the anchor, stars not counted, so that a mismatch knows how far to
  // go back. For `*ab` on `aab`, the `a` at 0 matches and `b` fails; i returns to the `a`, the
  // anchor moves to 1 and `ab` matches up to the end.
  size_t taken = 0;
  for (;;) {
    if (d == de) return RestMatchesEnd<kLong>(pat, i, n);
    if (pat[i] == '*') {
      if (++i == n) return true;
      continue;
    }
    bool ok;
    bool take = true;
    if (kLong && pat[i] == '^') {
      // A word at the very start of the data has no byte before it that `^` could take, so the
      // boundary holds and d stays. `*^cat` thus matches `cat` as well as `the cat`, where `^`
      // takes the space.
      if (d == ds && word(*d)) {
        ok = true;
        take = false;
      } else {
        ok = !word(*d);
      }
    } else {
      ok = pat[i] == '?' || pat[i] == byte(*d);
    }
    if (ok) {
      ++i;
      ++taken;
      if (take) ++d;
      // No data is left, so moving the anchor on could only offer fewer bytes. The answer depends
      // solely on what remains of the pattern.
      if (d == de) return RestMatchesEnd<kLong>(pat, i, n);
      ok = i < n;  // a pattern used up before the data end is a mismatch
    }
    if (!ok) {
      // This also works after a second star has been passed. For `*ab*c` on `abxc`, `x` fails with
      // i at 4 and two bytes taken, so i returns to the `b` while the anchor moves to the `b` in
      // the data. The next failure returns i to the star, and from there the search for `c` runs
      // on alone.
      i -= taken;
      taken = 0;
      d = ++anchor;
      if (anchor == de) return false;
    }
  }
}

template <bool kLong, bool kIC>
bool MatchCompiled(const std::string& compiled, const char* dataStart, const char* dataEnd) {
  if (dataStart >= dataEnd) return false;
  const auto* c = reinterpret_cast<const unsigned char*>(compiled.data());
  const auto* ds = reinterpret_cast<const unsigned char*>(dataStart);
  const auto* de = reinterpret_cast<const unsigned char*>(dataEnd);
  for (size_t pos = 0; pos < compiled.size();) {
    const size_t len = c[pos];
    // A zero length ends the list, which is how the one-byte list of a mask that fits nothing
    // yields false. The second test keeps an entry from reading beyond the string.
    if (len == 0 || pos + 1 + len > compiled.size()) return false;
    if (MatchEntry<kLong, kIC>(c + pos + 1, len, ds, de)) return true;
    pos += 1 + len;
  }
  return false;
}

}  // namespace

bool CompareWildMask(const std::string& compiled, const char* dataStart, const char* dataEnd) {
  return MatchCompiled<false, false>(compiled, dataStart, dataEnd);
}
// For the case-insensitive forms the mask must have been compiled with `upperCase`: a lower-case
// letter left in it would never equal a folded byte.
bool CompareWildMaskIC(const std::string& compiled, const char* dataStart, const char* dataEnd) {
  return MatchCompiled<false, true>(compiled, dataStart, dataEnd);
}
// The long forms treat `^` as a word boundary; in the two short forms it is an ordinary byte.
bool CompareLWildMask(const std::string& compiled, const char* dataStart, const char* dataEnd) {
  return MatchCompiled<true, false>(compiled, dataStart, dataEnd);
}
bool CompareLWildMaskIC(const std::string& compiled, const char* dataStart, const char* dataEnd) {
  return MatchCompiled<true, true>(compiled, dataStart, dataEnd);
}

std::string OptimizeWildMask(const std::string& mask, int fieldLen) {
  std::string source = mask;
  // The added separator closes the last alternative, so the loop needs no extra step after it.
  if (!EndsWith(source, '|')) source += '|';
  std::vector<std::string> kept;
  Alternative alt;
  for (char c : source) {
    if (c != '|') {
      Put(alt, c);
      continue;
    }
    Alternative judged = std::move(alt);
    alt = Alternative();
    if (!Judge(judged, fieldLen)) continue;
    // An alternative that takes everything makes the others pointless, so the whole mask shrinks
    // to it.
    if (judged.text == "*") return "*";
    bool seen = false;
    for (const std::string& k : kept) seen = seen || k == judged.text;
    if (!seen) kept.push_back(std::move(judged.text));
  }
  std::string out;
  for (const std::string& k : kept) {
    if (!out.empty()) out += '|';
    out += k;
  }
  return out;
}

std::string WildCaseClass(char c) {
  // Each key search of a look-up asks for every byte of its prefix: the
  // classes are made once from the fixed folding table.
  static const std::array<std::string, 256> classes = [] {
    const auto& fold = FoldTable();
    std::array<std::string, 256> out;
    for (int c = 0; c < 256; ++c)
      for (int b = 0; b < 256; ++b)
        if (fold[b] == fold[c]) out[c] += static_cast<char>(b);
    return out;
  }();
  // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
  return classes[static_cast<unsigned char>(c)];
}

std::string CompileWildMask(const std::string& mask, int fieldLen, bool upperCase,
                            bool wholeWords) {
  std::string m = mask;
  if (upperCase) {
    // Through the same table as the data, so lower-case letters of the OEM
    // code page in the mask find their capitals too.
    for (char& c : m) c = static_cast<char>(FoldTable()[static_cast<unsigned char>(c)]);
  }
  // An empty first or last alternative stands for any value: `|ab` becomes `*|ab`, and a lone `|`
  // becomes `*|*`.
  if (StartsWith(m, '|')) m.insert(m.begin(), '*');
  if (EndsWith(m, '|')) m += '*';
  const bool longText = fieldLen >= kLongTextLen;
  const int words = WordCount(m, kAlternatives);
  std::string compiled;
  std::vector<std::string> entries;
  for (int n = 1; n <= words; ++n) {
    std::string w = ExtractWord(n, m, kAlternatives);
    // The boundaries must be added before the stars below, since each step looks at the ends of
    // the word. In a long text `cat` becomes `^cat^`, then `*^cat^`, then `*^cat^*`. A star typed
    // at an end leaves that end open: `cat*` becomes `*^cat*`.
    if (longText && wholeWords && !w.empty()) {
      if (!StartsWith(w, '*') && !StartsWith(w, '^')) w.insert(w.begin(), '^');
      if (!EndsWith(w, '*') && !EndsWith(w, '^')) w += '^';
    }
    if (longText && !StartsWith(w, '*')) w.insert(w.begin(), '*');
    // A mask shorter than the field matches as a beginning: for 10 bytes `ab` becomes `ab*`. One
    // that fills the field stays exact.
    if (static_cast<int64_t>(w.size()) < fieldLen && !EndsWith(w, '*')) w += '*';
    std::string entry = OptimizeWildMask(w, fieldLen);
    if (entry.empty()) continue;
    bool seen = false;
    for (const std::string& e : entries) seen = seen || e == entry;
    if (seen) continue;
    // The length has to fit the single byte in front of the entry. The check comes after
    // rewriting, so runs of stars that were merged do not count.
    if (entry.size() > 255) {
      throw EError(Format("Часть маски поиска длиннее 255 символов: \"%s\".", entry.c_str()));
    }
    compiled += static_cast<char>(entry.size());
    compiled += entry;
    entries.push_back(std::move(entry));
  }
  // If no alternative can fit the field, the result is one zero byte, which matches nothing. It
  // must differ from the empty string, because tWCTestMask::Prepare takes that as a mask matching
  // everything.
  if (words > 0 && compiled.empty()) compiled.assign(1, '\0');
  return compiled;
}

std::string GetWildMaskPrefix(std::string& compiled) {
  if (compiled.empty()) return std::string();
  const size_t len = static_cast<unsigned char>(compiled[0]);
  // Only a list with exactly one entry qualifies, since with several alternatives a value need not
  // begin with the head of the first.
  if (len == 0 || compiled.size() != len + 1) return std::string();
  size_t end = 1;
  while (end < compiled.size() && compiled[end] != '*' && compiled[end] != '?') ++end;
  std::string prefix = compiled.substr(1, end - 1);
  // The entry stays valid under its new length: length 3 with `ab*` yields the prefix `ab` and
  // leaves length 1 with `*`. A purely literal entry leaves a single zero byte, which Prepare
  // compares against.
  compiled.erase(1, prefix.size());
  compiled[0] = static_cast<char>(len - prefix.size());
  return prefix;
}

// ---- tWCTestMask

void tWCTestMask::Prepare(const std::string& mask, int len, int mode) {
  fieldLen_ = len;
  compiled_ = CompileWildMask(mask, len, mode == 1, wholeWords_);
  // Prepare may run again on the same object, so tests from an earlier mask are cleared before any
  // path returns.
  TestFixedData = TestPFFixedData = nullptr;
  TestCharData = TestPFCharData = nullptr;
  if (compiled_.empty()) {
    AllMatch = true;
    Prefix.clear();
    rest_.clear();
    return;
  }
  // GetWildMaskPrefix cuts the string it is given. It works on a copy because the full tests and
  // SameMask need compiled_ whole.
  rest_ = compiled_;
  Prefix = GetWildMaskPrefix(rest_);
  // In mode 1 the prefix holds folded letters while a value may hold either case, so the prefix
  // alone cannot settle the match. For the same reason the PF tests below then run the whole mask.
  AllMatch = rest_ == std::string("\x01*", 2) && mode != 1;
  if (len >= kLongTextLen) {
    matcher_ = mode == 1 ? &CompareLWildMaskIC : &CompareLWildMask;
  } else {
    matcher_ = mode == 1 ? &CompareWildMaskIC : &CompareWildMask;
  }
  // The delegates call back into this object, so they must not be used once it is gone.
  TestFixedData = tTestFixedData::Bind<&tWCTestMask::FixedAll>(this);
  TestCharData = tTestCharData::Bind<&tWCTestMask::CharAll>(this);
  if (mode == 1) {
    TestPFFixedData = TestFixedData;
    TestPFCharData = TestCharData;
    return;
  }
  // With a literal mask as long as the field, such as `abcd` for 4 bytes, the prefix range has
  // already compared every byte, and the fixed PF test stays empty.
  const bool prefixFillsField =
      static_cast<int64_t>(Prefix.size()) == len && rest_ == std::string(1, '\0');
  if (!prefixFillsField) TestPFFixedData = tTestFixedData::Bind<&tWCTestMask::FixedRest>(this);
  TestPFCharData = tTestCharData::Bind<&tWCTestMask::CharRest>(this);
}

// Relies on the caller having matched the prefix. With `ab*cd*` on a 6-byte field, only the last 4
// bytes are tested, against `*cd*`.
int tWCTestMask::FixedRest(const char* p) {
  return matcher_(rest_, p + Prefix.size(), p + fieldLen_) ? 1 : 0;
}

int tWCTestMask::CharRest(const char* p, int n) {
  return matcher_(rest_, p + Prefix.size(), p + n) ? 1 : 0;
}

// Compares compiled forms, so `ab*` and `ab**` count as the same mask. A null `other` or another
// kind of test gives false through the cast.
bool tWCTestMask::SameMask(const tMaskTest* other) const {
  const auto* wc = dynamic_cast<const tWCTestMask*>(other);
  return wc != nullptr && wc->compiled_ == compiled_;
}

// ---- Regular expressions

std::string RegexAnchoredPrefix(const std::string& expression, bool& whole) {
  // Example: `^a\.b*` yields `a.`. The escaped dot is literal, while the `b` may be absent because
  // of its `*`, so the scan stops there with `whole` false.
  whole = false;
  if (!StartsWith(expression, '^')) return std::string();
  // An alternative anywhere could bypass the anchor or the literal.
  bool escaped = false;
  // Inside brackets `|` is an ordinary byte, so it does not reject the expression there.
  bool inClass = false;
  for (char c : expression) {
    if (escaped) {
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (c == '[') {
      inClass = true;
    } else if (c == ']') {
      inClass = false;
    } else if (c == '|' && !inClass) {
      return std::string();
    }
  }
  auto isAlnum = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  const std::string special = ".[](){}*+?|^$\\";
  std::string prefix;
  size_t i = 1;
  while (i < expression.size()) {
    char c = expression[i];
    size_t next = i + 1;
    if (c == '\\') {
      // An escaped punctuation byte is itself; escaped letters and digits
      // are classes, assertions or references.
      if (next >= expression.size() || isAlnum(expression[next])) return prefix;
      c = expression[next];
      ++next;
    } else if (special.find(c) != std::string::npos) {
      return prefix;
    }
    if (next < expression.size()) {
      const char q = expression[next];
      if (q == '*' || q == '?' || q == '{') return prefix;  // the byte may be absent
      // The byte is certain but what follows it is not: `^ab+c` gives `ab`, since either another
      // `b` or the `c` may come next.
      if (q == '+') return prefix + c;                      // present at least once
    }
    prefix += c;
    i = next;
  }
  // Reached only if every byte after `^` was literal. A lone `^` also gets here, with an empty
  // prefix, and it does match every value.
  whole = true;
  return prefix;
}

// ---- tRETestMask

tRETestMask::tRETestMask() = default;
// Defined here, where TRegexProgram is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
tRETestMask::~tRETestMask() = default;

void tRETestMask::Prepare(const std::string& mask, int len, int mode) {
  fieldLen_ = len;
  // Takes off the slashes, so `/ab/` is compiled as `ab`.
  const std::string expression = mask.size() >= 2 ? mask.substr(1, mask.size() - 2) : mask;
  // The third argument stays at its default of false: these expressions come from users and need
  // the matcher's step and depth limits.
  program_ = std::make_unique<TRegexProgram>(expression, mode == 1);
  bool whole = false;
  Prefix = RegexAnchoredPrefix(expression, whole);
  AllMatch = whole && mode != 1;
  TestFixedData = tTestFixedData::Bind<&tRETestMask::Fixed>(this);
  TestCharData = tTestCharData::Bind<&tRETestMask::Char>(this);
  // The expression itself holds its anchored prefix, so the PF forms run
  // it whole: the prefix bytes cost a few comparisons and no second program.
  TestPFFixedData = TestFixedData;
  TestPFCharData = TestCharData;
}

int tRETestMask::Fixed(const char* p) {
  return program_->Find(p, static_cast<size_t>(fieldLen_)) ? 1 : 0;
}

int tRETestMask::Char(const char* p, int n) {
  // The test of n comes first because a negative length would turn into a huge one in the cast.
  return n >= 0 && program_->Find(p, static_cast<size_t>(n)) ? 1 : 0;
}

// ---- Creation

std::string DisableRegexSearch(const std::string& mask) {
  if (mask.empty() || mask[0] == '\x01') return mask;
  return "\x01" + mask;
}

bool IsRegExpMask(const std::string& mask) {
  return mask.size() > 1 && mask.front() == '/' && mask.back() == '/';
}

// The kind is chosen before byte 1 is taken off; the other way round, byte 1 followed by `/ab/`
// would be taken for a regular expression. `mask` is changed in place, and the changed text is
// what the caller passes to Prepare.
Owned<tMaskTest> CreateTestMask(std::string& mask) {
  Owned<tMaskTest> test;
  if (IsRegExpMask(mask)) {
    test.reset(new tRETestMask);
  } else {
    test.reset(new tWCTestMask);
  }
  if (StartsWith(mask, '\x01')) mask.erase(0, 1);
  return test;
}
