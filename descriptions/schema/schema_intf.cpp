// Extraction of specifications, lookups by name and the containers.
#include "descriptions/schema/schema_intf.h"

#include "core/bus/bus.h"
#include "core/text/strings.h"
#include "platform/rtl/format.h"

std::string WithoutAccelerator(const std::string& text, bool raw) {
  return raw ? text : CaptionToString(text);
}

bool TryExtractFieldSpec(TObject* obj, ComPtr<IFieldSpec>& spec) {
  spec.Reset();
  if (obj == nullptr) return false;
  if (Supports(obj, IFieldSpec::IID, spec)) return true;
  TEvent_ExtractFieldSpec rec{obj, {}};
  SendEvent(GetAppEventList(), kEvExtractFieldSpec, &rec);
  spec = rec.Spec;
  return static_cast<bool>(spec);
}

bool TryExtractTableSpec(TObject* obj, ComPtr<ITableSpec>& spec) {
  spec.Reset();
  if (obj == nullptr) return false;
  if (Supports(obj, ITableSpec::IID, spec)) return true;
  TEvent_ExtractTableSpec rec{obj, {}};
  SendEvent(GetAppEventList(), kEvExtractTableSpec, &rec);
  spec = rec.Spec;
  if (!spec) {
    ComPtr<IFieldSpec> field;
    if (TryExtractFieldSpec(obj, field)) spec = field->GetTableSpec();
  }
  return static_cast<bool>(spec);
}

bool TryExtractDBSchemaSpec(TObject* obj, ComPtr<IDBSchemaSpec>& spec) {
  spec.Reset();
  if (obj == nullptr) return false;
  if (Supports(obj, IDBSchemaSpec::IID, spec)) return true;
  TEvent_ExtractDBschemaSpec rec{obj, {}};
  SendEvent(GetAppEventList(), kEvExtractDBSchemaSpec, &rec);
  spec = rec.Spec;
  if (!spec) {
    ComPtr<ITableSpec> table;
    if (TryExtractTableSpec(obj, table)) spec = table->GetDBSchemaSpec();
  }
  return static_cast<bool>(spec);
}

ComPtr<IFieldSpec> ExtractFieldSpec(TObject* obj) {
  ComPtr<IFieldSpec> spec;
  if (!TryExtractFieldSpec(obj, spec)) RaiseCantExtract("Не удалось извлечь описатель поля.", obj);
  return spec;
}

ComPtr<ITableSpec> ExtractTableSpec(TObject* obj) {
  ComPtr<ITableSpec> spec;
  if (!TryExtractTableSpec(obj, spec)) {
    RaiseCantExtract("Не удалось извлечь описатель таблицы.", obj);
  }
  return spec;
}

ComPtr<IDBSchemaSpec> ExtractDBSchemaSpec(TObject* obj) {
  ComPtr<IDBSchemaSpec> spec;
  if (!TryExtractDBSchemaSpec(obj, spec)) {
    RaiseCantExtract("Не удалось извлечь описатель схемы БД.", obj);
  }
  return spec;
}

ComPtr<IFieldSpec> GetFieldSpecByName(ITableSpec* table, const std::string& name) {
  ComPtr<IFieldSpec> spec;
  if (!table->TryGetFieldSpecByName(name, spec)) {
    throw EFieldSpecNotFound(Format("Описатель поля с именем \"%s\" не найден в таблице \"%s\".",
                                    name.c_str(), table->GetName().c_str()));
  }
  return spec;
}

ComPtr<ITableSpec> GetTableSpecByName(IDBSchemaSpec* schema, const std::string& name) {
  ComPtr<ITableSpec> spec;
  if (!schema->TryGetTableSpecByName(name, spec)) {
    throw ETableSpecNotFound(
        Format("Описатель таблицы с именем \"%s\" не найден в схеме БД.", name.c_str()));
  }
  return spec;
}

ComPtr<IDomainSpec> GetDomainSpecByName(IDBSchemaSpec* schema, const std::string& name) {
  ComPtr<IDomainSpec> spec;
  if (!schema->TryGetDomainSpecByName(name, spec)) {
    throw EDomainSpecNotFound(
        Format("Описатель домена с именем \"%s\" не найден в схеме БД.", name.c_str()));
  }
  return spec;
}

bool IsFieldInTable(ITableSpec* table, const std::string& name) {
  ComPtr<IFieldSpec> spec;
  return table->TryGetFieldSpecByName(name, spec);
}

bool IsTableInSchema(IDBSchemaSpec* schema, const std::string& name) {
  ComPtr<ITableSpec> spec;
  return schema->TryGetTableSpecByName(name, spec);
}

bool IsDomainInSchema(IDBSchemaSpec* schema, const std::string& name) {
  ComPtr<IDomainSpec> spec;
  return schema->TryGetDomainSpecByName(name, spec);
}

TSpecContainer::TSpecContainer(TObject* owner) : owner_(owner) {
  InstallEventHandler(owner, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

Owned<TFieldSpecEnumerator> TFieldSpecContainer::GetEnumerator() {
  return Owned<TFieldSpecEnumerator>(new TFieldSpecEnumerator(
      ExtractTableSpec(Owner()), &ITableSpec::GetFieldSpecCount, &ITableSpec::GetFieldSpec));
}

Owned<TTableSpecEnumerator> TTableSpecContainer::GetEnumerator() {
  return Owned<TTableSpecEnumerator>(new TTableSpecEnumerator(ExtractDBSchemaSpec(Owner()),
                                                              &IDBSchemaSpec::GetTableSpecCount,
                                                              &IDBSchemaSpec::GetTableSpec));
}

Owned<TDomainSpecEnumerator> TDomainSpecContainer::GetEnumerator() {
  return Owned<TDomainSpecEnumerator>(new TDomainSpecEnumerator(ExtractDBSchemaSpec(Owner()),
                                                                &IDBSchemaSpec::GetDomainSpecCount,
                                                                &IDBSchemaSpec::GetDomainSpec));
}
