// The trigger container of a connection: every committed data change of a
// dataset passes through it as a chain of bus events, each step the default
// of the one before, so that any handler can end the chain (by marking its
// event handled) or let it go on:
//   1. "4ZY07TMFF" on the container: the general triggers;
//   2. "5CPEE04P7" on the trigger object of the dataset's table (only the
//      default runs when the table has none);
//   3. "BFXU4O65O" on the container: the flush triggers;
//   4. the dataset's own ICommitDataChange stores the change, then every
//      attribute of the dataset whose name contains "HT9IAYOJY_" is deleted
//      (settings meant for one change). When storing raises, the attributes
//      stay and the error goes to the committing dataset.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "uiframework/datasets/sdataset.h"

class TMeridConnection;

// A dataset asked to commit a change it never prepared.
inline constexpr char _SDataChangeUnprepared[] = "Изменение данных не подготовлено.";

inline constexpr std::string_view kEvGeneralTrigger = "4ZY07TMFF";
inline constexpr std::string_view kEvTableTrigger = "5CPEE04P7";
inline constexpr std::string_view kEvFlushTrigger = "BFXU4O65O";
// Attributes of a dataset whose names contain this live for one change.
inline constexpr char kOneChangeAttrMark[] = "HT9IAYOJY_";

// The data of every trigger step.
struct TEvent_DataChange {
  TDataSet* DataSet = nullptr;
  TMeridDB_DataChange_Operation Operation = DC_INSERT;
};

class ITriggerContainer : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{7353A99D-590F-42B6-A566-503334F49D4A}");
  static constexpr std::string_view Name = "ITriggerContainer";
  // Runs the chain above; raises what a step raises (GetTableName of a
  // dataset without a table name included).
  virtual void CommitDataChange(TDataSet* DataSet, TMeridDB_DataChange_Operation Operation) = 0;
  virtual void RegisterGeneralTrigger(const TComEventHandler& Handler) = 0;
  virtual void RegisterTableTrigger(const std::string& TableName,
                                    const TComEventHandler& Handler) = 0;
  virtual void RegisterFlushTrigger(const TComEventHandler& Handler) = 0;
};

// Implemented by datasets that store their change at the end of the chain.
class ICommitDataChange : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{0FB9A31D-8326-4A59-B4CB-69BF2DD0BA6B}");
  static constexpr std::string_view Name = "ICommitDataChange";
  virtual void DoCommitDataChange(TMeridDB_DataChange_Operation Operation) = 0;
};

// Counts no references: it lives exactly as long as its connection, and
// frees itself (and its table trigger objects) when the connection is
// destroyed.
class TTriggerContainer : public TInterfacedSBaseClass, public ITriggerContainer {
  KALO_CLASS(TTriggerContainer, TInterfacedSBaseClass)
 public:
  explicit TTriggerContainer(TMeridConnection* Connection);

  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<ITriggerContainer>(this, iid, out);
  }
  TMeridConnection* Connection() const { return connection_; }

  void CommitDataChange(TDataSet* DataSet, TMeridDB_DataChange_Operation Operation) override;
  void RegisterGeneralTrigger(const TComEventHandler& Handler) override;
  void RegisterTableTrigger(const std::string& TableName, const TComEventHandler& Handler) override;
  void RegisterFlushTrigger(const TComEventHandler& Handler) override;

 protected:
  ~TTriggerContainer() override;

 private:
  static void TableStep(void* self, TComEvent& event);
  static void FlushStep(void* self, TComEvent& event);
  static void RecordFlush(void* self, TComEvent& event);

  TMeridConnection* connection_;
  // Table name (exact) -> the object that carries that table's handlers.
  std::map<std::string, TSBaseClass*> tableTriggers_;
};
