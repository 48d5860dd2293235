/*
 * Compiles a PCRE2 pattern once and then searches, extracts groups or replaces with it. The
 * compiled code, the match data and the context with its limits are shared by all calls, and each
 * call overwrites the match data, so one object must not run two matches at the same time. No
 * match is an ordinary result; other failures are raised as EError.
 */
#include "lib/masks/regex_program.h"

#include "core/exceptions/exceptions.h"
#include "platform/rtl/format.h"

TRegexProgram::TRegexProgram(const std::string& expression, bool caseless, bool compiled) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(),
                        caseless ? PCRE2_CASELESS : 0, &error, &offset, nullptr);
  if (code_ == nullptr) {
    // PCRE2 counts the offset from 0, the message from 1.
    throw EError(Format("Ошибка в регулярном выражении \"%s\" в позиции %d: %s.",
                        expression.c_str(), static_cast<int>(offset) + 1,
                        ErrorText(error).c_str()));
  }
  data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
  context_ = pcre2_match_context_create(nullptr);
  if (data_ == nullptr || context_ == nullptr) {
    // A constructor that throws gets no destructor call, so what was allocated is freed here.
    Release();
    throw EError("Не хватает памяти для регулярного выражения.");
  }
  // Bounds backtracking, so that a pattern that explodes on some input stops with an error that
  // RaiseMatchError explains.
  pcre2_set_match_limit(context_, kMatchLimit);
  pcre2_set_depth_limit(context_, kDepthLimit);
  pcre2_set_heap_limit(context_, kHeapLimitKiB);
  // Without machine code (no JIT on this platform) the interpreter matches.
  if (compiled) pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
}

bool TRegexProgram::Find(const char* p, size_t len) {
  const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(p), len, 0, 0, data_, context_);
  if (rc >= 0) return true;
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  // Throws on every path, so no return is needed after it.
  RaiseMatchError(rc);
}

bool TRegexProgram::Match(const std::string& subject, std::vector<std::string>* groups) {
  const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                             0, data_, context_);
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) RaiseMatchError(rc);
  uint32_t count = 0;
  pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &count);
  const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data_);
  // Entry 0 is the whole match. For "(a)|(b)", subject "a" gives "a", "a", "" and subject "b"
  // gives "b", "", "b": a group that took no part stays empty. Without a match groups is not
  // touched.
  groups->assign(count + 1, std::string());
  // Groups past the last one that matched are not counted in rc.
  for (uint32_t i = 0; i < count + 1 && i < static_cast<uint32_t>(rc); ++i) {
    if (offsets[2 * i] == PCRE2_UNSET) continue;
    (*groups)[i] = subject.substr(offsets[2 * i], offsets[2 * i + 1] - offsets[2 * i]);
  }
  return true;
}

// The first buffer size is a guess. If it is too small, the overflow flag makes PCRE2 report the
// full length, terminating zero included, and the next turn fits. On success the length excludes
// that zero.
std::string TRegexProgram::Replace(const std::string& subject, const std::string& replacement) {
  std::string out(subject.size() + replacement.size() + 16, '\0');
  for (;;) {
    PCRE2_SIZE length = out.size();
    const int rc =
        pcre2_substitute(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                         PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, data_,
                         context_, reinterpret_cast<PCRE2_SPTR>(replacement.data()),
                         replacement.size(), reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
    if (rc >= 0) {
      out.resize(length);
      return out;
    }
    if (rc == PCRE2_ERROR_NOMEMORY) {
      out.resize(length);  // the length needed
      continue;
    }
    RaiseMatchError(rc);
  }
}

void TRegexProgram::RaiseMatchError(int rc) {
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT) {
    throw EError(
        "Регулярное выражение слишком сложно: поиск остановлен на пределе перебора. "
        "Упростите выражение.");
  }
  throw EError(Format("Ошибка поиска по регулярному выражению: %s.", ErrorText(rc).c_str()));
}

std::string TRegexProgram::ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  // A negative result means no text is available; the bare number is shown instead.
  return n > 0 ? std::string(reinterpret_cast<const char*>(buffer), n) : std::to_string(code);
}

// The PCRE2 free functions accept null, so this also works on a half-built object, and clearing
// the pointers makes a second call harmless.
void TRegexProgram::Release() {
  pcre2_match_context_free(context_);
  pcre2_match_data_free(data_);
  pcre2_code_free(code_);
  context_ = nullptr;
  data_ = nullptr;
  code_ = nullptr;
}
