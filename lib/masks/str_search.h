// Search masks typed by users: wildcard masks (`*`, `?`, alternatives
// separated by `|`, word boundaries `^` in long texts) and, between slashes,
// regular expressions. `CreateTestMask` turns a mask into a test object that a
// search applies to field data; the object also reports the literal prefix
// that every match begins with, so the search can first narrow itself to an
// index range.
//
// Compiled wildcard mask: a byte string of entries, each a length byte n
// (1..255) followed by n pattern bytes, one entry per alternative, no two
// equal. A length byte 0 (or the string's end) ends the list. Pattern bytes:
// `*` any run (also none), `?` one byte, `^` a word boundary (long-text
// matchers only), any other byte itself.
//
// All text is single-byte. The case-insensitive forms fold both the mask and
// the data through the OEM upper-case table (UpCase).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/rtl/delegate.h"
#include "platform/rtl/object.h"

// The field length that stands for an unbounded text.
inline constexpr int kUnboundedText = 2147483647;
// Fields of at least this length are long texts: alternatives float and may
// ask for whole words.
inline constexpr int kLongTextLen = 256;

// Tests one value; 1 for a match, 0 otherwise.
using tTestFixedData = Delegate<int(const char*)>;      // a field of the mask's length
using tTestCharData = Delegate<int(const char*, int)>;  // `len` bytes

class tMaskTest : public TObject {
  KALO_CLASS(tMaskTest, TObject)
 public:
  // Sets the condition: `len` is the field length (kUnboundedText for an
  // unbounded text); mode 1 is case-insensitive, anything else
  // case-sensitive. Errors in the mask raise EError.
  virtual void Prepare(const std::string& mask, int len, int mode) = 0;
  virtual bool SameMask(const tMaskTest* other) const = 0;
  // Wildcard masks in long texts: alternatives match whole words only.
  virtual void EnableWholeWords() = 0;

  // The search needs no per-value test beyond the prefix range.
  bool AllMatch = false;
  // Literal bytes that every matching value begins with; empty when none.
  std::string Prefix;
  // The tests. The PF forms may assume the value lies in the prefix range
  // and test only what follows the prefix. A test may be empty (nothing to
  // test).
  tTestFixedData TestFixedData;
  tTestFixedData TestPFFixedData;
  tTestCharData TestCharData;
  tTestCharData TestPFCharData;
};

// The signature shared by the four matchers of compiled masks.
using TWildMatcher = bool (*)(const std::string& compiled, const char* dataStart,
                              const char* dataEnd);

class tWCTestMask : public tMaskTest {
  KALO_CLASS(tWCTestMask, tMaskTest)
 public:
  void Prepare(const std::string& mask, int len, int mode) override;
  bool SameMask(const tMaskTest* other) const override;
  void EnableWholeWords() override { wholeWords_ = true; }

  const std::string& Compiled() const { return compiled_; }
  const std::string& Rest() const { return rest_; }

 private:
  int FixedAll(const char* p) { return matcher_(compiled_, p, p + fieldLen_) ? 1 : 0; }
  int CharAll(const char* p, int n) { return matcher_(compiled_, p, p + n) ? 1 : 0; }
  int FixedRest(const char* p);
  int CharRest(const char* p, int n);

  bool wholeWords_ = false;
  int fieldLen_ = 0;
  std::string compiled_;
  std::string rest_;
  TWildMatcher matcher_ = nullptr;
};

class TRegexProgram;  // regex_program.h

class tRETestMask : public tMaskTest {
  KALO_CLASS(tRETestMask, tMaskTest)
 public:
  tRETestMask();
  ~tRETestMask() override;
  tRETestMask(const tRETestMask&) = delete;
  tRETestMask& operator=(const tRETestMask&) = delete;

  // `mask` is the expression between its slashes. A bad expression raises
  // EError with the position and the reason.
  void Prepare(const std::string& mask, int len, int mode) override;
  bool SameMask(const tMaskTest*) const override { return false; }
  void EnableWholeWords() override {}

 private:
  int Fixed(const char* p);
  int Char(const char* p, int n);

  int fieldLen_ = 0;
  std::unique_ptr<TRegexProgram> program_;
};

// The mask with byte 1 in front, so that it is never taken as a regular
// expression; an empty mask or one that starts with byte 1 is returned as is.
std::string DisableRegexSearch(const std::string& mask);
// Longer than one byte, first and last byte `/`.
bool IsRegExpMask(const std::string& mask);
// A regular-expression test for a regular-expression mask, else a wildcard
// test; a leading byte 1 is then taken off `mask`. The caller owns the
// result and next calls Prepare(mask, len, mode).
Owned<tMaskTest> CreateTestMask(std::string& mask);

std::string CompileWildMask(const std::string& mask, int fieldLen, bool upperCase, bool wholeWords);
// The bytes that a case-insensitive wildcard mask takes for `c` (c among
// them): every byte that folds as c does.
std::string WildCaseClass(char c);
std::string OptimizeWildMask(const std::string& mask, int fieldLen);
// Takes the literal head of a single-entry compiled mask out of it and
// returns it; otherwise returns "" and leaves the mask alone.
std::string GetWildMaskPrefix(std::string& compiled);

bool CompareWildMask(const std::string& compiled, const char* dataStart, const char* dataEnd);
bool CompareWildMaskIC(const std::string& compiled, const char* dataStart, const char* dataEnd);
bool CompareLWildMask(const std::string& compiled, const char* dataStart, const char* dataEnd);
bool CompareLWildMaskIC(const std::string& compiled, const char* dataStart, const char* dataEnd);

// The literal text with which every match of a regular expression must
// begin: the bytes after a leading `^`, up to the first byte that is not
// plainly literal. `whole` tells whether the expression is nothing else.
std::string RegexAnchoredPrefix(const std::string& expression, bool& whole);
