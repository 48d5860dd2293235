// One compiled regular expression (PCRE2, single-byte texts) with the limits
// that stop a runaway search: the expressions come from users and stored
// files, and one that backtracks without end must stop with a message
// instead of holding the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

class TRegexProgram {
 public:
  // Steps of the matcher per value, nested backtracking depth, and memory
  // for backtracking in KiB.
  static constexpr uint32_t kMatchLimit = 1000000;
  static constexpr uint32_t kDepthLimit = 10000;
  static constexpr uint32_t kHeapLimitKiB = 16384;

  // A bad expression raises EError with the position and the reason. With
  // `compiled` the expression is also translated to machine code when the
  // platform allows (several times faster matching): for the program's own
  // fixed expressions, whose search cannot run away, since the translated
  // matcher answers a runaway search by its stack limit instead.
  TRegexProgram(const std::string& expression, bool caseless, bool compiled = false);
  ~TRegexProgram() { Release(); }
  TRegexProgram(const TRegexProgram&) = delete;
  TRegexProgram& operator=(const TRegexProgram&) = delete;

  // Whether the expression matches somewhere in the `len` bytes at `p`.
  bool Find(const char* p, size_t len);
  // Whether the expression matches somewhere in `subject`; on a match
  // `groups` holds the whole match first and then the text of each group
  // of the expression (empty for a group that took no part).
  bool Match(const std::string& subject, std::vector<std::string>* groups);
  // `subject` with every match replaced by `replacement`, in which "$1" (or
  // "${1}") stands for the text of group 1 and "$$" for "$". A replacement
  // naming a group the expression lacks raises EError.
  std::string Replace(const std::string& subject, const std::string& replacement);

 private:
  // A matcher limit reached or another matcher failure, as EError.
  [[noreturn]] static void RaiseMatchError(int rc);
  static std::string ErrorText(int code);
  void Release();

  pcre2_code* code_ = nullptr;
  pcre2_match_data* data_ = nullptr;
  pcre2_match_context* context_ = nullptr;
};
