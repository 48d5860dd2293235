// Sections from the schema; see auto_sections.h.
#include "uiframework/forms/sections/auto_sections.h"

#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/abstract_db_form_factory.h"
#include "uiframework/forms/sections/request_sections.h"
#include "uiframework/forms/sections/section_list.h"
#include "uiframework/requests/dataset_limits.h"

namespace {

// The first field of the dataset that is its table's primary key and no
// joined field.
bool FindKeyField(TDataSet* DataSet, ComPtr<IFieldSpec>& Key) {
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()->Fields(i);
    if (IsMergeField(field->FieldName())) continue;
    ComPtr<IFieldSpec> spec;
    if (TryGetFieldDescription(field, spec) && spec->GetIsPrimaryKey()) {
      Key = spec;
      return true;
    }
  }
  return false;
}

TObject* SchemaObject(TDataSet* DataSet) {
  ComPtr<IDataSetWithConnection> withConnection;
  if (!TryGetIDataSetWithConnection(DataSet, withConnection)) return nullptr;
  ComPtr<IMeridConnection> connection;
  if (!TryGetIConnection(withConnection->GetDBConnection(), connection)) return nullptr;
  return connection->GetDBSchemaSpecObject();
}

}  // namespace

TTablePathArray SearchSectionsDetailTables(TDataSource* DataSource) {
  TTablePathArray paths;
  TDataSet* dataSet = DataSource != nullptr ? DataSource->DataSet() : nullptr;
  ComPtr<IFieldSpec> key;
  if (dataSet == nullptr || !FindKeyField(dataSet, key)) return paths;
  ComPtr<ITableSpec> master = key->GetTableSpec();
  ComPtr<IDBSchemaSpec> schema = master->GetDBSchemaSpec();
  const std::string domain = key->GetName();
  for (int t = 0; t < schema->GetTableSpecCount(); ++t) {
    ComPtr<ITableSpec> table = schema->GetTableSpec(t);
    for (int f = 0; f < table->GetFieldSpecCount(); ++f) {
      ComPtr<IFieldSpec> field = table->GetFieldSpec(f);
      if (table->GetName() == master->GetName() && field->GetFieldName() == key->GetFieldName())
        continue;
      if (field->GetName() != domain || field->GetIndexType() == IndexType_None) continue;
      TTablePathRec rec{master->GetName(), key->GetFieldName(), table->GetName(),
                        field->GetFieldName(), table->GetTitle(false)};
      if (rec.DetailFieldName != rec.MasterFieldName)
        rec.Caption += Format(" {как %s}", rec.DetailFieldName.c_str());
      paths.push_back(rec);
    }
  }
  return paths;
}

tRootReq* CreateMasterLinkRequest(TDataSource* Source, const std::string& DetailTable,
                                  const std::string& DetailField, const std::string& MasterField) {
  TObject* schema = SchemaObject(Source->DataSet());
  auto* limit = new tDataSetValueLimit(0, MasterField, Source, nullptr);
  return CreateRootReq(
      schema, DetailTable, rqAnd,
      CreateRequest(schema, nullptr, slEqual, DetailTable, DetailField, limit, nullptr, nullptr));
}

TSection_RequestLimited* AddRequestSection(TSectionList* List, const TTablePathRec& Path,
                                           bool LinkedRecord, bool ReadOnly) {
  TDataSource* source = List->DataSource();
  ComPtr<IDataSetWithConnection> withConnection;
  TCustomConnection* connection = nullptr;
  if (TryGetIDataSetWithConnection(source->DataSet(), withConnection))
    connection = withConnection->GetDBConnection();
  TSection_RequestLimited* section =
      LinkedRecord ? static_cast<TSection_RequestLimited*>(new TSection_LinkedRecord(List))
                   : new TSection_Browser(List);
  section->SetReadOnly(ReadOnly);
  section->SetName(DesignUniqueName(List, section->ClassName()));
  section->SetTableName(Path.DetailTableName);
  section->set_Connection(connection);
  section->SetCaption(Path.Caption);
  section->set_Request(CreateMasterLinkRequest(source, Path.DetailTableName, Path.DetailFieldName,
                                               Path.MasterFieldName));
  return section;
}

bool AutoCreateSections(TSectionList* List, bool ReadOnly) {
  TDataSource* source = List->DataSource();
  if (source == nullptr) return false;
  const TTablePathArray paths = SearchSectionsDetailTables(source);
  if (paths.empty()) return false;
  ComPtr<IDBSchemaSpec> schema;
  ComPtr<ITableSpec> cardTable;
  if (TryGetDataSetTableSpec(source->DataSet(), cardTable)) schema = cardTable->GetDBSchemaSpec();
  List->LockReset();
  struct Unlock {
    TSectionList* list;
    ~Unlock() { list->UnLockReset(); }
  } unlock{List};
  for (const TTablePathRec& path : paths) {
    ComPtr<ITableSpec> table;
    ComPtr<IFieldSpec> field;
    const bool unique = schema != nullptr &&
                        schema->TryGetTableSpecByName(path.DetailTableName, table) &&
                        table->TryGetFieldSpecByName(path.DetailFieldName, field) &&
                        field->GetIndexType() == IndexType_Unique;
    AddRequestSection(List, path, unique, ReadOnly);
  }
  return true;
}
