/*
 * Runs a parameterised SQLite query on opening and copies its result into an in-memory dataset.
 * SetSQL prepares the parameters that callers fill, and SetActive binds them, fetches the rows,
 * derives the field definitions from the fetched values and only then opens the base dataset and
 * appends the rows. The connection must be set before opening.
 */
#include "uiframework/datasets/sqlite_query_dataset.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "platform/rtl/text_compare.h"

namespace {

// The order of the tests matters: null is tested first, and a ftBlob parameter is bound as bytes
// even when its value is a string.
void BindParam(TSQLiteQuery& query, int index, const TParam& param) {
  const Variant& v = param.Value();
  if (v.IsClear()) {
    query.BindNull(index);
  } else if (v.IsArray() || param.DataType() == ftBlob) {
    query.BindBlob(index, v.ToBytes());
  } else if (v.IsString()) {
    query.BindText(index, v.ToString());
  } else if (v.IsOrdinal()) {
    query.BindInt(index, v.ToInt64());
  } else {
    query.BindDouble(index, v.ToDouble());
  }
}

Variant CellOf(const TSQLiteQuery& query, int column) {
  switch (query.ColumnType(column)) {
    case SQLITE_INTEGER:
      return Variant(static_cast<long long>(query.IntAt(column)));
    case SQLITE_FLOAT:
      return Variant(query.DoubleAt(column));
    case SQLITE_TEXT:
      return Variant(query.TextAt(column));
    case SQLITE_BLOB:
      return Variant::FromBytes(query.BlobAt(column));
    default:
      return Null();
  }
}

// The field type of a column by its first non-null value; `width` is the
// longest text.
TFieldType FieldTypeOf(const Variant& first, size_t width, int* size) {
  *size = 0;
  // A null here means that the column had no value in any row, or that there were no rows.
  if (first.IsClear()) {
    *size = 1;
    return ftString;
  }
  if (first.IsArray()) return ftBlob;
  if (first.IsString()) {
    // A longest text of 8192 still gives ftString of that size, while 8193 gives ftMemo with size
    // 0. A column of empty texts gets size 1.
    if (width > static_cast<size_t>(TSQLiteQueryDataSet::kMaxStringSize)) return ftMemo;
    *size = static_cast<int>(std::max<size_t>(width, 1));
    return ftString;
  }
  return first.VarType() == varDouble ? ftFloat : ftLargeint;
}

// A result may name two columns alike ("SELECT ID, * ..."): the later ones
// are told apart by "_1", "_2", ... as field names must be unique.
std::string FieldNameOf(const TSQLiteQuery& query, int column) {
  const std::string name = query.ColumnName(column);
  // Counts earlier columns of the same name, ignoring case: ID, id, ID become ID, id_1, ID_2.
  int repeats = 0;
  for (int c = 0; c < column; ++c)
    if (SameText(query.ColumnName(c), name)) ++repeats;
  return repeats == 0 ? name : name + "_" + std::to_string(repeats);
}

}  // namespace

TSQLiteQueryDataSet::TSQLiteQueryDataSet(TComponent* AOwner) : TInMemoryDataSet(AOwner) {}

TSQLiteQueryDataSet::~TSQLiteQueryDataSet() { Close(); }

void TSQLiteQueryDataSet::SetSQL(const std::string& Value) {
  Close();
  TParams kept;
  // The old values are copied aside because params_ is cleared before the new text is parsed into
  // it.
  kept.Assign(&params_);
  params_.Clear();
  sql_ = Value;
  params_.ParseSQL(sql_, true);
  params_.AssignValues(&kept);
}

void TSQLiteQueryDataSet::SetActive(bool Value) {
  // Closing, or opening what is already open, needs no query and goes straight to the base class.
  if (!Value || Active()) {
    TInMemoryDataSet::SetActive(Value);
    return;
  }
  if (connection_ == nullptr) DatabaseError("Нет соединения с базой данных SQLite", this);
  std::vector<std::string> order;
  // The text is parsed again into a scratch list, so params_ and the values set by callers stay
  // untouched; order receives the parameter names by position.
  TParams scratch;
  const std::string text = scratch.ParseSQL(sql_, false, &order);
  TSQLiteQuery query(*connection_, text);
  for (size_t i = 0; i < order.size(); ++i) {
    // SQLite numbers its parameters from 1, hence i + 1.
    BindParam(query, static_cast<int>(i + 1), *params_.ParamByName(order[i]));
  }
  // All rows are read before the field definitions are replaced, since types and sizes depend on
  // the data. A query that fails halfway therefore leaves the dataset closed with its former
  // definitions.
  std::vector<std::vector<Variant>> rows;
  const int columns = query.ColumnCount();
  std::vector<Variant> first(static_cast<size_t>(columns));
  std::vector<size_t> width(static_cast<size_t>(columns), 0);
  while (query.Next()) {
    std::vector<Variant>& row = rows.emplace_back();
    for (int c = 0; c < columns; ++c) {
      row.push_back(CellOf(query, c));
      const auto i = static_cast<size_t>(c);
      // Stays null until the column yields a value, so NULL, NULL, 5 makes an integer column.
      if (first[i].IsClear()) first[i] = row.back();
      if (row.back().IsString()) width[i] = std::max(width[i], row.back().ToString().size());
    }
  }
  FieldDefs()->Clear();
  for (int c = 0; c < columns; ++c) {
    int size = 0;
    const TFieldType type =
        FieldTypeOf(first[static_cast<size_t>(c)], width[static_cast<size_t>(c)], &size);
    FieldDefs()->Add(FieldNameOf(query, c), type, size);
  }
  TInMemoryDataSet::SetActive(true);
  DisableControls();
  try {
    for (const std::vector<Variant>& row : rows) AppendRecord(row);
    First();
  } catch (...) {
    // Controls are enabled again on this path too, to balance DisableControls, and the partly
    // filled dataset is closed before the error goes on.
    EnableControls();
    Close();
    throw;
  }
  EnableControls();
}
