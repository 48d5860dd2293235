/*
 * Walks a table and, depth first, the tables linked to it, sending each step as an event whose
 * default is a method here. Walk opens the scan database and sends the first table event;
 * DefProcessTable prepares a selection and asks for the subordinates; DefSubordinates finds the
 * linking keys of a candidate and sends the table event again, which makes the recursion. The
 * steps talk through the event record: its Selection feeds the next level and its Stop travels
 * back up to Walk. All levels share walk_, db_ and scanDb_.
 */
#include "dblayer/requests/sub_scan.h"

#include <algorithm>
#include <string>

#include "core/text/strings.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/text_compare.h"

namespace {

constexpr uint8_t kSubDescend = 1u << 3;
constexpr uint8_t kSubNotEntity = 1u << 4;
constexpr uint32_t kEntityKeyFlags = (1u << 14) | (1u << 27);

tEvent_SubScannerProcess& Data(TComEvent& event) {
  return *static_cast<tEvent_SubScannerProcess*>(event.Data);
}

// Default key rule: the candidate's fields of the parent key's class
// flagged as keys.
void DefaultKeyRule(void*, TComEvent& event) {
  tEvent_SubScannerProcess& e = Data(event);
  if (e.Keys == nullptr || e.Descriptor == nullptr || e.Parent == nullptr) return;
  const std::string keyClass = mdbapi::FieldClass(e.Parent, e.ParentField);
  const int count = mdbapi::FieldCount(e.Descriptor);
  for (int n = 1; n <= count; ++n) {
    if ((mdbapi::FieldFlag(e.Descriptor, n) & kSfKey) != 0 &&
        mdbapi::FieldClass(e.Descriptor, n) == keyClass) {
      e.Keys->push_back(static_cast<int16_t>(n));
    }
  }
}

}  // namespace

tSubScanner::~tSubScanner() { DoneLDBMS(); }

void tSubScanner::FillEventParam(tEvent_SubScannerProcess& event, tSubScanner* scanner,
                                 tTabSelect* parent, int16_t parentField, TSubSchema* descr,
                                 std::vector<int16_t>* keys, tTabSelect* selection) {
  // The whole record is overwritten, so a Stop left from earlier use is cleared; the values follow
  // the member order of the struct.
  event = tEvent_SubScannerProcess{scanner, parent, parentField, descr, keys, selection, false};
}

bool tSubScanner::SendProcessTable(tEvent_SubScannerProcess& event) {
  SendEventEx(this, kEvScanTable, &event,
              TComEventHandler::Bind<&tSubScanner::DefProcessTable>(this));
  return !event.Stop;
}

bool tSubScanner::InitLDBMS(TObject* obj) {
  // Must come before db_ changes: DoneLDBMS recognises an owned instance by its difference from
  // db_.
  DoneLDBMS();
  db_ = obj != nullptr ? mdbapi::GetOwnDataBase(obj) : nullptr;
  if (db_ == nullptr || db_->Schema() == nullptr) return false;
  scanDb_ = db_;
  TSchemaDef* schema = db_->Schema();
  if (schema->ProjectName().empty()) return true;
  const std::string file =
      schema->GetDataBasePath() + "/" + TrimSp(schema->GetDataBaseName()) + ".KST";
  try {
    scanDb_ = DataBaseOpen(file, false);
  } catch (const Exception&) {
    // Until here scanDb_ still equals db_; without the reset a failed open would be reported as
    // success.
    scanDb_ = nullptr;
  }
  return scanDb_ != nullptr;
}

void tSubScanner::DoneLDBMS() {
  if (scanDb_ != nullptr && scanDb_ != db_) FreeObject(scanDb_);
  scanDb_ = nullptr;
}

bool tSubScanner::Walk(TObject* owner, tTabSelect* selection, TSubSchema* descr) {
  if (!InitLDBMS(owner)) return false;
  tEvent_SubScannerProcess event;
  FillEventParam(event, this, nullptr, -1, descr, nullptr, selection);
  bool done = false;
  try {
    done = SendProcessTable(event);
  } catch (...) {
    // The Leave guards have already emptied walk_ during unwinding; the second instance has no
    // such guard and is closed by hand.
    DoneLDBMS();
    throw;
  }
  DoneLDBMS();
  return done;
}

bool tSubScanner::ProcessTable(tTabSelect* selection) {
  if (selection == nullptr) return false;
  return Walk(selection, selection, mdbapi::DescrOf(selection));
}

bool tSubScanner::ProcessSub(TSubSchema* descr) { return Walk(descr, nullptr, descr); }

void tSubScanner::DefProcessTable(TComEvent& event) {
  tEvent_SubScannerProcess& e = Data(event);
  if (e.Stop) return;
  // A table already on the current path is passed over without Stop, so its siblings are still
  // walked: from A to B and back to A, the second A ends here. A table reached by two branches is
  // handled under each, as it leaves walk_ in between.
  if (std::find(walk_.begin(), walk_.end(), e.Descriptor) != walk_.end()) return;
  walk_.push_back(e.Descriptor);
  const bool given = e.Selection != nullptr;
  // Off the walk, and the selection that the prepare step built freed, on
  // every path.
  struct Leave {
    tSubScanner* self;
    tEvent_SubScannerProcess& e;
    bool given;
    ~Leave() {
      if (!given && e.Selection != nullptr) FreeObject(e.Selection);
      if (!given) e.Selection = nullptr;
      self->walk_.pop_back();
    }
  } leave{this, e, given};
  SendEventEx(this, kEvScanPrepare, &e, TComEventHandler::Bind<&tSubScanner::DefPrepare>(this));
  if (e.Stop) return;
  SendEventEx(GetAppEventList(), kEvScanSubordinatesApp, &e,
              TComEventHandler::Bind<&tSubScanner::DefSubordinatesApp>(this));
}

void tSubScanner::DefPrepare(TComEvent& event) {
  tEvent_SubScannerProcess& e = Data(event);
  if (e.Stop || e.Selection != nullptr) return;
  // Failure is assumed first: the returns below end the walk, and Stop is cleared once the
  // selection is handed over.
  e.Stop = true;
  if (e.Descriptor == nullptr) return;
  if (e.Parent != nullptr && (e.ParentField < 1 || e.Keys == nullptr || e.Keys->empty())) return;
  auto* db = dynamic_cast<TSubd*>(mdbapi::GetOwnDataBase(e.Descriptor));
  if (db == nullptr) return;
  Owned<tTabSelect> selection(
      dynamic_cast<tTabSelect*>(db->GetSubEmptyTable(e.Descriptor->GetSubSchemaName())));
  if (selection == nullptr) return;
  if (e.Parent != nullptr) {
    const std::string parentName = mdbapi::FieldName(e.Parent, e.ParentField);
    if (parentName.empty()) return;
    // The first key narrows every record (AND): the engine's empty
    // selection has no snapshot to be combined by OR with.
    selection->KeyRecovery();
    lOperation operation = opAnd;
    // With keys 4 and 7, field 4 is transferred with opAnd and field 7 with opOr, so a record
    // linked through either one is selected.
    for (int16_t key : *e.Keys) {
      const std::string keyName = mdbapi::FieldName(selection.get(), key);
      if (keyName.empty()) return;
      selection->TransferPrim(operation, parentName, keyName, e.Parent);
      operation = opOr;
    }
  } else {
    selection->Complement();
  }
  e.Selection = selection.release();
  e.Stop = false;
}

void tSubScanner::DefSubordinatesApp(TComEvent& event) {
  SendEventEx(this, kEvScanSubordinates, event.Data,
              TComEventHandler::Bind<&tSubScanner::DefSubordinates>(this));
}

void tSubScanner::DefSubordinates(TComEvent& event) {
  tEvent_SubScannerProcess& e = Data(event);
  if (e.Stop || e.Descriptor == nullptr || scanDb_ == nullptr) return;
  const int mainKey = mdbapi::FieldByFlag(e.Descriptor, kSfMain, 1);
  // Without a main key there is nothing for other tables to refer to; Stop stays false and the
  // walk goes on elsewhere.
  if (mainKey < 1) return;
  // Stays set if a nested table stops the walk, which carries the stop up one level; a finished
  // loop clears it.
  e.Stop = true;
  std::vector<int16_t> keys;
  const std::string name = e.Descriptor->GetSubSchemaName();
  TSchemaDef* scanned = scanDb_->Schema();
  for (int i = 0; i < scanned->get_SubSchemaCount(); ++i) {
    TSubSchema* candidate = scanned->get_SubSchema(i);
    if (AnsiSameText(candidate->GetSubSchemaName(), name)) continue;
    // walk_ compares descriptor addresses, so a table known to db_ is represented by its
    // descriptor there; the second instance's copy would not match the start table. A table
    // outside the project keeps the candidate from scanDb_.
    if (scanDb_ != db_) {
      if (TSubSchema* own = db_->Schema()->FindSubSchemaAddr(candidate->GetSubSchemaName()))
        candidate = own;
    }
    tEvent_SubScannerProcess sub;
    FillEventParam(sub, this, e.Selection, static_cast<int16_t>(mainKey), candidate, &keys,
                   nullptr);
    SendEventEx(this, kEvScanKeys, &sub, TComEventHandler::Bind<&tSubScanner::DefKeys>(this));
    // A Stop from the keys step drops this candidate alone, while a stop from SendProcessTable
    // ends the loop.
    if (!sub.Stop && !keys.empty()) {
      if (!SendProcessTable(sub)) return;
    }
    keys.clear();
  }
  e.Stop = false;
}

void tSubScanner::DefKeys(TComEvent& event) {
  SendEventEx(GetAppEventList(), kEvScanKeysApp, event.Data, ProcToEventHandler(DefaultKeyRule));
}

// thScanEntities ---------------------------------------------------------------

thScanEntities::thScanEntities(tSubScanner* scanner) {
  InstallEventHandler(scanner, kEvScanTable,
                      TComEventHandler::Bind<&thScanEntities::hnd_Table>(this));
  InstallEventHandler(scanner, kEvScanSubordinates,
                      TComEventHandler::Bind<&thScanEntities::hnd_Subordinates>(this));
  InstallEventHandler(scanner, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

void thScanEntities::hnd_Table(TComEvent& event) {
  tEvent_SubScannerProcess& e = Data(event);
  if (e.Parent == nullptr || e.Descriptor == nullptr) return;
  if ((e.Descriptor->GetSubFlag() & kSubNotEntity) != 0) {
    event.Handled = true;
    return;
  }
  if (e.Keys != nullptr) {
    // Erases from the caller's vector, so DefPrepare links through the remaining keys alone: of
    // {2, 5} with just 5 flagged, {5} is left.
    std::erase_if(*e.Keys, [&](int16_t key) {
      return (mdbapi::FieldFlag(e.Descriptor, key) & kEntityKeyFlags) == 0;
    });
  }
  // Handled without Stop skips the table and what lies below it, and the walk continues with the
  // next candidate.
  if (e.Keys == nullptr || e.Keys->empty()) event.Handled = true;
}

void thScanEntities::hnd_Subordinates(TComEvent& event) {
  tEvent_SubScannerProcess& e = Data(event);
  if (e.Descriptor != nullptr && (e.Descriptor->GetSubFlag() & kSubDescend) == 0)
    event.Handled = true;
}
