/*
 * Answers the application's requests for an engine-bound executor and for the use of a dataset as
 * an outside set, and wires what each needs through events. FollowExec makes an executor attach a
 * builder to its items and pass the same wiring to its sub-executors. The two filter classes hook
 * an executor's run: they watch the items that run makes and install their own handlers on the
 * flagged ones. Nobody keeps a pointer to these filters; they free themselves on the before-free
 * event of their executor.
 */
#include "dbui/rwfexec/rwf_ks_exec.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/smab.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/rwfexec/fdks_builder.h"
#include "dbui/rwfexec/rwf_linker.h"
#include "lib/objects/sobject.h"
#include "uiframework/reports/report_model.h"
#include "uiframework/reports/rwf_events.h"
#include "uiframework/reports/rwf_exec.h"
#include "uiframework/reports/rwf_executor.h"
#include "uiframework/reports/rwf_flags.h"

namespace {

TMeridDB_Connection* EngineConnection(tRWFExec* exec) {
  return dynamic_cast<TMeridDB_Connection*>(exec->Connection);
}

// The connection given with the item comes first; when it is absent or of another kind, the
// executor's is tried, and the builder may still receive null. The builder is not stored here
// because it ends with its item.
void hnd_ItemMade(void*, TComEvent& event) {
  PassEvent(event);
  auto* data = static_cast<tEvent_ItemMade*>(event.Data);
  auto* exec = static_cast<tRWFExec*>(EventObject(event));
  auto* connection = dynamic_cast<TMeridDB_Connection*>(data->Connection);
  if (connection == nullptr && exec != nullptr) connection = EngineConnection(exec);
  new tFDKSBuilder(data->Item, exec, connection);
}

void FollowExec(tRWFExec* exec);

// The sub-executor receives the same three handlers, this one included, so sub-reports nested at
// any depth are followed.
void hnd_SubExecMade(void*, TComEvent& event) {
  PassEvent(event);
  FollowExec(static_cast<tEvent_SubExec*>(event.Data)->SubExec);
}

void hnd_SubExecRun(void*, TComEvent& event) {
  PassEvent(event);
  auto* data = static_cast<tEvent_SubExec*>(event.Data);
  // A run without a source item has no node to be tied to, so no linker is made or moved.
  if (data->SourceItem != nullptr) LinkSubReport(data->SourceItem, data->SubExec, data->ExecForNode);
}

void FollowExec(tRWFExec* exec) {
  InstallEventHandler(exec, kEvItemMade, ProcToEventHandler(&hnd_ItemMade));
  InstallEventHandler(exec, kEvSubExecMade, ProcToEventHandler(&hnd_SubExecMade));
  InstallEventHandler(exec, kEvSubExecRun, ProcToEventHandler(&hnd_SubExecRun));
}

void hnd_CreateExec(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_CreateRwfExec*>(event.Data);
  auto* connection = dynamic_cast<TMeridDB_Connection*>(data->Connection);
  // Returning with Handled unset leaves a foreign connection to other handlers.
  if (connection == nullptr) return;
  data->Result = CreateRWFExec(connection);
  event.Handled = true;
}

// Passes the run event on with Made answering the nodes the run makes.
void PassRunWatchingNodes(TComEvent& event, tRWFExec* exec, const TComEventHandler& Made) {
  // The handler is installed for this one run and taken off on both ways out. Left in place, it
  // would fire again in the next run beside the newly installed one, and each flagged item would
  // be hooked twice.
  InstallEventHandler(exec, kEvItemMade, Made);
  try {
    PassEvent(event);
  } catch (...) {
    RemoveEventHandler(exec, kEvItemMade, Made);
    throw;
  }
  RemoveEventHandler(exec, kEvItemMade, Made);
}

// While a flagged node prepares or answers its set, the request layer's
// filter relation is the outside set.
class tExternalSetFilter : public objlib::tSObject {
  KALO_CLASS(tExternalSetFilter, objlib::tSObject)
 public:
  tExternalSetFilter(TRWFExecutor* executor, tMAB* relation, bool owns, int32_t record)
      : executor_(executor), relation_(relation), owns_(owns), record_(record) {
    InstallEventHandler(executor_, kEvRwfRun,
                        TComEventHandler::Bind<&tExternalSetFilter::hnd_Run>(this));
    InstallEventHandler(executor_, kEvBeforeFree,
                        TComEventHandler::Bind<&tExternalSetFilter::hnd_Gone>(this));
  }
  ~tExternalSetFilter() override {
    if (owns_) {
      TObject* object = relation_;
      mdbapi::FreeDBHandle(object);
    }
  }

 private:
  void hnd_Gone(TComEvent&) { FreeObject(this); }
  // The run's executor is known only now: its report says whether the
  // current record alone is asked for.
  void hnd_Run(TComEvent& event) {
    auto* exec = static_cast<tRWFExec*>(event.Data);
    // Select narrows relation_ itself, so restricted_ keeps the step from being repeated in later
    // runs. A record number of 0 means there is no current record, and the relation then stays
    // whole.
    if (!restricted_ && record_ > 0 && exec->Report() != nullptr &&
        (exec->Report()->Flags & efRecord) != 0) {
      restricted_ = true;
      mdbapi::Select(relation_, opAnd, slEqual, 0, &record_, nullptr);
    }
    PassRunWatchingNodes(event, exec, TComEventHandler::Bind<&tExternalSetFilter::hnd_ItemMade>(this));
  }
  void hnd_ItemMade(TComEvent& event) {
    // Passing on first lets the executor's own handler attach the builder. The handlers installed
    // below then sit in front of the builder's, and hnd_Filtered reaches it through PassEvent with
    // the filter already set.
    PassEvent(event);
    tFDItemDS* item = static_cast<tEvent_ItemMade*>(event.Data)->Item;
    if ((item->Node->Flags & nfExtUse) == 0) return;
    const TComEventHandler filtered = TComEventHandler::Bind<&tExternalSetFilter::hnd_Filtered>(this);
    InstallEventHandler(item, kEvNodeSet, filtered);
    InstallEventHandler(item, kEvItemPrepare, filtered);
  }
  // hFilterTable is shared by the whole request layer, and filtered calls can nest when one node
  // asks another for its set. The earlier value is therefore put back instead of null, also when
  // the inner handler throws; otherwise unrelated requests would be filtered by this relation.
  void hnd_Filtered(TComEvent& event) {
    tMAB* previous = mdbapi::hFilterTable;
    mdbapi::hFilterTable = relation_;
    try {
      PassEvent(event);
    } catch (...) {
      mdbapi::hFilterTable = previous;
      throw;
    }
    mdbapi::hFilterTable = previous;
  }

  TRWFExecutor* executor_;
  tMAB* relation_;
  bool owns_;
  int32_t record_;
  bool restricted_ = false;
};

// Nodes flagged as externally ordered take the order of the caller's
// dataset first, then their own sort fields.
class TExternalOrderFilter : public TSBaseClass {
  KALO_CLASS(TExternalOrderFilter, TSBaseClass)
 public:
  TExternalOrderFilter(TMeridDB_Table* dataset, TRWFExecutor* executor)
      : dataset_(dataset), executor_(executor) {
    InstallEventHandler(executor_, kEvRwfRun,
                        TComEventHandler::Bind<&TExternalOrderFilter::hnd_Run>(this));
    InstallEventHandler(executor_, kEvBeforeFree,
                        TComEventHandler::Bind<&TExternalOrderFilter::hnd_Gone>(this));
  }

 private:
  void hnd_Gone(TComEvent&) { FreeObject(this); }
  void hnd_Run(TComEvent& event) {
    PassRunWatchingNodes(event, static_cast<tRWFExec*>(event.Data),
                         TComEventHandler::Bind<&TExternalOrderFilter::hnd_ItemMade>(this));
  }
  void hnd_ItemMade(TComEvent& event) {
    PassEvent(event);
    tFDItemDS* item = static_cast<tEvent_ItemMade*>(event.Data)->Item;
    if ((item->Node->Flags & nfExtSort) == 0) return;
    InstallEventHandler(item, kEvNodeOrder,
                        TComEventHandler::Bind<&TExternalOrderFilter::hnd_Order>(this));
  }
  // Builds one key list from the dataset's keys and the node's own, where a negative number means
  // descending. A dataset key on a field the node sorts by itself is dropped, so the node's
  // direction wins: outside keys 3, -2 and own keys 2, 5 give 3, 2, 5. Handled is set before the
  // early return, so a table with fewer than two records also counts as ordered.
  void hnd_Order(TComEvent& event) {
    event.Handled = true;
    auto* data = static_cast<tEvent_NodeOrder*>(event.Data);
    tTabSelect* table = data->Table;
    tTabSelect* source = dataset_->Selection();
    if (table == nullptr || source == nullptr || table->tItemNum() < 2) return;
    const std::vector<int16_t>& outside = source->SortKeys();
    std::vector<int16_t> own;
    if (data->Node->Node->SortList != nullptr) own = data->Node->Node->SortList->Fields;
    auto field = [](int16_t key) { return static_cast<int16_t>(key < 0 ? -key : key); };
    // Keys on fields of merged tables need the dataset's merges here too.
    tIARecord* record = source->Record();
    if (!outside.empty() && record != nullptr && record->IsCompaund()) {
      // An outside key numbered above this count points into a merged table: with a count of 10,
      // key -12 means field 12 and brings the merges over. Keys of 10 or less need no merge.
      const int16_t first = record->GetOwnRecFromNum(1)->FieldNum();
      if (std::any_of(outside.begin(), outside.end(), [&](int16_t k) { return field(k) > first; }))
        table->CopyMerge(source);
    }
    std::vector<int16_t> keys;
    for (int16_t key : outside) {
      const bool sortedByNode = std::any_of(own.begin(), own.end(),
                                            [&](int16_t k) { return field(k) == field(key); });
      if (!sortedByNode) keys.push_back(key);
    }
    keys.insert(keys.end(), own.begin(), own.end());
    // The table takes a limited number of sort fields. Keys beyond it fall off the end of the
    // list, so the node's own fields are lost before the dataset's.
    const int room = table->CalcNumSortField();
    for (size_t i = 0; i < keys.size() && static_cast<int>(i) < room; ++i) {
      table->SetSortFieldByNum(field(keys[i]), keys[i] < 0 ? stDescend : stAscend);
    }
    table->Sort();
  }

  TMeridDB_Table* dataset_;
  TRWFExecutor* executor_;
};

void hnd_UseExtParam(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_RwfDataset*>(event.Data);
  auto* dataset = dynamic_cast<TMeridDB_Table*>(data->Dataset);
  if (dataset == nullptr || data->Executor == nullptr) return;
  tTabSelect* table = dataset->Selection();
  if (table == nullptr) return;
  tMAB* relation = mdbapi::DBTableToRel(table);
  int32_t record = 0;
  // An empty table gives no current record: the whole relation is used.
  if (table->tItemNum() > 0 && dataset->RecNo() > 0) {
    // ConvPosToFiz works on the current position, so the table is moved to the dataset's record
    // and then back. Without the return, asking for a report would shift the caller's selection.
    const int32_t position = table->tGetPos();
    table->tGotoNum(dataset->RecNo());
    record = table->ConvPosToFiz();
    table->tGotoNum(position);
  }
  // The relation was made here, so its ownership passes to the filter, whose destructor frees it.
  CreateExternalSetFilter(data->Executor, relation, true, record);
  // The order filter keeps a plain pointer to the dataset and reads its selection when a node is
  // ordered, so the dataset has to live through the executor's runs.
  if (table->Sorted) new TExternalOrderFilter(dataset, data->Executor);
  event.Handled = true;
}

}  // namespace

tRWFExec* CreateRWFExec(TMeridDB_Connection* Connection) {
  auto* exec = new tRWFExec(0);
  exec->Connection = Connection;
  // The handlers must be in place before the first run, since an item gets its builder at the
  // moment it is made.
  FollowExec(exec);
  return exec;
}

void CreateExternalSetFilter(TRWFExecutor* Executor, tMAB* Relation, bool Owns, int32_t Record) {
  new tExternalSetFilter(Executor, Relation, Owns, Record);
}

void InstallRWFHandlers(bool Install) {
  SetupAppEventHandler(kEvCreateRwfExec, ProcToEventHandler(&hnd_CreateExec), Install);
  SetupAppEventHandler(kEvUseExtRwfParam, ProcToEventHandler(&hnd_UseExtParam), Install);
}
