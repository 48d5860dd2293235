// The cluster selection of a table object (clust_bindata.h).
#include "dblayer/bindata/clust_bindata.h"

#include "dblayer/requests/mdbapi.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/table.h"
#include "descriptions/schema/sub_schema.h"

namespace {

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

}  // namespace

std::unique_ptr<tClusterSelection> ClusterSelectionOf(tTable* table) {
  return std::make_unique<tTableClusterSelection>(table);
}
