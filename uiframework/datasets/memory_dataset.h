// In-memory datasets whose structure is a table spec of the schema
// description: the field definitions and the fields' display settings are
// made from it when the dataset opens, and DB-empty values (zero, a blank,
// the null date) count as no value. `TMemoryDataSet` keeps its table spec
// with the component (its "TableSpecFactory" child) and follows a
// connection whose schema the field specs may need.
#pragma once

#include "descriptions/schema/schema_items.h"
#include "platform/classes/custom_connection.h"
#include "platform/classes/memory_dataset.h"

inline constexpr char _SNeedOneField[] = "Необходимо создать хотя бы одно поле.";

class TBaseMemoryDataSet : public TInMemoryDataSet {
  KALO_CLASS(TBaseMemoryDataSet, TInMemoryDataSet)
 public:
  explicit TBaseMemoryDataSet(TComponent* AOwner = nullptr) : TInMemoryDataSet(AOwner) {}

  ITableSpec* TableSpec() const { return FTableSpec.get(); }
  TField* CreateFieldOfType(TFieldType DataType, TComponent* AOwner) override;
  // Asked without a buffer, a field other than a Boolean holding a DB-empty
  // value has none.
  bool GetFieldData(const TField* Field, void* Buffer) override;

 protected:
  // One definition per field spec, in order.
  void DoBeforeOpen() override;
  // Then each field set up from its spec.
  void InternalOpen() override;

  ComPtr<ITableSpec> FTableSpec;
};

class TMemoryDataSet : public TBaseMemoryDataSet {
  KALO_CLASS(TMemoryDataSet, TBaseMemoryDataSet)
 public:
  explicit TMemoryDataSet(TComponent* AOwner = nullptr) : TBaseMemoryDataSet(AOwner) {}
  ~TMemoryDataSet() override;

  // Made on first use, with the connection as its schema object.
  TTableSpec* get_TableSpecObj();
  // Takes Spec (the previous one is freed).
  void set_TableSpecObj(TTableSpec* Spec);
  TCustomConnection* Connection() const { return FConnection; }
  void set_Connection(TCustomConnection* Value);

  // Opening needs a table spec with a field spec: ESException
  // "Необходимо создать хотя бы одно поле." otherwise.
  void SetActive(bool Value) override;
  // The table spec from the "TableSpecFactory" child first, then the
  // stored Active.
  void Loaded() override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return this; }

 private:
  void hnd_ConnectChange(TComEvent& event);
  void hnd_ConnectionFree(TComEvent& event);
  void Follow(bool On);

  TTableSpec* FTableSpecObj = nullptr;  // owned
  TCustomConnection* FConnection = nullptr;
};
