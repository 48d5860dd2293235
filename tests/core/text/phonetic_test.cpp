#include "core/text/phonetic.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/codepage.h"

namespace {

TEST(Soundex, Codes) {
  // Names are written here in 1251 and given to Soundex in 866, as it reads them.
  const std::pair<std::string, std::string> cases[] = {
      {"", "0000"},
      {"Robert", "R163"},
      {"Rupert", "R163"},
      {"robert", "R163"},
      {"A", "A000"},
      // The first letter's digit is not remembered; vowels do not separate repeats.
      {"Pfister", "P123"},
      {"Tymczak", "T520"},
      {"Иванов", "И151"},
      {"петров", "П361"},
      {"ЖУЧКОВ", "Ж121"},
      {"ёлкин", "Ё425"},
      {"1abc", "1120"},
  };
  for (const auto& [name, code] : cases) {
    EXPECT_EQ(Soundex(os::AnsiToOem(name)), os::AnsiToOem(code)) << name;
  }
}

}  // namespace
