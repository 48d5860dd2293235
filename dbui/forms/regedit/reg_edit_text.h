// What the configuration tree editor shows of registry elements and how it
// talks to the user: the type names and value texts of the key list, the
// path parts the path field is split into, and the message boxes (texts in
// 1251; the message box wants OEM and gets it here).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/persistent.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

struct tRegItemDef;

// The key types in the order of the key dialog's type list (0 .. 6).
enum TRegKeyType : int { kInteger, kFloat, kBoolean, kAscii, kText, kBinary, kComponent };
inline constexpr int kRegKeyTypeCount = 7;
// The registry's type id of a key type index; empty outside 0 .. 6.
std::string_view RegKeyTypeId(int Index);
// The index of a key type id; -1 for a node or an unknown id.
int RegKeyTypeIndex(std::string_view TypeId);
// "Integer", "Float", … for a type id; the id itself when unknown.
std::string RegTypeCaption(std::string_view TypeId);
// The list's value text of a key read with its data: the number, "False" or
// "True", the text (in 1251); nothing for Binary, Component and unknown
// types.
std::string KeyValueText(const tRegItemDef& Def);
// The parts of a typed path between the "\" separators (empty parts
// dropped).
std::vector<std::string> SplitRegEditPath(const std::string& Path);
// The parent's path of a tree path ("\A\B\" gives "\A\"); empty for the
// root.
std::string RegEditParentPath(const std::string& Path);

// The component Name of a loaded layout; raises when the layout lacks it
// (Layout names the window in the message).
template <class T>
T* NeedComponent(TComponent* Root, const char* Name, const char* Layout) {
  T* found = As<T>(Root->FindComponent(Name));
  if (found == nullptr)
    throw Exception(Format("Компонент \"%s\" не найден в форме %s.", Name, Layout));
  return found;
}

void ShowRegEditError(const std::string& Text);
void ShowRegEditInfo(const std::string& Text);
// Yes and No; true for Yes.
bool ConfirmRegEdit(const std::string& Text);
