#include "guestdomain/tools/export_dicts.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_datasets.h"

namespace {

constexpr char kLineEnd[] = "\r\n";

std::string ReadWhole(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  if (!bytes.empty()) file.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

std::vector<std::string> ListedNames(const std::string& List) {
  std::vector<std::string> names;
  for (const std::string& part : Split(List, ",", false)) {
    const size_t first = part.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) continue;
    names.push_back(part.substr(first, part.find_last_not_of(" \t\r\n") - first + 1));
  }
  return names;
}

bool Listed(const std::vector<std::string>& Names, const std::string& Table) {
  return std::any_of(Names.begin(), Names.end(),
                     [&](const std::string& name) { return AnsiSameText(name, Table); });
}

// A record's place by its key: numbers by value, anything else by its text.
struct TKeyedLine {
  double Number = 0;
  std::string Text;
  std::string Line;
};

bool KeyLess(const TKeyedLine& A, const TKeyedLine& B, bool Numeric) {
  return Numeric ? A.Number < B.Number : A.Text < B.Text;
}

// One item per field, an empty one as nothing between its separators: a
// reader finds every value in its field's column.
std::string Fields(const std::vector<std::string>& Items) {
  std::string line;
  for (size_t i = 0; i < Items.size(); ++i) line += (i == 0 ? "" : ";") + Items[i];
  return line;
}

void WriteTable(TCustomConnection* Connection, ITableSpec* Table, const std::string& FileName) {
  TFileStream file(FileName, fmCreate);
  Owned<TDataSet> rows(OpenTable(Connection, Table->GetName()));
  std::vector<std::string> names;
  for (int i = 0; i < rows->FieldCount(); ++i)
    names.push_back(rows->Fields()->Fields(i)->FieldName());
  std::string text = Fields(names) + kLineEnd + "-----" + kLineEnd;
  ComPtr<IFieldSpec> primary = Table->GetPrimaryKey();
  TField* key = primary ? rows->FindField(primary->GetFieldName()) : nullptr;
  if (key == nullptr && rows->FieldCount() > 0) key = rows->Fields()->Fields(0);
  const bool numeric = As<TNumericField>(key) != nullptr;
  std::vector<TKeyedLine> lines;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    std::vector<std::string> values;
    for (int i = 0; i < rows->FieldCount(); ++i)
      values.push_back(rows->Fields()->Fields(i)->AsString());
    TKeyedLine line;
    if (numeric)
      line.Number = key->AsFloat();
    else if (key != nullptr)
      line.Text = key->AsString();
    line.Line = Fields(values) + kLineEnd;
    lines.push_back(std::move(line));
  }
  std::stable_sort(lines.begin(), lines.end(), [numeric](const TKeyedLine& a, const TKeyedLine& b) {
    return KeyLess(a, b, numeric);
  });
  for (const TKeyedLine& line : lines) text += line.Line;
  file.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
  file.Close();
}

}  // namespace

void DoExportDicts(TCustomConnection* Connection) {
  const std::string folder = AddBackSlash(AddBackSlash(StartDirectory) + kDictsFolder);
  const std::vector<std::string> names = ListedNames(ReadWhole(folder + kDictsListFile));
  ComPtr<IDBSchemaSpec> schema = GetIConnection(Connection)->GetDBSchemaSpec();
  for (int i = 0; i < schema->GetTableSpecCount(); ++i) {
    ComPtr<ITableSpec> table = schema->GetTableSpec(i);
    if (!Listed(names, table->GetName())) continue;
    WriteTable(Connection, table.get(), folder + table->GetName() + ".txt");
  }
  MessageBox(os::AnsiToOem(Format(_SDictsExported, static_cast<int>(names.size()))),
             kMbKindInformation | kMbOk);
}
