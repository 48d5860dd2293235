/*
 * Keeps a sub-report's flagged nodes within the records of the main report's node that runs it.
 * LinkSubReport finds or makes the linker, hnd_RunStart hooks suitable items, and hnd_Filtered
 * puts the parent's relation into the request layer's shared filter while such an item prepares or
 * answers its set. The relation is made on first need and cached; a new binding drops it, and in
 * row mode so does the freeing of a hooked item's data.
 */
#include "dbui/rwfexec/rwf_linker.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/smab.h"
#include "dbui/rwfexec/fdks_builder.h"
#include "uiframework/reports/report_model.h"
#include "uiframework/reports/rwf_events.h"
#include "uiframework/reports/rwf_exec.h"
#include "uiframework/reports/rwf_flags.h"

void LinkSubReport(tFDItemDS* Parent, tRWFExec* Sub, bool SetMode) {
  // The search is an event on the sub executor: a linker already there answers through hnd_Find
  // and has rebound itself by the time SendEvent returns. Making another one would hook the same
  // items twice.
  tEvent_FindLinker find{Parent, SetMode, nullptr};
  SendEvent(Sub, kEvFindLinker, &find);
  if (find.Linker == nullptr) new tRwfLinker(Parent, Sub, SetMode);
}

tRwfLinker::tRwfLinker(tFDItemDS* Parent, tRWFExec* Sub, bool SetMode)
    : parent_(Parent), sub_(Sub), setMode_(SetMode) {
  Watch(true);
  InstallEventHandler(sub_, kEvFindLinker, TComEventHandler::Bind<&tRwfLinker::hnd_Find>(this));
  InstallEventHandler(sub_, kEvRunStart, TComEventHandler::Bind<&tRwfLinker::hnd_RunStart>(this));
  InstallEventHandler(sub_, kEvBeforeFree, TComEventHandler::Bind<&tRwfLinker::hnd_Gone>(this));
}

tRwfLinker::~tRwfLinker() {
  for (tFDItemDS* item : hooked_) Unhook(item);
  RemoveEventHandler(sub_, kEvFindLinker, TComEventHandler::Bind<&tRwfLinker::hnd_Find>(this));
  RemoveEventHandler(sub_, kEvRunStart, TComEventHandler::Bind<&tRwfLinker::hnd_RunStart>(this));
  RemoveEventHandler(sub_, kEvBeforeFree, TComEventHandler::Bind<&tRwfLinker::hnd_Gone>(this));
  Watch(false);
  DropRelation();
}

void tRwfLinker::Watch(bool install) {
  if (parent_ != nullptr)
    SetupEventHandler(parent_, kEvBeforeFree, TComEventHandler::Bind<&tRwfLinker::hnd_Gone>(this),
                      install);
}

void tRwfLinker::hnd_Gone(TComEvent&) { FreeObject(this); }

void tRwfLinker::hnd_Find(TComEvent& event) {
  auto* data = static_cast<tEvent_FindLinker*>(event.Data);
  data->Linker = this;
  event.Handled = true;
  // The before-free watch must follow the parent. Left on the old node, it would free the linker
  // when that node goes and miss the end of the new one.
  if (data->Parent != parent_) {
    Watch(false);
    parent_ = data->Parent;
    Watch(true);
  }
  setMode_ = data->SetMode;
  // The cached relation belongs to the earlier parent, row or mode, so it is dropped even when the
  // parent stays the same.
  DropRelation();
}

void tRwfLinker::Unhook(tFDItemDS* item) {
  const TComEventHandler filtered = TComEventHandler::Bind<&tRwfLinker::hnd_Filtered>(this);
  RemoveEventHandler(item, kEvNodeSet, filtered);
  RemoveEventHandler(item, kEvItemPrepare, filtered);
  RemoveEventHandler(item, kEvItemFree, TComEventHandler::Bind<&tRwfLinker::hnd_Free>(this));
  RemoveEventHandler(item, kEvBeforeFree, TComEventHandler::Bind<&tRwfLinker::hnd_Free>(this));
}

void tRwfLinker::hnd_RunStart(TComEvent& event) {
  PassEvent(event);
  tFDItemDS* item = static_cast<tEvent_RunItem*>(event.Data)->Item;
  auto known = std::find(hooked_.begin(), hooked_.end(), item);
  // An item met again is unhooked before the tests below. It is then never hooked twice, and one
  // that no longer qualifies stays without the filter.
  if (known != hooked_.end()) {
    Unhook(item);
    hooked_.erase(known);
  }
  if ((item->Node->Flags & nfExtUse) == 0 || parent_ == nullptr) return;
  TObject* own = item->Node->Table();
  TObject* chief = parent_->Node->Table();
  if (own == nullptr || own != chief) return;
  const TComEventHandler filtered = TComEventHandler::Bind<&tRwfLinker::hnd_Filtered>(this);
  InstallEventHandler(item, kEvNodeSet, filtered);
  InstallEventHandler(item, kEvItemPrepare, filtered);
  InstallEventHandler(item, kEvItemFree, TComEventHandler::Bind<&tRwfLinker::hnd_Free>(this));
  // A node that goes is forgotten (the sub executor may live on).
  InstallEventHandler(item, kEvBeforeFree, TComEventHandler::Bind<&tRwfLinker::hnd_Free>(this));
  hooked_.push_back(item);
}

void tRwfLinker::hnd_Filtered(TComEvent& event) {
  tMAB* previous = mdbapi::hFilterTable;
  // Relation() is evaluated before the assignment, so the parent's set is requested under the
  // previous filter, and a throw from it leaves hFilterTable unchanged.
  mdbapi::hFilterTable = Relation();
  try {
    PassEvent(event);
  } catch (...) {
    mdbapi::hFilterTable = previous;
    throw;
  }
  mdbapi::hFilterTable = previous;
}

void tRwfLinker::hnd_Free(TComEvent& event) {
  if (EventId(event) == kEvBeforeFree) {
    auto* item = static_cast<tFDItemDS*>(EventObject(event));
    // An item that is going is struck from the list; otherwise the destructor would call Unhook on
    // a freed object.
    auto known = std::find(hooked_.begin(), hooked_.end(), item);
    if (known != hooked_.end()) hooked_.erase(known);
    return;
  }
  // The next row of the parent needs its own relation; the builder still
  // frees its data (the event goes on).
  if (!setMode_) DropRelation();
  PassEvent(event);
}

void tRwfLinker::DropRelation() {
  TObject* object = relation_;
  mdbapi::FreeDBHandle(object);
  relation_ = nullptr;
}

// Starts from the parent table's prefiltered relation. Set mode intersects it with the parent's
// set; row mode selects the one record, so a row id of 42 leaves record 42 alone. Without a parent
// table, set mode uses the answer by itself and row mode gives null.
tMAB* tRwfLinker::Relation() {
  if (relation_ != nullptr || parent_ == nullptr) return relation_;
  tFDItem* node = parent_->Node;
  if (node->Table() != nullptr) {
    relation_ = mdbapi::GetPreFilteredRelTable(mdbapi::DescrOf(node->Table()), sub_->Flag != 0);
  }
  if (setMode_) {
    tEvent_NodeSet set = RequestNodeSet(parent_, parent_);
    if (set.Answer != nullptr) {
      if (relation_ != nullptr) {
        mdbapi::LogicOper(opAnd, relation_, set.Answer);
      } else {
        // A kept answer stays its giver's, so it is copied. Any other is taken over, and the slot
        // is cleared so that ReleaseNodeSet does not free the relation now held here.
        relation_ = set.Keep ? mdbapi::CopyRelTable(set.Answer) : set.Answer;
        if (!set.Keep) set.Answer = nullptr;
      }
    }
    ReleaseNodeSet(set);
  } else if (relation_ != nullptr) {
    const int32_t row = static_cast<int32_t>(parent_->GetRowId());
    mdbapi::Select(relation_, opAnd, slEqual, 0, &row, nullptr);
  }
  return relation_;
}
