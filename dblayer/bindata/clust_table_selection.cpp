// Cluster selections over table objects, and the look-ups by table object
// (clust_bindata.h).
#include "dblayer/bindata/clust_bindata.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/table.h"
#include "descriptions/schema/sub_schema.h"

namespace {

// Presents the rows of a table object as a cluster selection, either all of them in table order or
// just those that carry one identifier, and finds the cluster store of a table object. A caller
// moves with GoRecord, which positions the table and reads the row, and then takes the fields from
// the table's own record object. Record numbers start at 1 in both kinds. One kind borrows its
// table and asks it for the position; the other owns its table and maps its own numbers onto table
// positions.
class tTableClusterSelection : public tClusterSelection {
 public:
  explicit tTableClusterSelection(tTable* table) : table_(table) {}

  TObject* Database() override { return mdbapi::GetOwnDataBase(table_); }
  TSchemaDef* Schema() override {
    TSubSchema* descr = mdbapi::DescrOf(table_);
    return descr != nullptr ? descr->Schema() : nullptr;
  }
  std::string TableName() override { return mdbapi::GetName(table_); }
  int32_t RecordCount() override { return table_->tItemNum(); }
  int32_t CurrentRecord() override { return table_->tGetPos(); }
  void GoRecord(int32_t n) override {
    table_->tGotoNum(n);
    table_->ItemRead();
  }
  tIARecord* Record() override { return table_->Record(); }

 private:
  tTable* table_;
};

// The records of an owned table object that carry one identifier, by their
// cluster numbers.
class tKeyClusterSelection : public tClusterSelection {
 public:
  // Takes over `table`, while `database` is borrowed and has to outlive the selection. No row is
  // read here, so GoRecord(1) is needed before the fields of Record are used, even though
  // CurrentRecord already answers 1.
  tKeyClusterSelection(tASubd* database, tTable* table, std::vector<int32_t> positions)
      : database_(database), table_(table), positions_(std::move(positions)) {}
  ~tKeyClusterSelection() override { FreeObject(table_); }
  // A copy would free the owned table a second time.
  tKeyClusterSelection(const tKeyClusterSelection&) = delete;
  tKeyClusterSelection& operator=(const tKeyClusterSelection&) = delete;

  TObject* Database() override { return database_; }
  TSchemaDef* Schema() override { return database_->Schema(); }
  std::string TableName() override { return mdbapi::GetName(table_); }
  int32_t RecordCount() override { return static_cast<int32_t>(positions_.size()); }
  int32_t CurrentRecord() override { return current_; }
  void GoRecord(int32_t n) override {
    current_ = n;
    // With positions {7, 3}, GoRecord(2) reads table row 3. A number of 0 wraps to a huge index,
    // so at() throws for it as it does past the end.
    table_->tGotoNum(positions_.at(static_cast<size_t>(n - 1)));
    table_->ItemRead();
  }
  tIARecord* Record() override { return table_->Record(); }

 private:
  tASubd* database_;
  tTable* table_;  // owned
  std::vector<int32_t> positions_;
  int32_t current_ = 1;
};

}  // namespace

std::unique_ptr<tClusterSelection> ClusterSelectionOf(tTable* table) {
  return std::make_unique<tTableClusterSelection>(table);
}

// Reads the whole table once and keeps the positions of the matching rows. Null means that the
// table or a field was not found or the identifier has another length; a table without a matching
// row gives a selection of 0 records.
std::unique_ptr<tClusterSelection> KeyClusterSelection(tASubd* database, const std::string& name,
                                                       const std::string& idField,
                                                       const std::string& id) {
  tTable* table = database->GetSubNotVirtTable(name);
  if (table == nullptr) return nullptr;
  Owned<tTable> held(table);
  tIARecord* record = table->Record();
  const int16_t idNumber = record->FieldFromName(idField);
  const int16_t clusterNumber = record->FieldFromName(kClusterNumberField);
  // The equal lengths let the memcmp below compare the whole field without running past it.
  if (idNumber < 1 || clusterNumber < 1 || record->FieldLen(idNumber) != id.size()) return nullptr;
  std::vector<std::pair<int64_t, int32_t>> found;  // cluster number, position
  const int32_t count = table->tItemNum();
  for (int32_t n = 1; n <= count; ++n) {
    table->tGotoNum(n);
    table->ItemRead();
    if (std::memcmp(record->GetFieldAddr(idNumber), id.data(), id.size()) == 0) {
      found.emplace_back(record->GetAsIntegerByNumber(clusterNumber), n);
    }
  }
  // Rows with equal cluster numbers stay in table order: clusters 2, 1, 2 at rows 1, 2, 5 give the
  // positions 2, 1, 5.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<int32_t> positions;
  for (const auto& f : found) positions.push_back(f.second);
  return std::make_unique<tKeyClusterSelection>(database, held.release(), std::move(positions));
}

int GetClustBinDataTabInfo(tTable* table, tClustBinDataNames& names) {
  tASubd* db = mdbapi::GetOwnDataBase(table);
  if (db == nullptr) return 0;
  return GetClustBinDataSubInfo(db, db->Schema(), mdbapi::GetName(table), names);
}

tClustBinDataStream* GetClustBinDataStream(tTable* owner, const std::string& id) {
  tClustBinDataNames names;
  // A result other than exactly 1 gives null. The new stream is handed out as a bare pointer, so
  // freeing it is left to the caller.
  if (GetClustBinDataTabInfo(owner, names) != 1) return nullptr;
  return new tClustBinDataStream(mdbapi::GetOwnDataBase(owner), id, names.Owner);
}
