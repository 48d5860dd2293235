// The texts of the report designer's editors and inspector by key
// ("prInvProp", "oiProp", "prop<Name>" descriptions…), kept in the
// library's resource "designer_texts.txt" as UTF-8 lines "key=text".
#pragma once

#include <string>

// The text of the key in 1251; the key itself when there is none.
std::string frxGet(const std::string& Key);
