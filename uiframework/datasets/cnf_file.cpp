#include "uiframework/datasets/cnf_file.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/dates/date_format.h"
#include "core/registry/bfreg_node.h"
#include "core/registry/reg_file_write.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/text/strings.h"
#include "dblayer/records/type_to_str.h"
#include "dblayer/startup/net_cnf.h"
#include "descriptions/components/table_factory.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/float_cast.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/variant.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

constexpr char kOptionsNode[] = "\\Options\\";
constexpr char kDateFormat[] = "dd/mm/yyyy";
constexpr char kTimeFormat[] = "hh:mm:ss";

bool IsText(DataType t) { return t == indASCII || t == indChar || t == indStr; }
// Relies on the order of DataType: everything from indShortInt to indLongInt must be an integer
// type. indLargeInt lies outside that range and is tested by itself.
bool IsInteger(DataType t) { return (t >= indShortInt && t <= indLongInt) || t == indLargeInt; }
bool IsFloat(DataType t) { return t == indSingle || t == indDouble; }

// Cuts the three-letter prefix, so indLongInt is stored as LongInt. These names are part of the
// file format: renaming an enum value makes older entries unreadable.
std::string TypeName(DataType t) { return TypeInfoOf<DataType>()->EnumNames.at(t).substr(3); }

// The reverse of TypeName; the position in the name list is taken as the enum value. An unknown
// name gives indNone, which has no value type, so ReadField leaves the field alone.
DataType TypeFromName(const std::string& name) {
  const auto& names = TypeInfoOf<DataType>()->EnumNames;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].substr(3) == name) return static_cast<DataType>(i);
  }
  return indNone;
}

std::string NotStoredFields(tConfigRecord* record) {
  Variant names = record->get_Attr(kNotStoredFieldsAttr);
  return names.IsNull() ? std::string() : VarToStr(names);
}

bool IsSaved(tConfigRecord* record, int16_t n, const std::string& notStored) {
  // The semicolons on both sides keep a name from matching inside a longer one. The list itself
  // therefore has to start and end with one: ";A;B;" excludes A and B, but "A;B" excludes neither.
  return (record->FieldSpecific(n) & kSpecEdit) != 0 &&
         notStored.find(";" + record->FieldName(n) + ";") == std::string::npos;
}

// The field's stored bytes up to the first zero.
std::string StoredText(tConfigRecord* record, int16_t n) {
  // The length limit matters for a field filled to its last byte, which has no zero to stop at.
  const char* p = record->GetFieldAddr(n);
  return std::string(p, strnlen(p, record->FieldLen(n)));
}

// The registry type used for each Value must agree with ValueTypeOf, or ReadField will refuse the
// entry. A data type without a case gets a Type but no Value, and is skipped when read.
void WriteField(tConfigRecord* record, int16_t n, tRegNode* node) {
  const DataType t = BaseType(record->FieldType(n));
  WriteAscii(node, "Type", TypeName(t));
  switch (t) {
    case indASCII:
    case indChar:
    case indStr:
      WriteAscii(node, "Value", TrimRightSp(record->GetAsStringByNumber(n)));
      break;
    case indBoolean:
      WriteBoolean(node, "Value", record->GetAsBooleanByNumber(n));
      break;
    case indDate:
      WriteAscii(node, "Value", DateToDateString(kDateFormat, record->GetAsDateByNumber(n), false));
      break;
    case indMemo:
      WriteText(node, "Value", TrimRightSp(StoredText(record, n)));
      break;
    case indTime:
      WriteAscii(node, "Value", TimeToTimeString(kTimeFormat, record->GetAsTimeByNumber(n)));
      break;
    case indLargeInt: {
      // Eight bytes: a 32-bit value would cut every identifier above 2^31.
      char bytes[8];
      EncodeFixed64(bytes, static_cast<uint64_t>(record->GetAsIntegerByNumber(n)));
      node->PutData("Value", kRegTypeInteger, bytes, 8);
      break;
    }
    case indShortInt:
    case indByte:
    case indInteger:
    case indWord:
    case indLongInt:
      // All the types of this group fit into 32 bits; only indLargeInt needs the wider form above.
      WriteInteger(node, "Value", static_cast<int32_t>(record->GetAsIntegerByNumber(n)));
      break;
    case indSingle:
    case indDouble:
      WriteFloat(node, "Value", record->GetAsDoubleByNumber(n));
      break;
    case indCode:
    case indRecordId:
      WriteAscii(node, "Value", TrimSp(record->FieldToStr(n)));
      break;
    case indBinary:
      // Binary fields are stored at full length, zeros included.
      node->PutData("Value", kRegTypeBinary, record->GetFieldAddr(n), record->FieldLen(n));
      break;
    default:
      break;
  }
}

// A text into an ASCII, Char or Str field (a Char takes its first character).
void SetText(tConfigRecord* record, int16_t n, const std::string& text) {
  if (BaseType(record->FieldType(n)) == indChar) {
    // An empty text becomes a blank, and "Abc" becomes "A".
    record->SetAsStringByNumber(n, text.empty() ? std::string(" ") : text.substr(0, 1));
  } else {
    record->SetAsStringByNumber(n, text);
  }
}

void ReadTextInto(tConfigRecord* record, int16_t n, DataType t, const std::string& text) {
  if (IsText(t)) {
    SetText(record, n, text);
    return;
  }
  // Zero-filled to the field's length. A memo of 10 bytes takes at most 9 from the text, and a
  // shorter text is followed by zeros, so nothing of the old value remains.
  std::vector<char> buffer(record->FieldLen(n), '\0');
  if (t == indMemo) {
    // The last byte stays the text's terminating zero.
    std::memcpy(buffer.data(), text.data(), std::min(text.size(), buffer.size() - 1));
  } else {
    FieldInfoType info;
    record->FieldInfo(n, info);
    // The other types are parsed from the text into their binary form, with the field's own
    // description as a guide.
    ConvStringToType(text, t, info, buffer.data(), buffer.size());
  }
  record->SetField(n, buffer.data());
}

// 42 becomes the text "42", the integer 42 or the number 42.0 by the field's present type. A field
// of another type, such as a date or a boolean, keeps its value.
void ReadIntegerInto(tConfigRecord* record, int16_t n, DataType t, int64_t value) {
  if (IsText(t)) SetText(record, n, std::to_string(value));
  else if (IsInteger(t)) record->SetAsIntegerByNumber(n, value);
  else if (IsFloat(t)) record->SetAsDoubleByNumber(n, static_cast<double>(value));
}

// Chooses by the field's present type as ReadIntegerInto does; an integer field gets the rounded
// number.
void ReadFloatInto(tConfigRecord* record, int16_t n, DataType t, double value) {
  if (IsText(t)) SetText(record, n, FloatToStr(value));
  else if (IsInteger(t))
    record->SetAsIntegerByNumber(n, RoundToInt64(value));
  else if (IsFloat(t)) record->SetAsDoubleByNumber(n, value);
}

// The registry type that a stored data type's value has; empty when it has
// none.
std::string_view ValueTypeOf(DataType stored) {
  // The counterpart of WriteField: a type added to one of the two switches has to be added to the
  // other.
  switch (stored) {
    case indASCII: case indChar: case indDate: case indStr: case indTime:
    case indCode: case indRecordId:
      return kRegTypeAscii;
    case indMemo: return kRegTypeText;
    case indBoolean: return kRegTypeBoolean;
    case indShortInt: case indByte: case indInteger: case indWord: case indLongInt:
    case indLargeInt:
      return kRegTypeInteger;
    case indSingle: case indDouble: return kRegTypeFloat;
    case indBinary: return kRegTypeBinary;
    default: return {};
  }
}

// Two types meet here: the one noted in the file tells how to decode the value, the record's
// present one how to store it. A field saved as LongInt 15 that has since become ASCII reads as
// "15". Pairs without a conversion leave the field as it was.
void ReadField(tConfigRecord* record, int16_t n, tRegNode* node) {
  const DataType stored = TypeFromName(ReadAscii(node, "Type", ""));
  const std::string_view valueType = ValueTypeOf(stored);
  tRegItemDef def;
  TItemDefStreamGuard guard(def);
  // The value is used only when its registry type is the one that the noted data type implies;
  // otherwise the field keeps its present value.
  if (valueType.empty() || !node->FindItemDef("Value", def, kRegDefStream) ||
      def.TypeId != valueType || def.Stream == nullptr) {
    return;
  }
  const DataType t = BaseType(record->FieldType(n));
  if (valueType == kRegTypeAscii || valueType == kRegTypeText) {
    ReadTextInto(record, n, t, ReadText(def.Stream));
  } else if (valueType == kRegTypeBoolean) {
    const bool value = ReadBoolean(def.Stream);
    // A text field gets the Russian word for yes or no, converted because the record's text is in
    // the OEM code page.
    if (t == indBoolean) record->SetAsBooleanByNumber(n, value);
    else if (t == indASCII || t == indStr) SetText(record, n, os::AnsiToOem(value ? "Да" : "Нет"));
  } else if (valueType == kRegTypeInteger) {
    int64_t value;
    // The stored size decides, not the type's name: LargeInt values have eight bytes, the others
    // are read as 32-bit integers.
    if (def.Size >= 8) {
      char bytes[8];
      def.Stream->SetPosition(0);
      def.Stream->ReadBuffer(bytes, 8);
      value = static_cast<int64_t>(DecodeFixed64(bytes));
    } else {
      value = ReadInteger(def.Stream);
    }
    ReadIntegerInto(record, n, t, value);
  } else if (valueType == kRegTypeFloat) {
    ReadFloatInto(record, n, t, ReadFloat(def.Stream));
  } else if (t == indBinary) {
    // Starts from the field's present bytes, so a shorter stored value replaces only the front: 4
    // bytes read into a field of 8 leave the last 4 unchanged. A longer value is cut at the
    // field's length.
    std::vector<char> buffer(record->GetFieldAddr(n), record->GetFieldAddr(n) + record->FieldLen(n));
    def.Stream->SetPosition(0);
    def.Stream->ReadBuffer(buffer.data(), std::min<int32_t>(def.Size, buffer.size()));
    record->SetField(n, buffer.data());
  }
}

std::string CnfDialogOptions() {
  return "--ext=\".cnf\" --filter=\"Проектная конфигурация|*.cnf\" --dir=\"" + StartDirectory + "\"";
}

bool PickCnfFile(TCustomConnection* Connection, bool save, std::string& fileName) {
  // The right to configure is asked before the dialog appears. A refusal and a cancelled dialog
  // both give false and leave fileName untouched.
  if (!ConfigureAllowed(Connection)) return false;
  TOpenSaveDialog dialog;
  dialog.Save = save;
  SetupOpenSaveDialog(dialog, CnfDialogOptions());
  if (!ExecuteOpenSaveDialog(dialog)) return false;
  fileName = dialog.FileName;
  return true;
}

}  // namespace

void WriteParameters(const std::string& FileName) {
  WriteRegistryFile(FileName, [](tRegNode* root) {
    tConfigRecord* record = FConfigure;
    // Without a configuration record no option nodes are added.
    if (record == nullptr) return;
    const std::string notStored = NotStoredFields(record);
    // Field numbers start at 1 and include FieldNum.
    for (int16_t n = 1; n <= record->FieldNum(); ++n) {
      if (!IsSaved(record, n, notStored)) continue;
      // Node names are in the OEM code page; ReadParameters must convert them in the same way to
      // find them. The full path is given each time, as the one node object moves from field to
      // field.
      root->OpenNode(kOptionsNode + os::AnsiToOem(record->FieldName(n)), true);
      WriteField(record, n, root);
    }
  });
}

void ReadParameters(const std::string& FileName) {
  TFileStream stream(FileName, fmOpenReadWrite | fmShareDenyNone);
  // Reading changes nothing: the registry goes without a commit.
  tRegistryDiscard discard(&stream);
  // Destruction runs in reverse order: the node goes first, then the discard guard, then the file
  // stream that both work on. Keep the declarations in this order.
  Owned<tBFRegNode> root(CreateBFReg(&stream));
  tConfigRecord* record = FConfigure;
  if (record == nullptr) return;
  const std::string notStored = NotStoredFields(record);
  for (int16_t n = 1; n <= record->FieldNum(); ++n) {
    // A field that is excluded now is not read even if the file holds a value for it.
    if (!IsSaved(record, n, notStored)) continue;
    // A field without a node in the file keeps its present value, so a file may hold just some of
    // the options.
    if (root->TryOpenNode(kOptionsNode + os::AnsiToOem(record->FieldName(n)))) {
      ReadField(record, n, root.get());
    }
  }
}

// Unlike the startup routine, this sends no update event; true tells the caller that the file was
// read into the record.
bool LoadCnfFile(TCustomConnection* Connection) {
  std::string fileName;
  if (!PickCnfFile(Connection, false, fileName)) return false;
  ReadParameters(fileName);
  return true;
}

bool SaveCnfFile(TCustomConnection* Connection) {
  std::string fileName;
  if (!PickCnfFile(Connection, true, fileName)) return false;
  WriteParameters(fileName);
  return true;
}

void InitializeConfigAndReadParameters() {
  // Must come first: ReadParameters returns without a word when there is no record. The values set
  // up here stay for each field that the file does not supply.
  if (FConfigure == nullptr) InitConfigure();
  const std::string fileName = GetNetCnfFileName();
  // A missing file is no error; the record then keeps its initial values and no update is
  // announced.
  if (SFileExistsE(fileName)) {
    ReadParameters(fileName);
    SendPrjConfigUpdated();
  }
}
