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
