/*
 * Builds a dataset's structure from a table spec on each opening: DoBeforeOpen turns the field
 * specs into definitions, and InternalOpen later applies the specs to the fields. TMemoryDataSet
 * holds its spec twice, as an owned object and as the interface pointer that the base class reads,
 * and set_TableSpecObj keeps the two in step. Connection events switch the schema behind the spec
 * on and off, and may close the dataset.
 */
#include "uiframework/datasets/memory_dataset.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/components/table_factory.h"
#include "uiframework/datasets/mdb_field_setup.h"
#include "uiframework/datasets/mdb_fields.h"
#include "uiframework/datasets/sconnection.h"

// --- TBaseMemoryDataSet ---

TField* TBaseMemoryDataSet::CreateFieldOfType(TFieldType DataType, TComponent* AOwner) {
  return CreateMeridDBField(DataType, AOwner);
}

bool TBaseMemoryDataSet::GetFieldData(const TField* Field, void* Buffer) {
  bool present = TInMemoryDataSet::GetFieldData(Field, Buffer);
  // Only the question without a buffer is refined; a read into a buffer gets the base class's
  // answer. Booleans are left out because a stored false is a zero and would count as empty.
  if (present && Buffer == nullptr && Field->DataType() != ftBoolean)
    return !SFieldIsNull(const_cast<TField*>(Field));
  return present;
}

void TBaseMemoryDataSet::DoBeforeOpen() {
  Contract(FTableSpec != nullptr, "Не задано описание таблицы набора данных " + Name());
  TInMemoryDataSet::DoBeforeOpen();
  // Definitions from an earlier opening would otherwise be doubled.
  FieldDefs()->Clear();
  for (int i = 0; i < FTableSpec->GetFieldSpecCount(); ++i) {
    ComPtr<IFieldSpec> spec = FTableSpec->GetFieldSpec(i);
    TFieldDef* def = FieldDefs()->AddFieldDef();
    def->SetName(spec->GetFieldName());
    SetupFieldDef(def, spec.get());
  }
}

void TBaseMemoryDataSet::InternalOpen() {
  Contract(FTableSpec != nullptr, "Не задано описание таблицы набора данных " + Name());
  TInMemoryDataSet::InternalOpen();
  // Specs are matched to fields by name, not by position.
  for (TField* field : *Fields())
    SetupField(field, GetFieldSpecByName(FTableSpec.get(), field->FieldName()).get());
}

// --- TMemoryDataSet ---

TMemoryDataSet::~TMemoryDataSet() {
  Destroying();
  Close();
  Follow(false);
  // The interface pointer refers to the object freed on the next line, so it must be released
  // first.
  FTableSpec.Reset();
  FreeObject(FTableSpecObj);
}

TTableSpec* TMemoryDataSet::get_TableSpecObj() {
  if (FTableSpecObj == nullptr) set_TableSpecObj(new TTableSpec());
  return FTableSpecObj;
}

void TMemoryDataSet::set_TableSpecObj(TTableSpec* Spec) {
  // Without this test, setting the current spec again would free it and then keep the dead
  // pointer.
  if (Spec == FTableSpecObj) return;
  FTableSpec.Reset();
  FreeObject(FTableSpecObj);
  FTableSpecObj = Spec;
  if (Spec == nullptr) return;
  Spec->set_DBSchemaSpecObject(FConnection);
  FTableSpec = ComPtr<ITableSpec>(Spec);
}

// Works on the current FConnection, so a change of connection calls it with false before the
// pointer changes and with true after.
void TMemoryDataSet::Follow(bool On) {
  if (FConnection == nullptr) return;
  SetupEventHandler(FConnection, kEvConnectChange,
                    TComEventHandler::Bind<&TMemoryDataSet::hnd_ConnectChange>(this), On);
  SetupEventHandler(FConnection, kEvBeforeFree,
                    TComEventHandler::Bind<&TMemoryDataSet::hnd_ConnectionFree>(this), On);
}

void TMemoryDataSet::set_Connection(TCustomConnection* Value) {
  if (Value == FConnection) return;
  Follow(false);
  if (FTableSpecObj != nullptr) FTableSpecObj->set_DBSchemaSpecObject(nullptr);
  FConnection = Value;
  Follow(true);
  if (FTableSpecObj != nullptr) FTableSpecObj->set_DBSchemaSpecObject(Value);
}

void TMemoryDataSet::hnd_ConnectChange(TComEvent& event) {
  PassEvent(event);
  if (FTableSpecObj == nullptr) return;
  if (static_cast<TEvent_Connection_ConnectChange*>(event.Data)->Connecting) {
    ComPtr<IDBSchemaSpec> schema;
    if (auto* merid = As<TMeridConnection>(FConnection))
      Supports(merid->GetDBSchemaSpecObject(), IDBSchemaSpec::IID, schema);
    // schema is still null here when the connection is not a TMeridConnection or offers no schema.
    FTableSpecObj->TurnOnDBSchemaSpec(schema.get());
  } else {
    // Closing comes first, while the spec still has its schema; a dataset whose specs do not need
    // the schema stays open.
    if (FTableSpecObj->get_DependenceOnDBSchemaSpec()) Close();
    FTableSpecObj->TurnOnDBSchemaSpec(nullptr);
  }
}

void TMemoryDataSet::hnd_ConnectionFree(TComEvent& event) {
  PassEvent(event);
  // With the pointer cleared, a later Follow(false), as in the destructor, returns at once and
  // does not touch the freed connection.
  FConnection = nullptr;
  if (FTableSpecObj != nullptr) FTableSpecObj->set_DBSchemaSpecObject(nullptr);
}

void TMemoryDataSet::SetActive(bool Value) {
  // While the component is loading the test is skipped, since the spec arrives only in Loaded.
  if ((ComponentState() & csLoading) == 0 && Value && !Active() &&
      (FTableSpec == nullptr || FTableSpec->GetFieldSpecCount() == 0))
    throw ELog(ESException(_SNeedOneField), 1);
  TBaseMemoryDataSet::SetActive(Value);
}

void TMemoryDataSet::Loaded() {
  set_TableSpecObj(LoadTableSpec(this, FConnection));
  TBaseMemoryDataSet::Loaded();
}

void TMemoryDataSet::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TBaseMemoryDataSet::GetChildren(Proc, Root);
  // Passes the member and not get_TableSpecObj(), so that saving does not create a spec.
  SaveTableSpec(FTableSpecObj, this, Proc);
}
