/*
 * Joins several records into one by keeping a list of components and a map from each compound
 * field number to a component and a field number within it. AddItem extends both, and the field
 * operations look up the map through Owner and Entry and hand the call on. Two event handlers
 * guard the list: one refuses a duplicate record name, the other drops a component that is being
 * freed. When components leave or change places the map has to be rebuilt, because component
 * numbers are positions in the list. Whole-record calls walk the components in list order.
 */
#include "dblayer/records/group_record.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {

constexpr const char* kMsgMergeNil = "Ошибка слияния инт. записей: некорректная инт. запись";
constexpr const char* kMsgMerge = "Ошибка слияния инт. записей";
constexpr const char* kMsgAlias = "Альтернативное имя \"%s\" совпадает с уже имеиющимся.";

// Wraps the text in EError and ELog and hands it to RaiseAnnounced. It does not return, so the
// checks that call it need no return of their own.
[[noreturn]] void RaiseLogged(const std::string& message) {
  RaiseAnnounced(ELog(EError(message), 1));
}

}  // namespace

bool tGRecordEnumerator::MoveNext() {
  // With index_ starting at -1, an empty record compares -1 >= -1 and ends at once; two components
  // give true, true, false.
  if (index_ >= record_->GetItemCount() - 1) return false;
  ++index_;
  return true;
}

// Before the first MoveNext index_ is -1, and GetItem answers nil for it.
tIARecord* tGRecordEnumerator::GetCurrent() const { return record_->GetItem(index_); }

tGRecord::tGRecord(int16_t fieldCount) {
  items_.reserve(4);
  // A negative hint would turn into a huge size_t and make reserve throw, so it is raised to 0.
  map_.reserve(std::max<int16_t>(fieldCount, 0));
}

// The list is moved into a local before anything is freed, so a hnd_Item_Terminate call arriving
// meanwhile finds no component and changes nothing. The handlers come off before FreeObject
// because they are bound to the object being destroyed.
tGRecord::~tGRecord() {
  std::vector<tIARecord*> items;
  items.swap(items_);
  for (tIARecord* item : items) {
    RemoveEventHandler(item, kEvIntRecordSetAlias, AliasHandler());
    RemoveEventHandler(item, kEvBeforeFree, TerminateHandler());
    FreeObject(item);
  }
}

void tGRecord::AddItem(tIARecord* record, const std::string& alias) {
  if (record == nullptr) RaiseLogged(kMsgMergeNil);
  // Component numbers are stored in a uint8_t counted from 1 and field numbers in an int16_t,
  // hence the two limits. With 32760 fields present, a record of 7 fields still fits and one of 8
  // is refused. Nothing has been changed yet at this point.
  if (items_.size() >= 255 || map_.size() + record->FieldNum() > 32767) RaiseLogged(kMsgMerge);
  items_.push_back(record);
  // The alias handler goes on before SetAlias is called below, so the new record's first alias
  // passes through hnd_Item_SetAlias like a later change.
  InstallEventHandler(record, kEvIntRecordSetAlias, AliasHandler());
  // The first component keeps the name it has: `alias` is not applied to it. It also gets no
  // kEvBeforeFree handler, so it has to stay alive as long as the compound record holds it.
  if (items_.size() > 1) {
    InstallEventHandler(record, kEvBeforeFree, TerminateHandler());
    auto taken = [&](const std::string& name) {
      // The range stops before the last element, which is the new record itself; otherwise the
      // record would clash with its own name.
      return std::any_of(items_.begin(), items_.end() - 1,
                         [&](tIARecord* item) { return item->GetRecordName() == name; });
    };
    std::string name = alias;
    if (name.empty()) {
      name = record->DataFName();
      // Tries suffixes until one is free: beside GUESTS and GUESTS:1, a third GUESTS becomes
      // GUESTS:2.
      for (int k = 1; taken(name); ++k) name = record->DataFName() + ":" + std::to_string(k);
    }
    // hnd_Item_SetAlias may raise from here. The map is extended after this step, so taking off
    // the handlers and the list entry is enough to undo the call.
    try {
      record->SetAlias(name);
    } catch (...) {
      // The record goes back to the caller as it came.
      RemoveEventHandler(record, kEvIntRecordSetAlias, AliasHandler());
      RemoveEventHandler(record, kEvBeforeFree, TerminateHandler());
      items_.pop_back();
      throw;
    }
  }
  // The new record is the last one, so its component number equals the list size. Its fields go
  // behind the existing ones and the earlier compound numbers keep their meaning.
  uint8_t component = static_cast<uint8_t>(items_.size());
  for (int16_t m = 1; m <= record->FieldNum(); ++m) map_.push_back({component, m});
}

// Raising here is how a taken alias is refused. The sender is skipped, and names are compared
// exactly, so two names that differ in case count as different.
void tGRecord::hnd_Item_SetAlias(TComEvent& event) {
  const std::string& alias = static_cast<tEvent_IntRecord_SetAlias*>(event.Data)->Alias;
  TSBaseClass* sender = EventObject(event);
  for (tIARecord* item : items_) {
    if (item != sender && item->GetRecordName() == alias) {
      RaiseLogged(::Format(kMsgAlias, alias.c_str()));
    }
  }
}

void tGRecord::hnd_Item_Terminate(TComEvent& event) {
  auto* dying = static_cast<TObject*>(event.Data);
  // The search starts at the second component, or at the end of an empty list, so the first is not
  // dropped here.
  auto it = std::find(items_.begin() + std::min<size_t>(1, items_.size()), items_.end(), dying);
  if (it == items_.end()) return;
  // The entry goes before the map is rebuilt, so RebuildMap does not ask the dying record for its
  // fields. When component 2 of 3 leaves, the old 3 becomes 2, and compound field numbers taken
  // earlier may point elsewhere.
  items_.erase(it);
  RebuildMap();
}

// Components with 2 and 3 fields give (1,1), (1,2), (2,1), (2,2), (2,3), so compound field 4 is
// field 2 of component 2.
void tGRecord::RebuildMap() {
  map_.clear();
  for (size_t i = 0; i < items_.size(); ++i) {
    for (int16_t m = 1; m <= items_[i]->FieldNum(); ++m) {
      map_.push_back({static_cast<uint8_t>(i + 1), m});
    }
  }
}

tIARecord* tGRecord::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? items_[index] : nullptr;
}

tIARecord* tGRecord::GetSubRec(uint8_t index) const {
  return index >= 1 && index <= items_.size() ? items_[index - 1] : nullptr;
}

uint8_t tGRecord::GetSubRecIndex(const tIARecord* record) const {
  if (record == nullptr) return 0;
  auto it = std::find(items_.begin(), items_.end(), record);
  return it == items_.end() ? 0 : static_cast<uint8_t>(it - items_.begin() + 1);
}

tIARecord* tGRecord::GetItemByName(const std::string& name) const {
  for (tIARecord* item : items_) {
    if (item->GetRecordName() == name) return item;
  }
  return nullptr;
}

int16_t tGRecord::FieldFromSubRecField(uint8_t component, int16_t field) const {
  if (component == 0 || component > items_.size()) return -1;
  // Scans the map. With components of 2 and 3 fields, field 1 of component 2 sits at index 2 and
  // is returned as 3.
  for (size_t n = 0; n < map_.size(); ++n) {
    if (map_[n].component == component && map_[n].field == field) {
      return static_cast<int16_t>(n + 1);
    }
  }
  return -1;
}

// Takes the name of the owner's first reference field, then looks through the components in order
// for one whose NumMixer field carries exactly that name. `n` is not checked here and must lie in
// 1..FieldNum().
int16_t tGRecord::GetMixerField(int16_t n) const {
  tIARecord* owner = Owner(n);
  int16_t ref = owner->NumMixed();
  if (ref < 1) return -1;
  std::string name = owner->IntFieldName(ref);
  for (size_t i = 0; i < items_.size(); ++i) {
    int16_t m = items_[i]->NumMixer();
    if (m < 1 || items_[i]->IntFieldName(m) != name) continue;
    int16_t found = FieldFromSubRecField(static_cast<uint8_t>(i + 1), m);
    if (found > 0) return found;
  }
  return -1;
}

bool tGRecord::ResrtuctRec(const std::vector<std::string>& names) {
  // `kept` holds the components not placed yet. Each match is taken out of it, so components
  // sharing a data file name are used up in their present order: A1, A2, B with the names B, A, A
  // become B, A1, A2. Names beyond the component count are ignored.
  std::vector<tIARecord*> kept = items_;
  std::vector<tIARecord*> placed;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i >= names.size()) return false;
    auto it = std::find_if(kept.begin(), kept.end(),
                           [&](tIARecord* item) { return item->DataFName() == names[i]; });
    if (it == kept.end()) return false;  // the old order stays
    placed.push_back(*it);
    kept.erase(it);
  }
  items_.swap(placed);
  RebuildMap();
  return true;
}

Owned<tIARecord> tGRecord::CopyIRec() {
  auto copy = MakeOwned<tGRecord>(FieldNum());
  for (tIARecord* item : items_) {
    Owned<tIARecord> component = item->CopyIRec();
    // The local keeps ownership until AddItem has succeeded. If AddItem raises, the local frees
    // this component and `copy` frees those already added.
    copy->AddItem(component.get(), item->GetAlias());
    component.release();  // the compound copy owns it now
  }
  return copy;
}

std::string tGRecord::DataFName() const {
  return items_.empty() ? std::string() : items_[0]->DataFName();
}
bool tGRecord::DataIsSet() const { return !items_.empty() && items_[0]->DataIsSet(); }
std::string tGRecord::DataName() const {
  return items_.empty() ? std::string() : items_[0]->DataName();
}

int16_t tGRecord::FieldFromOwnRec(uint8_t component, const std::string& name) const {
  tIARecord* sub = GetSubRec(component);
  if (sub == nullptr) return -1;
  for (int16_t n = 1; n <= FieldNum(); ++n) {
    // Compares the effective name, alias before own name, without regard to case, and returns the
    // compound number rather than the component's own.
    if (IntGetOwnRecFromNum(n) == sub && AnsiCompareText(IntFieldName(n), name) == 0) return n;
  }
  return -1;
}

uint8_t tGRecord::GetDataNumber() const {
  // The sum is kept in one byte and wraps above 255.
  uint8_t sum = 0;
  for (tIARecord* item : items_) sum = static_cast<uint8_t>(sum + item->GetDataNumber());
  return sum;
}
uint8_t tGRecord::GetRefNumber() const {
  uint8_t sum = 0;
  for (tIARecord* item : items_) sum = static_cast<uint8_t>(sum + item->GetRefNumber());
  return sum;
}
// This number and the next two come from the first component alone, unlike the sums above, and are
// 0 for an empty record.
uint8_t tGRecord::GetKeyNumber() const { return items_.empty() ? 0 : items_[0]->GetKeyNumber(); }
uint8_t tGRecord::GetMainNumber() const { return items_.empty() ? 0 : items_[0]->GetMainNumber(); }
uint8_t tGRecord::GetUniqueNumber() const {
  return items_.empty() ? 0 : items_[0]->GetUniqueNumber();
}

// Walks from the last component back and takes the first that has no reference field. If all have
// one, the first component decides; an empty record answers with itself.
tIARecord* tGRecord::GetOwnRec() {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if ((*it)->NumMixed() == -1) return *it;
  }
  return items_.empty() ? this : items_[0]->GetOwnRec();
}

// The forwarding methods from here on index the map without a bounds check, so `n` must lie in
// 1..FieldNum(). The checked accessors of tIARecord see to that before they call them.
std::string tGRecord::IntFieldAliasName(int16_t n) const {
  return Owner(n)->IntFieldAliasName(Entry(n).field);
}
uint16_t tGRecord::IntFieldLen(int16_t n) const { return Owner(n)->IntFieldLen(Entry(n).field); }
std::string tGRecord::IntFieldSelfName(int16_t n) const {
  return Owner(n)->IntFieldSelfName(Entry(n).field);
}
uint16_t tGRecord::IntFieldSize(int16_t n) const { return Owner(n)->IntFieldSize(Entry(n).field); }
int32_t tGRecord::IntFieldSpecific(int16_t n) const {
  return Owner(n)->IntFieldSpecific(Entry(n).field);
}
uint8_t tGRecord::IntFieldType(int16_t n) const { return Owner(n)->IntFieldType(Entry(n).field); }
uint8_t tGRecord::IntFieldVis(int16_t n) const { return Owner(n)->IntFieldVis(Entry(n).field); }
std::string tGRecord::IntFullFieldAliasName(int16_t n) const {
  return Owner(n)->IntFullFieldAliasName(Entry(n).field);
}
std::string tGRecord::IntFullFieldSelfName(int16_t n) const {
  return Owner(n)->IntFullFieldSelfName(Entry(n).field);
}
uint16_t tGRecord::IntFullSize(int16_t n) const { return Owner(n)->IntFullSize(Entry(n).field); }
char* tGRecord::IntGetFieldAddr(int16_t n) const {
  return Owner(n)->IntGetFieldAddr(Entry(n).field);
}
uint8_t tGRecord::IntGetFieldDecimals(int16_t n) const {
  return Owner(n)->IntGetFieldDecimals(Entry(n).field);
}
std::string tGRecord::IntGetFieldPicture(int16_t n) const {
  return Owner(n)->IntGetFieldPicture(Entry(n).field);
}
tIARecord* tGRecord::IntGetOwnRecFromNum(int16_t n) const {
  return Owner(n)->IntGetOwnRecFromNum(Entry(n).field);
}
// Gives 0 when the record named by the component is not itself in the component list.
int16_t tGRecord::IntGetFieldOwnRecNum(int16_t n) const {
  return GetSubRecIndex(IntGetOwnRecFromNum(n));
}
void tGRecord::IntFieldInfo(int16_t n, FieldInfoType& info) const {
  Owner(n)->IntFieldInfo(Entry(n).field, info);
}
void tGRecord::IntGetField(int16_t n, void* buffer) const {
  Owner(n)->IntGetField(Entry(n).field, buffer);
}
void tGRecord::IntGetFieldHigh(int16_t n, void* buffer) const {
  Owner(n)->IntGetFieldHigh(Entry(n).field, buffer);
}
void tGRecord::IntGetFieldLow(int16_t n, void* buffer) const {
  Owner(n)->IntGetFieldLow(Entry(n).field, buffer);
}
void tGRecord::IntSetField(int16_t n, const void* buffer) {
  Owner(n)->IntSetField(Entry(n).field, buffer);
}
void tGRecord::IntSetFullSize(int16_t n, uint8_t size) {
  Owner(n)->IntSetFullSize(Entry(n).field, size);
}
void tGRecord::IntSetSpecific(int16_t n, int32_t bits) {
  Owner(n)->IntSetSpecific(Entry(n).field, bits);
}
void tGRecord::IntSetVis(int16_t n, uint8_t flags) { Owner(n)->IntSetVis(Entry(n).field, flags); }

void tGRecord::GetData(char* buffer) const {
  // Each part starts where the previous one ends: components of 10 and 6 bytes are written at
  // offsets 0 and 10. The buffer must hold the sum of the lengths.
  uint16_t offset = 0;
  for (tIARecord* item : items_) {
    item->GetData(buffer + offset);
    offset += item->RecordLen();
  }
}

void tGRecord::SetData(char* data) {
  // The compound record takes the whole image and each component the address where its part
  // begins. Null is passed on as null, not as null plus an offset, so the components are detached
  // too.
  tIARecord::SetData(data);
  uint16_t offset = 0;
  for (tIARecord* item : items_) {
    item->SetData(data == nullptr ? nullptr : data + offset);
    offset += item->RecordLen();
  }
}

void tGRecord::SetToData(const char* buffer) {
  uint16_t offset = 0;
  for (tIARecord* item : items_) {
    item->SetToData(buffer + offset);
    offset += item->RecordLen();
  }
}

void tGRecord::SetFormat(bool flag) {
  tIARecord::SetFormat(flag);
  for (tIARecord* item : items_) item->SetFormat(flag);
}
