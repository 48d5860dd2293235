#include "guestdomain/cards/translit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Translit, NamesAsInThePassportZone) {
  struct Case {
    const char* russian;
    const char* latin;
  };
  for (const Case& c :
       {Case{"ЩУКИН ЁЖ", "SHCHUKIN EZH"}, Case{"ИЛЬЯ", "ILIA"}, Case{"ОБЪЕМ", "OBIEEM"},
        Case{"щукин", "SHCHUKIN"},  // upper-cased first
        Case{"Хачатурян-Цой", "KHACHATURIAN-TSOI"}, Case{"ЮЛИЯ ЭДУАРДОВНА", "IULIIA EDUARDOVNA"},
        Case{"D'Ыж 2", "D'YZH 2"},  // other characters stay
        Case{"", ""}})
    EXPECT_EQ(TransliterateRusLatUpper(c.russian), c.latin) << c.russian;
}

TEST(Translit, LatinNamesOfTheZoneReadBackIntoRussianLetters) {
  struct Case {
    const char* latin;
    const char* russian;  // nullptr: no Russian form
  };
  for (const Case& c : {
           Case{"SHCHUKIN EZH", "ЩУКИН ЕЖ"},              // the longest form first
           Case{"KHACHATURIAN-TSOI", "ХАЧАТУРЯН-ЦОИ"},    // I is И, never Й
           Case{"IULIIA EDUARDOVNA", "ЮЛИЯ ЕДУАРДОВНА"},  // E is Е, never Э
           Case{"mustermann erika", "МУСТЕРМАНН ЕРИКА"},  // upper-cased first
           Case{"OBIEEM", "ОБИЕЕМ"},                      // no Ъ made
           Case{"D'YZH 2", "Д'ЫЖ 2"},                     // other characters stay
           Case{"", ""},
           // Letters without a form in the table.
           Case{"JEAN PIERRE", nullptr},
           Case{"WEI", nullptr},
           Case{"CLARK", nullptr},
           Case{"HANS", nullptr},
       }) {
    std::string russian = "left over";
    EXPECT_EQ(TryTransliterateLatRusUpper(c.latin, russian), c.russian != nullptr) << c.latin;
    EXPECT_EQ(russian, c.russian != nullptr ? c.russian : "") << c.latin;
  }
}

TEST(Translit, RussianKeysTypeTheLatinKeyAtTheirPlace) {
  struct Case {
    char typed;
    char entered;
  };
  for (const Case& c : {Case{'Й', 'Q'}, Case{'З', 'P'}, Case{'Ф', 'A'}, Case{'ф', 'A'},
                        Case{'Д', 'L'}, Case{'Я', 'Z'}, Case{'Ь', 'M'},
                        // keys without a Latin letter
                        Case{'Х', 0}, Case{'Ъ', 0}, Case{'Ж', 0}, Case{'Э', 0}, Case{'Б', 0},
                        Case{'Ю', 0}, Case{'Ё', 0}, Case{'ё', 0},
                        // anything else as typed, not upper-cased
                        Case{'a', 'a'}, Case{'1', '1'}, Case{'\'', '\''}})
    EXPECT_EQ(ChangeLayoutRusLatUpper(c.typed), c.entered) << c.typed;
}

}  // namespace
