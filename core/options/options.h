// Command-line splitting and a getopt-style option parser.
//
// StringToArgV cuts one line of text into arguments the way a shell-less
// command line is read (blanks separate, double quotes or apostrophes group,
// a doubled quote inside a quoted argument stands for one quote). tGetOpt
// reads such an argument list in the manner of POSIX getopt with long
// options: short options "-a", "-ab", "-fvalue", "-f value"; long options
// "--name", "--name=value", "--name value"; "--" ends the options.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/object.h"

// An error in an option list (unknown option, missing or unexpected argument).
class EGetOptError : public Exception {
  KALO_EXCEPTION(EGetOptError, Exception)
 public:
  using Exception::Exception;
};

// An error in a command-line text (an unpaired quote).
class EStrToArgs : public Exception {
  KALO_EXCEPTION(EStrToArgs, Exception)
 public:
  using Exception::Exception;
};

// Splits `s` into arguments. Separators are TAB, blank and the no-break
// blank #160 (#255 is the letter "я" in code page 1251); an embedded
// #0 reads as a blank. A quoted argument may be empty ("" gives an empty
// argument) and reading goes on after it. Raises EStrToArgs with
// "Отсутствует парный символ <quote>" when a quote is not closed.
std::vector<std::string> StringToArgV(const std::string& s);

// One option as written: `Name` is "-x" for a short option and "--name" for a
// long one; `Value` is its argument or empty.
struct tOption {
  std::string Name;
  std::string Value;

  // True when Name equals one of `names` (case-sensitive), e.g.
  // IsOpt({"-t", "--title"}).
  bool IsOpt(std::initializer_list<std::string_view> names) const;
};
using tOptions = std::vector<tOption>;

class tGetOpt : public TObject {
  KALO_CLASS(tGetOpt, TObject)
 public:
  // Parses `args` at once.
  // shortOpts: option letters, a letter followed by ':' takes an argument; a
  //   leading '+' stops parsing at the first non-option argument.
  // longOpts: names without "--"; a name ending in '=' takes an argument;
  //   empty entries are ignored.
  // Raises EGetOptError at the first error: "Опция "x" не распознана.",
  // "Опция "x" не должна иметь аргумента.", "Для опции "x" требуется указать
  // аргумент.".
  tGetOpt(const std::vector<std::string>& args, const std::string& shortOpts,
          const std::vector<std::string>& longOpts);

  const tOptions& Options() const { return options_; }
  const std::vector<std::string>& Arguments() const { return arguments_; }

 private:
  tOptions options_;
  std::vector<std::string> arguments_;
};
