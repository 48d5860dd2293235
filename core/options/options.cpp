// Command-line splitting and the getopt-style parser.
#include "core/options/options.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr char kEnd = '\0';

// The character at `pos`; the end of the text reads as kEnd and an embedded
// #0 as a blank, so a stray NUL separates arguments instead of ending the line.
char CharAt(const std::string& s, size_t pos) {
  if (pos >= s.size()) return kEnd;
  return s[pos] == '\0' ? ' ' : s[pos];
}

// The no-break blank separates too. It is #160 in code page 1251; #255, its
// code in the OEM code page, is the letter "я" here and must stay in its word.
bool IsSeparator(char c) { return c == '\t' || c == ' ' || c == '\xA0'; }
bool IsQuote(char c) { return c == '"' || c == '\''; }

[[noreturn]] void RaiseOpt(const char* before, const std::string& name, const char* after) {
  throw EGetOptError(std::string(before) + name + after);
}

}  // namespace

std::vector<std::string> StringToArgV(const std::string& s) {
  std::vector<std::string> result;
  size_t pos = 0;
  for (;;) {
    while (IsSeparator(CharAt(s, pos))) ++pos;
    char c = CharAt(s, pos);
    if (c == kEnd) break;
    std::string token;
    if (IsQuote(c)) {
      const char quote = c;
      ++pos;
      for (;;) {
        c = CharAt(s, pos);
        if (c == kEnd) throw EStrToArgs(std::string("Отсутствует парный символ ") + quote);
        ++pos;
        if (c != quote) {
          token += c;
        } else if (CharAt(s, pos) == quote) {
          token += quote;
          ++pos;
        } else {
          break;
        }
      }
    } else {
      while (c != kEnd && !IsSeparator(c) && !IsQuote(c)) {
        token += c;
        c = CharAt(s, ++pos);
      }
    }
    // An empty quoted argument is still an argument: the rest of the line
    // must not be lost because of it.
    result.push_back(std::move(token));
  }
  return result;
}

bool tOption::IsOpt(std::initializer_list<std::string_view> names) const {
  return std::find(names.begin(), names.end(), Name) != names.end();
}

tGetOpt::tGetOpt(const std::vector<std::string>& args, const std::string& shortOptsIn,
                 const std::vector<std::string>& longOptsIn) {
  std::string_view shortOpts = shortOptsIn;
  const bool stopAtNonOption = !shortOpts.empty() && shortOpts.front() == '+';
  if (stopAtNonOption) shortOpts.remove_prefix(1);
  std::vector<std::string_view> longOpts;
  for (const std::string& name : longOptsIn) {
    if (!name.empty()) longOpts.push_back(name);
  }

  size_t i = 0;
  // Takes the argument after the current one as an option's value.
  auto takeNext = [&](std::string& value) {
    if (i + 1 < args.size()) value = args[++i];
  };

  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      arguments_.insert(arguments_.end(), args.begin() + i + 1, args.end());
      return;
    }
    if (arg.starts_with("--")) {
      const std::string text = arg.substr(2);
      const size_t eq = text.find('=');
      const std::string name = eq == std::string::npos ? text : text.substr(0, eq);
      std::string value = eq == std::string::npos ? std::string() : text.substr(eq + 1);
      bool takesArg = false;
      auto found = std::find_if(longOpts.begin(), longOpts.end(), [&](std::string_view entry) {
        if (entry == name) return true;
        if (entry.size() == name.size() + 1 && entry.starts_with(name) && entry.back() == '=') {
          takesArg = true;
          return true;
        }
        return false;
      });
      if (found == longOpts.end()) RaiseOpt("Опция \"", name, "\" не распознана.");
      if (!takesArg && !value.empty()) {
        RaiseOpt("Опция \"", name, "\" не должна иметь аргумента.");
      }
      if (takesArg && value.empty()) takeNext(value);
      if (takesArg && value.empty()) {
        RaiseOpt("Для опции \"", name, "\" требуется указать аргумент.");
      }
      options_.push_back({"--" + name, std::move(value)});
    } else if (arg.starts_with("-")) {
      for (size_t k = 1; k < arg.size(); ++k) {
        const char c = arg[k];
        const size_t at = c == ':' ? std::string_view::npos : shortOpts.find(c);
        const std::string letter(1, c);
        if (at == std::string_view::npos) RaiseOpt("Опция \"", letter, "\" не распознана.");
        if (at + 1 >= shortOpts.size() || shortOpts[at + 1] != ':') {
          options_.push_back({"-" + letter, std::string()});
          continue;
        }
        std::string value = arg.substr(k + 1);
        if (value.empty()) {
          if (i + 1 >= args.size()) {
            RaiseOpt("Для опции \"", letter, "\" требуется указать аргумент.");
          }
          value = args[++i];
        }
        options_.push_back({"-" + letter, std::move(value)});
        break;
      }
    } else if (stopAtNonOption) {
      arguments_.insert(arguments_.end(), args.begin() + i, args.end());
      return;
    } else {
      arguments_.push_back(arg);
    }
  }
}
