/*
 * Stateless helpers for following references from a field to its table and on to that table's
 * primary key.
 */
#include "uiframework/datasets/meaning_fields.h"

#include "core/exceptions/exceptions.h"

ComPtr<ITableSpec> ReferencedTableOf(IFieldSpec* Field) {
  return Field->GetIsPrimaryKey() ? nullptr : Field->GetMasterTableSpec();
}

// The field's name keeps two references to the same table apart.
std::string ReferenceKey(ITableSpec* Referenced, IFieldSpec* Field) {
  return Referenced->GetName() + "|" + Field->GetFieldName();
}

ComPtr<IFieldSpec> PrimaryKeyOf(ITableSpec* Table) {
  ComPtr<IFieldSpec> key = Table->GetPrimaryKey();
  if (!key) throw EError("У таблицы " + Table->GetName() + " нет первичного ключа");
  return key;
}
