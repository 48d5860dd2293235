// Extraction of specs, lookups by name and the containers.
#include "descriptions/schema/schema_intf.h"

#include "core/bus/bus.h"
#include "core/text/strings.h"
#include "platform/rtl/format.h"

std::string WithoutAccelerator(const std::string& text, bool raw) {
  return raw ? text : CaptionToString(text);
}

namespace {

// The object's own interface, else the answer of the application's handlers
// to `id`, else what `fallback` finds (nothing when it is nil).
template <class I, class Rec>
bool TryExtract(TObject* obj, ComPtr<I>& spec, std::string_view id,
                ComPtr<I> (*fallback)(TObject*)) {
  spec.Reset();
  if (obj == nullptr) return false;
  if (Supports(obj, I::IID, spec)) return true;
  Rec rec{obj, {}};
  SendEvent(GetAppEventList(), id, &rec);
  spec = rec.Spec;
  if (!spec && fallback != nullptr) spec = fallback(obj);
  return static_cast<bool>(spec);
}

ComPtr<ITableSpec> TableOfField(TObject* obj) {
  ComPtr<IFieldSpec> field;
  return TryExtractFieldSpec(obj, field) ? field->GetTableSpec() : ComPtr<ITableSpec>();
}

ComPtr<IDBSchemaSpec> SchemaOfTable(TObject* obj) {
  ComPtr<ITableSpec> table;
  return TryExtractTableSpec(obj, table) ? table->GetDBSchemaSpec() : ComPtr<IDBSchemaSpec>();
}

template <class I>
ComPtr<I> ExtractOrRaise(TObject* obj, bool (*tryExtract)(TObject*, ComPtr<I>&), const char* text) {
  ComPtr<I> spec;
  if (!tryExtract(obj, spec)) RaiseCantExtract(text, obj);
  return spec;
}

}  // namespace

bool TryExtractFieldSpec(TObject* obj, ComPtr<IFieldSpec>& spec) {
  return TryExtract<IFieldSpec, TEvent_ExtractFieldSpec>(obj, spec, kEvExtractFieldSpec, nullptr);
}

bool TryExtractTableSpec(TObject* obj, ComPtr<ITableSpec>& spec) {
  return TryExtract<ITableSpec, TEvent_ExtractTableSpec>(obj, spec, kEvExtractTableSpec,
                                                         &TableOfField);
}

bool TryExtractDBSchemaSpec(TObject* obj, ComPtr<IDBSchemaSpec>& spec) {
  return TryExtract<IDBSchemaSpec, TEvent_ExtractDBschemaSpec>(obj, spec, kEvExtractDBSchemaSpec,
                                                               &SchemaOfTable);
}

ComPtr<IFieldSpec> ExtractFieldSpec(TObject* obj) {
  return ExtractOrRaise<IFieldSpec>(obj, &TryExtractFieldSpec,
                                    "Не удалось извлечь описатель поля.");
}

ComPtr<ITableSpec> ExtractTableSpec(TObject* obj) {
  return ExtractOrRaise<ITableSpec>(obj, &TryExtractTableSpec,
                                    "Не удалось извлечь описатель таблицы.");
}

ComPtr<IDBSchemaSpec> ExtractDBSchemaSpec(TObject* obj) {
  return ExtractOrRaise<IDBSchemaSpec>(obj, &TryExtractDBSchemaSpec,
                                       "Не удалось извлечь описатель схемы БД.");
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
