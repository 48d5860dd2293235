#include "dbui/forms/regedit/reg_edit_text.h"

#include "core/registry/reg_def.h"
#include "core/sys/message_box.h"
#include "platform/os/codepage.h"
#include "platform/rtl/number_text.h"

namespace {

struct TKeyType {
  std::string_view Id;
  const char* Caption;
};
constexpr TKeyType kKeyTypes[kRegKeyTypeCount] = {
    {kRegTypeInteger, "Integer"},    {kRegTypeFloat, "Float"}, {kRegTypeBoolean, "Boolean"},
    {kRegTypeAscii, "ASCII"},        {kRegTypeText, "Text"},   {kRegTypeBinary, "Binary"},
    {kRegTypeComponent, "Component"}};

}  // namespace

std::string_view RegKeyTypeId(int Index) {
  return Index >= 0 && Index < kRegKeyTypeCount ? kKeyTypes[Index].Id : std::string_view();
}

int RegKeyTypeIndex(std::string_view TypeId) {
  for (int i = 0; i < kRegKeyTypeCount; ++i)
    if (kKeyTypes[i].Id == TypeId) return i;
  return -1;
}

std::string RegTypeCaption(std::string_view TypeId) {
  const int index = RegKeyTypeIndex(TypeId);
  return index >= 0 ? kKeyTypes[index].Caption : std::string(TypeId);
}

std::string KeyValueText(const tRegItemDef& Def) {
  if (Def.Stream == nullptr) return "";
  Def.Stream->SetPosition(0);
  if (Def.TypeId == kRegTypeInteger) return std::to_string(ReadInteger(Def.Stream));
  if (Def.TypeId == kRegTypeFloat) return FloatToStr(ReadFloat(Def.Stream));
  if (Def.TypeId == kRegTypeBoolean) return ReadBoolean(Def.Stream) ? "True" : "False";
  if (Def.TypeId == kRegTypeAscii) return os::OemToAnsi(ReadAscii(Def.Stream));
  if (Def.TypeId == kRegTypeText) return os::OemToAnsi(ReadText(Def.Stream));
  return "";
}

std::vector<std::string> SplitRegEditPath(const std::string& Path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : Path) {
    if (c != '\\') {
      part += c;
      continue;
    }
    if (!part.empty()) parts.push_back(part);
    part.clear();
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string RegEditParentPath(const std::string& Path) {
  if (Path.size() <= 1) return "";
  const size_t cut = Path.find_last_of('\\', Path.size() - 2);
  return cut == std::string::npos ? "" : Path.substr(0, cut + 1);
}

void ShowRegEditError(const std::string& Text) {
  MessageBox(os::AnsiToOem(Text), kMbKindError | kMbOk);
}

void ShowRegEditInfo(const std::string& Text) {
  MessageBox(os::AnsiToOem(Text), kMbKindInformation | kMbOk);
}

bool ConfirmRegEdit(const std::string& Text) {
  return MessageBox(os::AnsiToOem(Text), kMbKindConfirmation | kMbYesNo) == kMbResultYes;
}
