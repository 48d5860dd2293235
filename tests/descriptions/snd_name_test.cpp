/*
 * Checks the phonetic key that lets spellings and gender forms of a Russian surname meet, such as
 * Иванов and Иванова under ИВАН, for both ANSI and OEM text.
 */
#include "descriptions/snd_name.h"

#include <gtest/gtest.h>

#include "platform/os/codepage.h"

namespace {

TEST(PhoneticKey, Names) {
  const struct {
    const char* name;
    const char* key;
  } cases[] = {
      {"Иванов", "ИВАН"},
      {"Иванова", "ИВАН"},
      {"Петров", "ПЕТР"},
      {"Петрова", "ПЕТР"},
      {"Кузнецов", "КАСНЕЦ"},
      {"Кузнецова", "КАСНЕЦ"},
      {"Щукин", "ШАКИН"},
      {"Ёлкина", "ЕЛКИН"},
      {"Орлов", "АРЛ"},
      {"Анна-Мария", "АНМАР"},
      {"Мария Анна", "АНМАР"},
      {"Мария--Анна  ", "АНМАР"},
      {" Иванов", "ИВАН"},
      {"Иванов   ", "ИВАН"},
      {"Ivanov", ""},
      {"Иванов2", ""},
      {"Иванов Ivan", ""},
      {"", ""},
      {"   ", ""},
      {"Ъ", ""},
      // Doubled first consonant, doubled letters inside, vowel runs.
      {"Ссоров", "СОР"},
      {"Аввакумов", "АВАКАМ"},
      {"Юаев", "А"},
  };
  // Words are keyed separately and joined, so Анна-Мария gives АН + МАР; a single Latin letter or
  // digit empties the whole key.
  for (const auto& c : cases) EXPECT_EQ(StrToOSK_ANSI(c.name), c.key) << c.name;
}

TEST(PhoneticKey, OemNamesGiveOemKeys) {
  // Input and key share the OEM code page, so the expected key is converted too.
  EXPECT_EQ(StrToOSK_OEM(os::AnsiToOem("Кузнецова")), os::AnsiToOem("КАСНЕЦ"));
}

}  // namespace
