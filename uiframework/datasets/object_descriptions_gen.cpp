/*
 * Describes a record by the values of its table's meaning fields, fetched with one generated
 * SELECT. BuildObjectDescriptionQuery walks the table specs and follows references into other
 * tables, gathering columns and joins in a shared TQueryContext. GenerateObjectDescription then
 * sets that text on a new dataset, binds the key, opens it and joins the display texts with
 * spaces. The text has to be set before the key is bound, since the parameters come from it.
 */
#include "uiframework/datasets/object_descriptions_gen.h"

#include <set>

#include "core/exceptions/exceptions.h"
#include "descriptions/qualified_name.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/number_text.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/meaning_fields.h"

namespace {

constexpr char kCrLf[] = "\r\n";

// State of one query build, shared by all levels of the walk, so that aliases, columns and visited
// references are common to the whole statement.
struct TQueryContext {
  ISQLSupport* SQL = nullptr;
  std::string KeyFieldName;
  std::string SelectList;
  std::string Joins;
  int NextOccurrence = 0;
  std::set<std::string> Visited;  // "referenced table|field"

  std::string ColumnName(const std::string& alias, const std::string& latinName) const {
    return SQL->QuoteName(alias) + "." + SQL->QuoteName(latinName);
  }
  std::string FromItem(const std::string& tableName, const std::string& alias) const {
    return SQL->QuoteName(tableName) + " " + SQL->QuoteName(alias);
  }
  // The counter runs over the whole statement: the main table takes 0 and the first joined one 1,
  // so a table joined twice gets two different occurrence numbers.
  std::string NextAlias(const std::string& tableName) {
    return TableNameToAlias(tableName, NextOccurrence++);
  }
};

// The visited set bounds the recursion: each reference is followed once.
void WalkMeaningFields(TQueryContext& ctx, ITableSpec* table, const std::string& alias) {
  // A plain meaning field becomes a column, while a reference is replaced by the meaning fields of
  // the table it points to. With NAME plain and CITY referring to a table whose meaning field is
  // TITLE, the list holds NAME and TITLE, and CITY appears only in the join condition.
  for (int i = 0, n = table->GetFieldSpecCount(); i < n; ++i) {
    ComPtr<IFieldSpec> field = table->GetFieldSpec(i);
    if (!field->GetIsMean() || field->GetFieldName() == ctx.KeyFieldName) continue;
    ComPtr<ITableSpec> master = ReferencedTableOf(field.get());
    if (!master) {
      if (!ctx.SelectList.empty()) ctx.SelectList += std::string(",") + kCrLf;
      // The label includes the alias, so columns of the same name from different tables stay
      // distinct.
      ctx.SelectList += ctx.ColumnName(alias, field->GetLatinName()) + " " +
                        ctx.SQL->QuoteName(FormQualifiedNameString(alias, field->GetLatinName()));
      continue;
    }
    // The reference is recorded before the descent; otherwise a table that refers to itself would
    // recurse without end.
    if (!ctx.Visited.insert(ReferenceKey(master.get(), field.get())).second) return;
    const std::string masterAlias = ctx.NextAlias(master->GetName());
    // LEFT JOIN keeps the main record when the reference is empty or unmatched; an inner join
    // would lose the row and the object would seem not to exist.
    ctx.Joins += "LEFT JOIN " + ctx.FromItem(master->GetName(), masterAlias) + " ON " +
                 ctx.ColumnName(alias, field->GetLatinName()) + " = " +
                 ctx.ColumnName(masterAlias, PrimaryKeyOf(master.get())->GetLatinName()) + kCrLf;
    WalkMeaningFields(ctx, master.get(), masterAlias);
  }
}

void BindKey(ISQLParameter* param, IFieldSpec* keyField, const Variant& value) {
  // The declared type of the key field picks the conversion, not the type the variant arrives
  // with. All integer kinds go through 64 bits, so no width is cut.
  switch (BaseType(keyField->GetDataTypeSpec()->GetTypeId())) {
    case indBoolean:
      param->SetAsBoolean(value.ToBoolean());
      break;
    case indDate:
      param->SetAsDate(value.ToDateTime());
      break;
    case indTime:
      param->SetAsTime(value.ToDateTime());
      break;
    case indShortInt:
    case indByte:
    case indInteger:
    case indWord:
    case indLongInt:
    case indComp:
    case indLargeInt:
      param->SetAsLargeInt(value.ToInt64());
      break;
    case indSingle:
    case indReal:
    case indDouble:
    case indExtended:
      param->SetAsFloat(value.ToDouble());
      break;
    case indASCII:
    case indChar:
    case indMemo:
    case indStr:
      param->SetAsString(value.ToString());
      break;
    default:
      param->SetAsVariant(value);
  }
}

ComPtr<IFieldSpec> KeyFieldOf(ITableSpec* table, const std::string& keyFieldName) {
  ComPtr<IFieldSpec> key;
  if (!table->TryGetFieldSpecByName(keyFieldName, key)) {
    throw EError("В таблице " + table->GetName() + " нет поля " + keyFieldName);
  }
  return key;
}

}  // namespace

std::string BuildObjectDescriptionQuery(ISQLSupport* SQL, ITableSpec* Table,
                                        const std::string& KeyFieldName) {
  TQueryContext ctx;
  ctx.SQL = SQL;
  ctx.KeyFieldName = KeyFieldName;
  const std::string mainAlias = ctx.NextAlias(Table->GetName());
  // The key goes in as a named parameter, never as text, and GenerateObjectDescription binds it
  // under the same name.
  const std::string condition =
      "WHERE " + ctx.ColumnName(mainAlias, KeyFieldOf(Table, KeyFieldName)->GetLatinName()) +
      " = :" + kDescriptionKeyParam;
  WalkMeaningFields(ctx, Table, mainAlias);
  const std::string from = ctx.FromItem(Table->GetName(), mainAlias);
  // Without meaning fields a constant column keeps the statement valid, and a row still tells that
  // the record exists. Joins gathered on the way are dropped, as they add no column.
  if (ctx.SelectList.empty()) {
    return std::string("SELECT 1 ") + kNoMeaningColumn + kCrLf + "FROM " + from + kCrLf + condition;
  }
  return "SELECT " + ctx.SelectList + kCrLf + "FROM " + from + " " + ctx.Joins + kCrLf + condition;
}

bool GenerateObjectDescription(TCustomConnection* Connection, const std::string& TableName,
                               const std::string& KeyFieldName, const Variant& KeyValue,
                               std::string& Text) {
  Text.clear();
  // Owned frees the dataset on every way out, raises included. The query interface is declared
  // after it and so is released first, which matters because it does not keep the dataset alive.
  Owned<TDataSet> dataSet(CreateDataSet(Connection, TableName, nullptr, false));
  ComPtr<IMeridSQLDataSet> query = GetIMeridSQLDataSet(dataSet.get());
  ComPtr<ITableSpec> table;
  if (!GetIConnection(Connection)->GetDBSchemaSpec()->TryGetTableSpecByName(TableName, table)) {
    throw EError("В схеме нет таблицы " + TableName);
  }
  query->SetSQLText(
      BuildObjectDescriptionQuery(GetISQLSupport(Connection).get(), table.get(), KeyFieldName));
  BindKey(query->GetParametrs()->ParamByName(kDescriptionKeyParam).get(),
          KeyFieldOf(table.get(), KeyFieldName).get(), KeyValue);
  dataSet->Open();
  // False means no such record; a record that has nothing to show still gives true with an empty
  // Text.
  if (dataSet->IsEmpty()) return false;
  if (dataSet->FindField(kNoMeaningColumn) == nullptr) {
    TFields* fields = dataSet->Fields();
    for (int i = 0; i < fields->Count(); ++i) {
      const std::string text = TrimmedText(fields->Fields(i)->DisplayText());
      // Blank values add neither text nor space: "Oak", "" and "Red" give "Oak Red".
      if (text.empty()) continue;
      Text += text;
      if (i + 1 < fields->Count()) Text += ' ';
    }
  }
  return true;
}
