// A schema spec built in memory from spec objects, for
// tests of what reads a schema.
#pragma once

#include <string>
#include <vector>

#include "descriptions/schema/schema_items.h"

// A schema of plain table specs: each table's primary key is a customized
// field whose domain name ties it to the fields of other tables.
class SchemaOfSpecs : public TInterfacedSBaseClass, public virtual IDBSchemaSpec {
  KALO_CLASS(SchemaOfSpecs, TInterfacedSBaseClass)
 public:
  SchemaOfSpecs() : TInterfacedSBaseClass(false) {}
  // Tables belong to the schema and are freed here; domains stay with whoever added them.
  ~SchemaOfSpecs() override {
    for (TTableSpec* t : tables) FreeObject(t);
  }
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDBSchemaSpec>(this, iid, out);
  }
  int GetDomainSpecCount() override { return static_cast<int>(domains.size()); }
  // The index is not checked: it must lie between 0 and GetDomainSpecCount() - 1. GetTableSpec has
  // the same precondition.
  ComPtr<IDomainSpec> GetDomainSpec(int i) override { return ComPtr<IDomainSpec>(domains[i]); }
  // There is no container object, so code under test has to reach domains by count and index or by
  // name.
  TDomainSpecContainer* GetDomainSpecContainer() override { return nullptr; }
  bool TryGetDomainSpecByName(const std::string& name, ComPtr<IDomainSpec>& spec) override {
    for (TDomainSpec* d : domains) {
      // Names are compared exactly and the first match wins; without a match the caller's pointer
      // stays as it was.
      if (d->GetName() == name) {
        spec = ComPtr<IDomainSpec>(d);
        return true;
      }
    }
    return false;
  }
  int GetTableSpecCount() override { return static_cast<int>(tables.size()); }
  ComPtr<ITableSpec> GetTableSpec(int i) override { return ComPtr<ITableSpec>(tables[i]); }
  TTableSpecContainer* GetTableSpecContainer() override { return nullptr; }
  bool TryGetTableSpecByName(const std::string& name, ComPtr<ITableSpec>& spec) override {
    for (TTableSpec* t : tables) {
      if (t->GetName() == name) {
        spec = ComPtr<ITableSpec>(t);
        return true;
      }
    }
    return false;
  }
  TFullTextEngine GetFullTextEngine() override { return fteNone; }

  TTableSpec* AddTable(const std::string& name) {
    auto* t = new TTableSpec;
    t->Name = name;
    tables.push_back(t);
    // The table is named and listed before it learns of its schema, so a lookup made while
    // attaching already finds it.
    t->set_DBSchemaSpecObject(this);
    return t;
  }
  static TCustomizedFieldSpec* AddField(TTableSpec* t, const std::string& domain, bool key) {
    auto* f = new TCustomizedFieldSpec;
    f->set_Name(domain);
    // The table takes the field over, which is why the returned pointer is only borrowed. The key
    // is set afterwards, when the field is already a member.
    t->AddFieldSpec(f);
    if (key) {
      f->IndexType = IndexType_Unique;
      t->set_PrimaryKey(f);
    }
    return f;
  }

  std::vector<TTableSpec*> tables;
  // Borrowed pointers: each domain must outlive its use through this schema.
  std::vector<TDomainSpec*> domains;
};
