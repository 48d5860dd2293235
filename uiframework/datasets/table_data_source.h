// TTableDataSource: the data source that forms put down in place of a
// dataset. Given a connection and a table name it creates, owns and
// configures its dataset ("DataSet"), opens it at an idle moment, keeps the
// dataset's named requests as factories in a storage component between
// sessions, and adds calculated fields described by a table spec.
// Published: Active, TableName, Connection, JointChange, NoIdleOpen, and
// the data source's own but DataSet (made here, never stored).
#pragma once

#include <string>
#include <string_view>

#include "descriptions/schema/schema_items.h"
#include "platform/classes/custom_connection.h"
#include "platform/classes/dataset.h"

class TStringList;

// On the data source: the dataset binds its fields (data:
// TEvent_DataSet_Notify; default: a calculated field per field spec of the
// table spec); calculate the fields (data: TEvent_DataSet_Notify; no
// default).
inline constexpr std::string_view kEvTableSourceCreateFields = "50GPJVIG9";
inline constexpr std::string_view kEvTableSourceCalcFields = "D5YRI16P5";
// Requests whose names begin so are the program's own and never stored.
inline constexpr char kUnsavedRequestPrefix[] = "ADS5LRZPD_";
inline constexpr char _SCantCreateFieldOfType[] = "Создавать поля типа \"%s\" запрещено.";

// A field for the field spec (named by its field name, sized by the DB
// layer's rule); EError _SCantCreateFieldOfType for a type without one.
TField* CreateFieldByFieldSpec(TComponent* Owner, IFieldSpec* FieldSpec);

class TTableDataSource : public TDataSource {
  KALO_CLASS(TTableDataSource, TDataSource)
 public:
  explicit TTableDataSource(TComponent* AOwner = nullptr);
  ~TTableDataSource() override;

  // While loading only the stored value counts.
  bool Active() const;
  // While loading: stored for Loaded. Otherwise false closes at once; true
  // opens at once at design time, else at the first idle pass at which no
  // master needs an update.
  void SetActive(bool Value);
  // After reading: the stored requests go into the dataset, the calculated
  // fields' spec is read from its child, and a stored Active opens the
  // dataset (at once with NoIdleOpen, else as SetActive).
  void Loaded() override;

  // The dataset's connection; nil without a dataset.
  TCustomConnection* Connection() const;
  // A connection with IMeridConnection gets a dataset of its own (another
  // one replaces it); nil or one without the interface leaves none.
  void SetConnection(TCustomConnection* Value);
  std::string TableName() const;
  // Closes and renames the dataset when it differs, then loads the stored
  // requests.
  void SetTableName(const std::string& Value);

  bool JointChange() const { return FJointChange; }
  // On: the detail and its masters change as one unit (not read-only).
  void SetJointChange(bool Value);
  bool ReadOnly() const { return FReadOnly; }
  // On: no joint change.
  void SetReadOnly(bool Value);
  bool NoIdleOpen() const { return FNoIdleOpen; }
  void SetNoIdleOpen(bool Value) { FNoIdleOpen = Value; }

  // Nil: the data source itself keeps the requests.
  TComponent* RequestsStorage() const;
  void SetRequestsStorage(TComponent* Value);
  // Each request of the dataset becomes a factory in the storage under its
  // name, replacing a factory of that name (only while the storage is not
  // loading and the connection is connected). Left out: names beginning
  // with kUnsavedRequestPrefix, and names that cannot name a component (the
  // program's own requests, such as the synchronizers').
  void SaveRequestsToFactories();
  // With a connected connection and a table name, an empty request list of
  // the dataset gets the requests of the storage's factories; one that no
  // longer fits the schema is logged and kept leniently (its invalid nodes
  // are left out when the requests are validated).
  void LoadRequests();
  // The requests go to factories; then each request factory of the storage
  // is handed to Proc and, with a connected connection (whose dataset holds
  // the requests), freed.
  void SaveRequests(const TGetChildProc& Proc);

  // Written with the data source: its request factories and, when it has
  // fields, the calculated fields' spec. Read children are its own.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return this; }

  // The calculated fields' spec, made empty on first use.
  TTableSpec* get_TableSpec();

 private:
  void CreateDataSet(TCustomConnection* Connection);
  void DestroyDataSet();
  void InitDataSet();
  // On: the dataset gets request presets and a data-change handler in
  // mode 254 where it lacks them; off: both go.
  void SetupJointChange(bool On);
  void OpenThroughIdle();
  bool Loading() const;
  // The dataset's request list; nil without a dataset or IMeridRequests.
  TStringList* RequestList() const;
  // The storage is not loading and the connection is connected.
  bool StorageReady() const;
  void hnd_DataEvent(TComEvent& event);
  void hnd_BindFields(TComEvent& event);
  void hnd_CalcFields(TComEvent& event);
  void hnd_FieldSpec(TComEvent& event);
  static void DefaultCreateFields(void* self, TComEvent& event);

  bool FStoredActive = false;
  std::string FTableName;
  TComponent* FRequestsStorage = nullptr;
  Owned<TTableSpec> FTableSpec;
  bool FNoIdleOpen = false;
  bool FJointChange = false;
  bool FReadOnly = false;
};
