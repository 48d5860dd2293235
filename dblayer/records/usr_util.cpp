#include "dblayer/records/usr_util.h"

#include <set>
#include <string>

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "core/bus/sbase_class.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/rcv.h"
#include "dblayer/tables/database_base.h"
#include "platform/rtl/text_compare.h"

namespace {

struct LessText {
  bool operator()(const std::string& a, const std::string& b) const { return AnsiCompareText(a, b) < 0; }
};

// The tables of one database whose control sums were found right; it
// answers kEvCheckedSubs on the database and goes with it.
class tCheckedSubsCollection : public TSBaseClass {
  KALO_CLASS(tCheckedSubsCollection, TSBaseClass)
 public:
  explicit tCheckedSubsCollection(tASubd* database) : database_(database) {
    InstallEventHandler(database, kEvCheckedSubs, Answer());
    InstallEventHandler(database, kEvBeforeFree, Drop());
  }
  ~tCheckedSubsCollection() override {
    RemoveEventHandler(database_, kEvCheckedSubs, Answer());
    RemoveEventHandler(database_, kEvBeforeFree, Drop());
  }
  bool Contains(const std::string& table) const { return names_.count(table) != 0; }
  void Add(const std::string& table) { names_.insert(table); }

  void hnd_Answer(TComEvent& event) {
    *static_cast<tCheckedSubsCollection**>(event.Data) = this;
    event.Handled = true;
  }
  void hnd_Drop(TComEvent&) { FreeObject(this); }

 private:
  TComEventHandler Answer() { return TComEventHandler::Bind<&tCheckedSubsCollection::hnd_Answer>(this); }
  TComEventHandler Drop() { return TComEventHandler::Bind<&tCheckedSubsCollection::hnd_Drop>(this); }

  tASubd* database_;
  std::set<std::string, LessText> names_;
};

tCheckedSubsCollection* CheckedSubs(tASubd* database) {
  tCheckedSubsCollection* found = nullptr;
  SendEvent(database, kEvCheckedSubs, &found);
  return found != nullptr ? found : new tCheckedSubsCollection(database);
}

}  // namespace

bool CheckRCVForGettingKeyWithID(tASubd* database, tIARecord* record) {
  const std::string table = record->DataFName();
  tCheckedSubsCollection* checked = database != nullptr ? CheckedSubs(database) : nullptr;
  if (checked != nullptr && checked->Contains(table)) return true;
  bool correct = false;
  CheckRCV(record, correct);
  if (correct && checked != nullptr) checked->Add(table);
  return correct;
}

bool CheckRCVForGettingKeyWithID(tIARecord* record) {
  return CheckRCVForGettingKeyWithID(dynamic_cast<tASubd*>(record->GetMaskOwner(kMaskDatabase)), record);
}
