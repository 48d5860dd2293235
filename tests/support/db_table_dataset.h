// TDBTableDataSet: the small table dataset of the test connection over a
// data-layer database. It names its connection and table
// (IDataSetWithConnection), keeps a named request list that owns its
// requests (IMeridRequests), and on opening reads the records of the table
// that every request of the list selects (all records without requests):
// integer fields as integers, code fields as their bytes, every other field
// as its text. A sort given through its layout (ISDataSetLayout) orders the
// rows it reads by those fields (integers by value, the rest by bytes).
// OpenEmpty opens it with no record read; Requery reads again.
//
// TDBSelectConnection: the test connection whose table datasets are these.
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/smab.h"
#include "descriptions/components/fields_layout.h"
#include "platform/classes/lists.h"
#include "tests/support/array_dataset.h"
#include "tests/support/db_test_connection.h"
#include "uiframework/datasets/request_text.h"

class TDBTableDataSet : public TArrayDataSet,
                        public IMeridDataSet,
                        public IMeridRequests,
                        public ISDataSetLayout {
  KALO_CLASS(TDBTableDataSet, TArrayDataSet)
 public:
  explicit TDBTableDataSet(TComponent* AOwner = nullptr) : TArrayDataSet(AOwner) { ++Alive; }
  ~TDBTableDataSet() override {
    --Alive;
    Destroying();
    Close();
    for (int i = 0; i < requests_->Count(); ++i) {
      TObject* request = requests_->GetObject(i);
      FreeObject(request);
    }
  }
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDataSetWithConnection, IDataSetRecId, IDataSetSafeRefresh,
                            IMeridDataSet, IMeridRequests, ISDataSetLayout>(this, iid, out);
  }

  // Datasets of this kind that exist.
  static inline int Alive = 0;
  // Times the table was read (opening, requery).
  int Reads = 0;

  TCustomConnection* GetDBConnection() override { return connection_; }
  std::string GetTableName() override { return tableName_; }
  void SetDBConnection(TCustomConnection* Value) override { connection_ = Value; }
  void SetTableName(const std::string& Value) override { tableName_ = Value; }

  void CreateCompositeRequest() override {}
  TStringList* GetRequests() override { return requests_.get(); }
  void ValidateRequests() override {}

  std::string GetRecId() override { return std::to_string(RecNo()); }
  int32_t AddRecByRecId(const std::string&, bool) override { return RecNo(); }
  void SafeRefresh() override { Requery(); }
  bool GetEmptyTable() override { return empty_; }
  void OpenEmpty() override {
    Close();
    empty_ = true;
    Open();
  }
  void PositionOnMainkeyvalue(const Variant&) override {}
  void Rebuild() override { Requery(); }
  void Requery() override {
    Close();
    Open();
  }
  void ExcludeRow() override {}
  bool GetFullAccessRights() override { return true; }
  void SetFullAccessRights(bool) override {}

  TSDataSetLayoutStateSet GetState() override { return {}; }
  ComPtr<IMeridRequests> GetIMeridRequests() override { return ComPtr<IMeridRequests>(this); }
  TJoinInfo* GetJoinInfo() override { return nullptr; }
  TSortInfo* GetSortInfo() override { return sort_.get(); }
  void SetJoinInfo(TJoinInfo* Value) override { FreeObject(Value); }
  void SetSortInfo(TSortInfo* Value) override { sort_.reset(Value); }
  void ApplyNewInfo(TSDataSetLayoutState) override {}

 protected:
  void InternalOpen() override {
    if (empty_) {
      DefineFields(nullptr);
    } else {
      ReadSelected();
    }
    TArrayDataSet::InternalOpen();
  }
  void InternalClose() override {
    TArrayDataSet::InternalClose();
    empty_ = false;
  }

 private:
  // The records that each request selects, as record images and rows.
  struct Selection {
    std::vector<std::string> images;
    std::vector<std::vector<Variant>> rows;
  };

  Selection Select(TObject* request) {
    Owned<tMAB> set(GetReqResult(request, true));
    Owned<tTable> table(mdbapi::GetTable(set.get()));
    tIARecord* record = table->OwnPIRec();
    DefineFields(record);
    Selection out;
    for (int32_t k = 1; k <= table->tItemNum(); ++k) {
      table->ItemGet(k);
      std::string image(record->RecordLen(), '\0');
      record->GetData(image.data());
      out.images.push_back(image);
      std::vector<Variant> row;
      for (int16_t n = 1; n <= record->FieldNum(); ++n) {
        if (IsInteger(record->FieldType(n))) {
          row.emplace_back(static_cast<int32_t>(record->GetAsIntegerByNumber(n)));
        } else if (IsCode(record->FieldType(n))) {
          std::string code(record->FieldLen(n), '\0');
          record->GetField(n, code.data());
          row.push_back(Variant::FromBytes(code));
        } else {
          row.emplace_back(record->FieldToStr(n));
        }
      }
      out.rows.push_back(row);
    }
    return out;
  }

  void ReadSelected() {
    ++Reads;
    Owned<TObject> all;
    std::vector<TObject*> requests;
    for (int i = 0; i < requests_->Count(); ++i) requests.push_back(requests_->GetObject(i));
    if (requests.empty()) {
      all.reset(CreateRequest(connection_, tableName_, ""));
      requests.push_back(all.get());
    }
    Selection first = Select(requests[0]);
    std::vector<std::set<std::string>> others;
    for (size_t i = 1; i < requests.size(); ++i) {
      Selection s = Select(requests[i]);
      others.emplace_back(s.images.begin(), s.images.end());
    }
    std::vector<std::vector<Variant>> rows;
    for (size_t r = 0; r < first.rows.size(); ++r) {
      bool inAll = true;
      for (const auto& other : others) inAll = inAll && other.count(first.images[r]) != 0;
      if (inAll) rows.push_back(first.rows[r]);
    }
    Sort(rows);
    for (const auto& row : rows) AddRow(row);
  }

  void Sort(std::vector<std::vector<Variant>>& rows) {
    if (sort_ == nullptr) return;
    std::vector<std::pair<int, bool>> keys;  // column, descending
    for (tSortItem* item : sort_->Items()) {
      int column = FieldDefs()->IndexOf(item->Field());
      if (column >= 0) keys.emplace_back(column, item->Order() == stDescend);
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
      for (auto [column, descending] : keys) {
        int order = Compare(a[column], b[column]);
        if (order != 0) return descending ? order > 0 : order < 0;
      }
      return false;
    });
  }
  static int Compare(const Variant& a, const Variant& b) {
    if (a.IsOrdinal() && b.IsOrdinal()) return (a.ToInt64() > b.ToInt64()) - (a.ToInt64() < b.ToInt64());
    return a.ToBytes().compare(b.ToBytes());
  }

  // The field definitions by the record's fields (the table's descriptor
  // when the record is nil).
  void DefineFields(tIARecord* record) {
    if (FieldDefs()->Count() != 0) return;
    Owned<tRootReq> all;
    Owned<tMAB> set;
    Owned<tTable> table;
    if (record == nullptr) {
      all.reset(CreateRequest(connection_, tableName_, ""));
      set.reset(GetReqResult(all.get(), true));
      table.reset(mdbapi::GetTable(set.get()));
      record = table->OwnPIRec();
    }
    for (int16_t n = 1; n <= record->FieldNum(); ++n) {
      if (IsInteger(record->FieldType(n))) {
        FieldDefs()->Add(record->FieldName(n), ftInteger);
      } else if (IsCode(record->FieldType(n))) {
        FieldDefs()->Add(record->FieldName(n), ftBytes, record->FieldLen(n));
      } else {
        FieldDefs()->Add(record->FieldName(n), ftString, 255);
      }
    }
  }
  static bool IsInteger(DataType type) { return type >= indShortInt && type <= indLongInt; }
  static bool IsCode(DataType type) { return type == indCode; }

  TCustomConnection* connection_ = nullptr;
  std::string tableName_;
  Owned<TStringList> requests_ = MakeOwned<TStringList>();
  Owned<TSortInfo> sort_;
  bool empty_ = false;
};

class TDBSelectConnection : public TDBTestConnection {
  KALO_CLASS(TDBSelectConnection, TDBTestConnection)
 public:
  using TDBTestConnection::TDBTestConnection;
  TDataSet* CreateDataSet(TComponent* Owner, bool) override {
    auto* ds = new TDBTableDataSet(Owner);
    ds->SetDBConnection(this);
    return ds;
  }
};
