// The masks that the address-register and authority searches make of a
// typed text, so that each typed word may stand anywhere in a name.
#pragma once

#include <string>
#include <string_view>

// The address-register search: empty stays empty; otherwise every blank
// becomes "*" except one at the very end, which stays (the user is still
// typing the word), and "*" goes in front unless the text begins with one.
// "Моск" -> "*Моск", "Нов Ур" -> "*Нов*Ур", "Ново " -> "*Ново ".
std::string FIASWordMask(std::string_view Text);

// The authority search: every blank becomes "*" and "*" goes in front
// unless the text begins with one. An empty text stays empty, so that
// clearing the column still removes its search.
std::string FederalOrganMask(std::string_view Text);
