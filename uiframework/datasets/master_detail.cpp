/*
 * Routes the movement of master datasets to a detail dataset through events. Expectants report
 * when a master source's dataset appears or goes, and the callbacks then hook the link and the
 * handler to its master controller. Controller events change a link's FNeedUpdate; on a master
 * change the handler asks the detail by kEvDetailNeedUpdate, checks that the masters are settled
 * and sends kEvDetailDoUpdate, which clears the flags. PrepostMasters works apart from this and
 * posts masters still in insert state.
 */
#include "uiframework/datasets/master_detail.h"

#include <algorithm>
#include <cassert>

#include "core/bus/bus.h"
#include "core/refs/obj_ref.h"
#include "descriptions/components/object_attributes.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/dataset_expectant.h"
#include "uiframework/datasets/flag_scope.h"
#include "uiframework/datasets/handle_post_error.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/master_controller.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/tarq_utils.h"

namespace {

// Answers false and leaves Fields as it was when Owner is null or lacks IMasterFields, so a caller
// starting with an empty vector can ignore the result.
bool MasterFieldsOf(TObject* Owner, std::vector<std::string>& Fields) {
  ComPtr<IMasterFields> intf;
  if (Owner == nullptr || !Supports(Owner, IMasterFields::IID, intf)) return false;
  Fields = intf->GetMasterFields();
  return true;
}

// The record controller of the master pre-posts its record.
class TPrepostClosure : public TInterfacedObject, public IPostClosure {
  KALO_CLASS(TPrepostClosure, TInterfacedObject)
 public:
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IPostClosure>(this, iid, out);
  }
  void Execute(TDataSet* DataSet) override { GetRecordController(DataSet)->PrepostData(false); }
};

// Result arrives as true, so a dataset without a table spec keeps that answer. With a spec but no
// primary key it becomes false; with key "ID" and Fields {"Name", "Id"} it is true, since case is
// ignored.
void DefaultNeedPrepost(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_NeedPrepostMasterByField*>(event.Data);
  ComPtr<ITableSpec> table;
  if (!TryExtractTableSpec(data->DataSet, table)) return;
  ComPtr<IFieldSpec> key = table->GetPrimaryKey();
  if (!key) {
    data->Result = false;
    return;
  }
  const std::string name = key->GetFieldName();
  data->Result = std::any_of(data->Fields.begin(), data->Fields.end(),
                             [&](const std::string& f) { return AnsiSameText(f, name); });
}

}  // namespace

// --- Handler ---

TMasterDetailHandler::TMasterDetailHandler(TDataSet* DataSet) : FDataSet(DataSet) {}

std::vector<TObject*> TMasterDetailHandler::OwnersOf(TDataSource* Source) const {
  std::vector<TObject*> owners;
  auto [from, to] = FOwners.equal_range(Source);
  for (auto it = from; it != to; ++it) owners.push_back(it->second);
  return owners;
}

// Each call records an owner, but only the first for a Source sends the event and makes an
// expectant. Two links on one source share that expectant.
void TMasterDetailHandler::AddMasterDataSource(TDataSource* Source, TObject* Owner) {
  FOwners.emplace(Source, Owner);
  if (std::find(FMasterSources.begin(), FMasterSources.end(), Source) != FMasterSources.end())
    return;
  FMasterSources.push_back(Source);
  TEvent_MasterDataSource data{Source};
  SendEvent(FDataSet, kEvMasterSourceAdded, &data);
  InstallEventHandler(Source, kEvBeforeFree,
                      TComEventHandler::Bind<&TMasterDetailHandler::hnd_SourceFree>(this));
  FExpectants[Source] = new TDataSetExpectant(
      this, TDataSetAppearanceCallBack::Bind<&TMasterDetailHandler::MasterDataSet>(this), Source);
}

void TMasterDetailHandler::RemoveMasterDataSource(TDataSource* Source, TObject* Owner) {
  if (Source == nullptr) return;
  auto [from, to] = FOwners.equal_range(Source);
  // One pair goes per call, even if the owner was added twice, so each removal balances one
  // addition.
  auto entry = std::find_if(from, to, [&](const auto& pair) { return pair.second == Owner; });
  if (entry == to) return;
  FOwners.erase(entry);
  if (FOwners.count(Source) > 0) return;
  // Dropped before the event is sent, so that a listener reading MasterSources no longer finds the
  // source.
  DropSource(Source);
  TEvent_MasterDataSource data{Source};
  SendEvent(FDataSet, kEvMasterSourceRemoved, &data);
}

void TMasterDetailHandler::DropSource(TDataSource* Source) {
  FMasterSources.erase(std::remove(FMasterSources.begin(), FMasterSources.end(), Source),
                       FMasterSources.end());
  FOwners.erase(Source);
  RemoveEventHandler(Source, kEvBeforeFree,
                     TComEventHandler::Bind<&TMasterDetailHandler::hnd_SourceFree>(this));
  auto expectant = FExpectants.find(Source);
  if (expectant == FExpectants.end()) return;
  // A removed master no longer moves the detail.
  if (Source->DataSet() != nullptr) MasterDataSet(Source->DataSet(), false);
  FreeObject(expectant->second);
  FExpectants.erase(expectant);
}

// The source is being freed, so the pointer serves only as a key here. No removed event is sent,
// and a link's later RemoveMasterDataSource finds no owner entry and returns early.
void TMasterDetailHandler::hnd_SourceFree(TComEvent& event) {
  auto* source = static_cast<TDataSource*>(EventObject(event));
  FMasterSources.erase(std::remove(FMasterSources.begin(), FMasterSources.end(), source),
                       FMasterSources.end());
  FOwners.erase(source);
  FExpectants.erase(source);  // it frees itself with the source
}

void TMasterDetailHandler::MasterDataSet(TDataSet* DataSet, bool Appears) {
  SetupEventHandler(GetMasterController(DataSet), kEvMasterChanged,
                    TComEventHandler::Bind<&TMasterDetailHandler::hnd_MasterChanged>(this), Appears);
}

// Both tests must pass. If C is the detail of B and B that of A, C waits while B still needs A's
// data; otherwise C would be read for a B record about to be replaced.
void TMasterDetailHandler::hnd_MasterChanged(TComEvent&) {
  if (DetailDataSetNeedUpdate(FDataSet) && !MastersNeedUpdate()) DetailDataSetDoUpdate(FDataSet);
}

bool TMasterDetailHandler::MastersNeedUpdate() {
  for (TDataSource* source : FMasterSources) {
    TDataSet* master = source->DataSet();
    // The last test asks the master in its own role as detail, which reaches the masters above it
    // through its links. Without master sources the answer is false.
    if (master == nullptr || !master->Active() || DetailDataSetNeedUpdate(master)) return true;
  }
  return false;
}

TMasterDetailHandler* FindMasterDetailHandler(TDataSet* DataSet) {
  return static_cast<TMasterDetailHandler*>(GetAttrAsObject(DataSet, kMasterDetailHandlerAttr));
}

TMasterDetailHandler* GetMasterDetailHandler(TDataSet* DataSet) {
  if (TMasterDetailHandler* handler = FindMasterDetailHandler(DataSet)) return handler;
  Owned<TMasterDetailHandler> handler = MakeOwned<TMasterDetailHandler>(DataSet);
  SetAttrAsObject(DataSet, kMasterDetailHandlerAttr, handler.get(), true);
  return handler.release();
}

// --- Link ---

TMasterDetailLink::TMasterDetailLink(TDataSet* DataSet, TDetailLinkMode Mode,
                                     TDataSource* MasterSource, TObject* Owner)
    : FOwner(Owner), FDataSet(DataSet), FMode(Mode), FMasterSource(MasterSource) {
  assert(MasterSource != nullptr);
  AssignObjRef(this, FHandler, GetMasterDetailHandler(DataSet));
  FHandler->AddMasterDataSource(MasterSource, Owner);
  InstallEventHandler(DataSet, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(DataSet, kEvDetailNeedUpdate,
                      TComEventHandler::Bind<&TMasterDetailLink::hnd_NeedUpdate>(this));
  InstallEventHandler(DataSet, kEvDetailDoUpdate,
                      TComEventHandler::Bind<&TMasterDetailLink::hnd_DoUpdate>(this));
  new TDataSetExpectant(
      this, TDataSetAppearanceCallBack::Bind<&TMasterDetailLink::MasterDataSet>(this),
      MasterSource);
}

TMasterDetailLink::~TMasterDetailLink() {
  if (FHandler != nullptr) FHandler->RemoveMasterDataSource(FMasterSource, FOwner);
}

// Installing and removing share this one list, so whatever is hooked to a controller is unhooked
// when its dataset leaves the source.
void TMasterDetailLink::SetupController(TMasterController* Controller, bool Install) {
  SetupEventHandler(Controller, kEvMasterFieldChanged,
                    TComEventHandler::Bind<&TMasterDetailLink::hnd_FieldChanged>(this), Install);
  SetupEventHandler(Controller, kEvMasterRecordChanged,
                    TComEventHandler::Bind<&TMasterDetailLink::hnd_RecordChanged>(this), Install);
  SetupEventHandler(Controller, kEvMasterSelectionChanged,
                    TComEventHandler::Bind<&TMasterDetailLink::hnd_SelectionChanged>(this),
                    Install);
  SetupEventHandler(Controller, kEvBeforeFree,
                    TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this), Install);
}

void TMasterDetailLink::MasterDataSet(TDataSet* DataSet, bool Appears) {
  SetupController(GetMasterController(DataSet), Appears);
}

void TMasterDetailLink::hnd_FieldChanged(TComEvent& event) {
  if (FNeedUpdate) return;
  TField* field = static_cast<TEvent_MasterFieldChanged*>(event.Data)->Field;
  std::vector<std::string> fields;
  if (field == nullptr || !MasterFieldsOf(FOwner, fields)) return;
  FNeedUpdate = std::any_of(fields.begin(), fields.end(), [&](const std::string& name) {
    return AnsiSameText(name, field->FieldName());
  });
}

void TMasterDetailLink::hnd_RecordChanged(TComEvent&) {
  // With dlmByDataSet a record change alone asks for nothing, though a need noted earlier is kept.
  FNeedUpdate = FNeedUpdate || FMode == dlmByRecord;
}

void TMasterDetailLink::hnd_SelectionChanged(TComEvent&) {
  TDataSet* master = FMasterSource->DataSet();
  if (master == nullptr || !master->Active()) {
    FNeedUpdate = false;
    return;
  }
  Variant refreshing = master->get_Attr(kIdleRefreshingAttr);
  // Unlike the field and record handlers, this one overwrites the flag: a missing, empty or false
  // attribute sets it, a true one clears even an earlier need.
  FNeedUpdate = refreshing.IsNull() || refreshing.IsEmpty() || !refreshing.ToBoolean();
}

void TMasterDetailLink::hnd_NeedUpdate(TComEvent& event) {
  // When masters and details form a ring, the question comes back to a link already asking; FBusy
  // ends it there, with the answer untouched.
  if (FBusy) return;
  TFlagScope busy(FBusy);
  bool& answer = *static_cast<bool*>(event.Data);
  TDataSet* master = FMasterSource->DataSet();
  // Several links of one detail share this bool, so each may only turn it to true. A yes also
  // spares the walk up the chain.
  answer = answer || FNeedUpdate || (master != nullptr && DetailDataSetNeedUpdate(master));
}

void TMasterDetailLink::hnd_DoUpdate(TComEvent& event) {
  if (FBusy) return;
  TFlagScope busy(FBusy);
  // Cleared before the event goes on, so that a master change noted during the re-read survives
  // for the next question.
  FNeedUpdate = false;
  PassEvent(event);
}

// --- Routines ---

bool DetailDataSetNeedUpdate(TDataSet* DataSet) {
  bool answer = false;
  SendEvent(DataSet, kEvDetailNeedUpdate, &answer);
  return answer;
}

void DetailDataSetDoUpdate(TDataSet* DataSet) { SendEvent(DataSet, kEvDetailDoUpdate, nullptr); }

void UpdateLinks(TObject* Object) { GetMasterController(ExtractDataSet(Object))->SendSelectionChanged(); }

ComPtr<IMasterFields> GetIMasterFields(TObject* Object) {
  ComPtr<IMasterFields> intf;
  if (Object == nullptr || !Supports(Object, IMasterFields::IID, intf)) {
    throw EInterfaceNotSupported(Format(_SObjectNoIntf,
                                        Object != nullptr ? Object->ClassName().c_str() : "nil",
                                        std::string(IMasterFields::Name).c_str()));
  }
  return intf;
}

bool NeedPrepostMasterByField(TDataSet* DataSet, const std::vector<std::string>& Fields) {
  TEvent_NeedPrepostMasterByField data{DataSet, Fields, true};
  SendEventEx(GetAppEventList(), kEvNeedPrepostMasterByField, &data,
              ProcToEventHandler(nullptr, &DefaultNeedPrepost));
  return data.Result;
}

void PrepostMasters(TDataSet* Detail) {
  TMasterDetailHandler* handler = GetMasterDetailHandler(Detail);
  bool posted = false;
  // The pass count is fixed up front: three sources give three passes. Each pass reads the states
  // afresh, so a master that enters insert state after an earlier post can still be handled, and
  // the loop ends even if one stays in that state.
  const size_t passes = handler->MasterSources().size();
  for (size_t pass = 0; pass < passes; ++pass) {
    // Masters are collected first and posted afterwards, because posting may run handlers that add
    // or remove sources, which would invalidate a loop over MasterSources.
    std::vector<TDataSet*> masters;
    for (TDataSource* source : handler->MasterSources()) {
      TDataSet* master = source->DataSet();
      if (master == nullptr || master->State() != dsInsert) continue;
      if (std::find(masters.begin(), masters.end(), master) != masters.end()) continue;
      for (TObject* owner : handler->OwnersOf(source)) {
        std::vector<std::string> fields;
        // An owner without IMasterFields leaves the list empty. The default answer is then no for
        // a master with a table spec and yes for one without.
        MasterFieldsOf(owner, fields);
        if (!NeedPrepostMasterByField(master, fields)) continue;
        masters.push_back(master);
        break;
      }
    }
    for (TDataSet* master : masters) {
      CreatePostWrapper(master, ComPtr<IPostClosure>(new TPrepostClosure))->Execute();
      posted = true;
    }
  }
  ComPtr<IMeridDataSet> detail;
  if (posted && TryGetIMeridDataSet(Detail, detail)) detail->Requery();
}
