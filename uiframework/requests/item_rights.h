// The access level of a request node as the request editor changes it: only
// users below level 2 may, a new level is stored on the node and every node
// of its branch above that level is lowered to it.
#pragma once

#include <cstdint>
#include <string>

class TObject;

// A whole number from 0 to 255.
bool ParseAccessLevel(const std::string& Text, uint8_t& Level);
// Node gets Level; its descendants above Level are lowered to it.
void SetBranchLevel(TObject* Node, uint8_t Level);
// The input box "Уровень доступа" (prompt "Необходимый уровень доступа")
// starting at the node's level, asked again after the error "Необходимо
// ввести число не меньше 0 и не больше 255."; true when a level was stored.
// Users at level 2 or above, and a cancel, get false.
bool EditItemRights(TObject* Node);
