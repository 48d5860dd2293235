// TDBTableDataSet: the table dataset of the test connection over a
// data-layer database. It names its connection and table
// (IDataSetWithConnection), keeps a named request list that owns its
// requests (IMeridRequests) and a join description (ISDataSetLayout).
//
// Reading: on opening it reads the records of the table that every request
// of the list selects (all records without requests), plus the records
// added by their identifier (AddRecByRecId) since the last Requery. Fields
// have the types of the record fields (mdb_values.h); each join item adds
// the fields of the record of its target table whose target field equals
// the source field of the row ("[ALIAS].FIELD", read-only); a row without
// such a record is left out (an inner join). A record's identifier is its
// physical number.
//
// Writing: inserts, edits and deletes go through the data layer's record
// changer, after the connection's trigger chain when it has one; inside a
// transaction of the connection (TDBSelectConnection) they wait for its
// commit. An edit writes the fields the dataset was given; a new record's
// fields have no value until given one.
//
// Joins and sorts are read through GetJoinInfo and GetSortInfo, so that a
// derived dataset may keep them elsewhere (layout_table_dataset.h).
// A sort given through its layout orders the rows read by those fields
// (integers by value, the rest by stored bytes). OpenEmpty opens it with no
// record read; Requery reads again and forgets the added records;
// SafeRefresh reads again keeping them and the current record.
//
// TDBSelectConnection: the test connection whose table datasets are these
// and whose transactions are the data layer's application transactions
// over the tables named.
#pragma once

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "dblayer/records/changer.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/smab.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/ks_table.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/components/fields_layout.h"
#include "platform/classes/lists.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "tests/support/db_test_connection.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/mdb_fields.h"
#include "uiframework/datasets/mdb_values.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/sdataset.h"
#include "uiframework/datasets/trigger_container.h"
#include "uiframework/requests/request_list.h"

class TDBTableDataSet : public TSDataSet,
                        public IMeridDataSet,
                        public IMeridRequests,
                        public ISDataSetLayout,
                        public ICommitDataChange,
                        public IScrollSynchronize {
  KALO_CLASS(TDBTableDataSet, TSDataSet)
 public:
  static constexpr int32_t kChangeHandle = 0x40000000;

  explicit TDBTableDataSet(TComponent* AOwner = nullptr) : TSDataSet(AOwner) { ++Alive; }
  ~TDBTableDataSet() override {
    --Alive;
    Destroying();
    Close();
    requests_->Clear();
  }
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDataSetWithConnection, IDataSetRecId, IDataSetSafeRefresh,
                            IMeridDataSet, IMeridRequests, ISDataSetLayout, ICommitDataChange,
                            IScrollSynchronize>(this, iid, out);
  }

  // Datasets of this kind that exist.
  static inline int Alive = 0;
  // Times the table was read (opening, requery, refresh).
  int Reads = 0;

  TCustomConnection* GetDBConnection() override { return connection_; }
  std::string GetTableName() override { return tableName_; }
  void SetDBConnection(TCustomConnection* Value) override { connection_ = Value; }
  void SetTableName(const std::string& Value) override { tableName_ = Value; }

  tRootReq* CreateCompositeRequest() override { return nullptr; }
  TStringList* GetRequests() override { return requests_.get(); }
  void ValidateRequests() override {}

  TSDataSetLayoutStateSet GetState() override { return 0; }
  ComPtr<IMeridRequests> GetIMeridRequests() override { return ComPtr<IMeridRequests>(this); }
  TJoinInfo* GetJoinInfo() override { return joinInfo_.get(); }
  TSortInfo* GetSortInfo() override { return sortInfo_.get(); }
  void SetJoinInfo(TJoinInfo* Value) override { joinInfo_.reset(Value); }
  void SetSortInfo(TSortInfo* Value) override { sortInfo_.reset(Value); }
  void ApplyNewInfo(TSDataSetLayoutState) override {
    if (Active()) Requery();
  }

  std::string GetRecId() override {
    int32_t n = RecNo();
    return n >= 1 && n <= static_cast<int32_t>(rows_.size()) ? std::to_string(rows_[n - 1].phys)
                                                             : std::string();
  }
  int32_t AddRecByRecId(const std::string& RecId, bool MoveTo) override {
    // No record (an empty list) names none.
    if (RecId.empty()) return 0;
    int32_t phys = std::stoi(RecId);
    if (std::find(added_.begin(), added_.end(), phys) == added_.end()) added_.push_back(phys);
    int32_t at = IndexOf(phys);
    if (at == 0) {
      Row row{phys, {StoredImage(phys)}};
      if (Join(row)) {
        rows_.push_back(row);
        at = static_cast<int32_t>(rows_.size());
      }
    }
    if (MoveTo && at > 0) UpdateCursor(at);
    return at;
  }
  void SafeRefresh() override {
    CheckBrowseMode();
    int32_t n = RecNo();
    int32_t phys = n >= 1 && n <= static_cast<int32_t>(rows_.size()) ? rows_[n - 1].phys : 0;
    ReadRows();
    int32_t at = phys != 0 ? IndexOf(phys) : 0;
    UpdateCursor(at != 0 ? at : std::min<int32_t>(n, static_cast<int32_t>(rows_.size())));
  }
  // Positioning (IScrollSynchronize): the dataset opens, when closed, and
  // moves to the record asked for.
  void SyncByRecID(const std::string& RecId) override {
    if (!Active()) Open();
    AddRecByRecId(RecId, true);
  }
  void SyncByKeyValue(const std::string& KeyField, const Variant& Value) override {
    if (!Active()) Open();
    TField* field = FieldByName(KeyField);
    for (First(); !Eof(); Next())
      if (VarToStr(field->Value()) == VarToStr(Value)) return;
  }
  bool GetEmptyTable() override { return empty_; }
  void OpenEmpty() override {
    Close();
    empty_ = true;
    Open();
  }
  void PositionOnMainkeyvalue(const Variant&) override {}
  void Rebuild() override { Requery(); }
  void Requery() override {
    CheckBrowseMode();
    added_.clear();
    empty_ = false;
    if (!Active()) return;
    ReadRows();
    UpdateCursor(rows_.empty() ? 0 : 1);
  }
  void ExcludeRow() override {}
  bool GetFullAccessRights() override { return true; }
  void SetFullAccessRights(bool) override {}

  // --- Storage ---
  TField* CreateFieldOfType(TFieldType DataType, TComponent* AOwner) override {
    return CreateMeridDBField(DataType, AOwner);
  }
  int32_t _PrepareDataChange(int32_t RecNo) override {
    changer_.reset(CreateChanger(Table()));
    editRecNo_ = RecNo > 0 ? RecNo : 0;
    written_.assign(places_.size(), false);
    if (editRecNo_ > 0) {
      changer_->SetPhNumber(rows_[editRecNo_ - 1].phys);
      changer_->Start_Change_Rec(kOpEdit);
      changer_->Image()->Record()->SetToData(rows_[editRecNo_ - 1].images[0].data());
    } else {
      changer_->SetParams(0);
      changer_->Start_Change_Rec(kOpAdd);
    }
    return kChangeHandle;
  }
  void _CancelDataChange(int32_t) override {
    changer_.reset();
    editRecNo_ = 0;
  }
  void _CommitDataChange(int32_t, int32_t RecNo, TDefloatMode Mode) override {
    uint16_t op = Mode == dmInsert ? kOpAdd : kOpEdit;
    if (Mode == dmInsert) AssignAutomaticKey();
    changer_->Finish_Change_Rec(op);
    int32_t phys = Mode == dmInsert ? changer_->RecordNumber() : rows_[RecNo - 1].phys;
    // The image holds what was written (technical fields and keys too).
    tIARecord* image = changer_->Image()->Record();
    Row row{phys, {std::string(image->GetDataPtr(), image->RecordLen())}};
    changer_.reset();
    editRecNo_ = 0;
    bool joined = Join(row);
    if (Mode == dmOverwrite) {
      if (joined) rows_[RecNo - 1] = row;
      return;
    }
    added_.push_back(phys);
    if (!joined) return;
    int32_t at = std::clamp(RecNo, 1, static_cast<int32_t>(rows_.size()) + 1);
    rows_.insert(rows_.begin() + (at - 1), row);
    FCurrentRec = at;
  }
  void _DeleteRecord(int32_t RecNo) override {
    Owned<tChangerBase> changer(CreateChanger(Table()));
    changer->SetPhNumber(rows_[RecNo - 1].phys);
    changer->Start_Change_Rec(kOpDelete);
    changer->Finish_Change_Rec(kOpDelete);
    added_.erase(std::remove(added_.begin(), added_.end(), rows_[RecNo - 1].phys), added_.end());
    rows_.erase(rows_.begin() + (RecNo - 1));
  }
  bool _GetFieldData(int32_t Key, const TField* Field, void* Buffer) override {
    const FieldPlace* place = PlaceOf(Field);
    if (place == nullptr) return false;
    const char* source = nullptr;
    if (Key == kChangeHandle && place->table == 0 && changer_ != nullptr) {
      // A new record's field holds a value once it was given one.
      if (editRecNo_ == 0 && !written_[static_cast<size_t>(Field->FieldNo() - 1)]) return false;
      source = changer_->Image()->Record()->GetFieldAddr(place->number);
    } else if (Key == kChangeHandle || Key == -1) {
      if (editRecNo_ > 0)
        source = rows_[editRecNo_ - 1].images[place->table].data() + place->offset;
    } else if (Key >= 1 && Key <= static_cast<int32_t>(rows_.size())) {
      source = rows_[Key - 1].images[place->table].data() + place->offset;
    }
    if (source == nullptr) return false;
    // As the DB layer sees it: a blank text and an all-zero code hold no
    // value.
    if (Buffer == nullptr && (place->type == indASCII || place->type == indMemo)) {
      return std::any_of(source, source + place->length,
                         [](char c) { return static_cast<unsigned char>(c) > ' '; });
    }
    if (Buffer == nullptr && (place->type == indCode || place->type == indRecordId)) {
      return std::any_of(source, source + place->length, [](char c) { return c != 0; });
    }
    std::string scratch;
    if (Buffer == nullptr) {
      scratch.assign(static_cast<size_t>(Field->DataSize()) + 8, '\0');
      Buffer = scratch.data();
    }
    if (!mdb_stored_to_vcl_buffer(place->type, place->length, source, Buffer)) return false;
    if (IsTextField(Field)) {
      char* text = static_cast<char*>(Buffer);
      os::OemToAnsiInPlace(text, std::strlen(text));
    }
    return true;
  }
  void _SetFieldData(int32_t, TField* Field, const void* Buffer) override {
    const FieldPlace* place = PlaceOf(Field);
    if (place == nullptr || place->table != 0 || changer_ == nullptr) return;
    if (Buffer != nullptr && IsTextField(Field)) Buffer = TextBufferToOem(Field, Buffer, oemText_);
    tIARecord* image = changer_->Image()->Record();
    mdb_vcl_buffer_to_stored(place->type, place->length, Buffer,
                             image->GetFieldAddr(place->number));
    image->SetSpecific(place->number, image->FieldSpecific(place->number) | kSpecEdit);
    written_[static_cast<size_t>(Field->FieldNo() - 1)] = Buffer != nullptr;
  }
  int32_t _GetBookmarkSize() override { return 4; }
  void _GetBookmark(int32_t RecNo, TBookmark& Data) override {
    Data.assign(4, '\0');
    if (RecNo >= 1 && RecNo <= static_cast<int32_t>(rows_.size())) {
      EncodeFixed32(Data.data(), static_cast<uint32_t>(rows_[RecNo - 1].phys));
    }
  }
  int32_t _FindBookmark(const TBookmark& Data) override {
    if (Data.size() != 4) return -1;
    int32_t at = IndexOf(static_cast<int32_t>(DecodeFixed32(Data.data())));
    return at > 0 ? at : -1;
  }

  // The end of the connection's trigger chain.
  void DoCommitDataChange(TMeridDB_DataChange_Operation Operation) override {
    if (Operation == DC_DELETE) {
      TSDataSet::InternalDelete();
    } else {
      TSDataSet::InternalPost();
    }
  }

 protected:
  bool IsCursorOpen() const override { return open_; }
  int GetRecordCount() const override { return static_cast<int>(rows_.size()); }
  bool CanModify() const override { return true; }
  void InternalInitFieldDefs() override {
    FieldDefs()->Clear();
    places_.clear();
    PrepareTables();
    for (size_t t = 0; t < tables_.size(); ++t) {
      tIARecord* record = tables_[t].layout->OwnPIRec();
      TFieldDefs defs(nullptr);
      mdb_create_vcl_field_defs(record, &defs);
      for (int16_t n = 1; n <= record->FieldNum() && n <= defs.Count(); ++n) {
        TFieldDef* def = defs.Items(n - 1);
        std::string name =
            t == 0 ? def->Name() : FormQualifiedNameString(tables_[t].alias, def->Name());
        FieldDefs()->Add(name, def->DataType(), def->Size());
        places_.push_back({static_cast<int>(t), n, record->FieldType(n), record->FieldLen(n),
                           static_cast<int>(record->GetFieldAddr(n) - record->GetDataPtr())});
      }
    }
  }
  void InternalOpen() override {
    TSDataSet::InternalOpen();
    for (int i = 0; i < FieldCount(); ++i) {
      TField* field = Fields()->Fields(i);
      const FieldPlace* place = PlaceOf(field);
      if (place != nullptr && place->table != 0) field->SetReadOnly(true);
    }
    open_ = true;
    ReadRows();
  }
  void InternalClose() override {
    open_ = false;
    rows_.clear();
    changer_.reset();
    editRecNo_ = 0;
    TSDataSet::InternalClose();
    empty_ = false;
  }
  void InternalPost() override {
    ComPtr<ITriggerContainer> triggers;
    if (Supports(connection_, ITriggerContainer::IID, triggers)) {
      triggers->CommitDataChange(this, State() == dsEdit ? DC_MODIFY : DC_INSERT);
    } else {
      TSDataSet::InternalPost();
    }
  }
  void InternalDelete() override {
    ComPtr<ITriggerContainer> triggers;
    if (Supports(connection_, ITriggerContainer::IID, triggers)) {
      triggers->CommitDataChange(this, DC_DELETE);
    } else {
      TSDataSet::InternalDelete();
    }
  }

 private:
  // A row: the physical number of its record and the images of the base
  // record and of each joined one.
  struct Row {
    int32_t phys;
    std::vector<std::string> images;
  };
  // A table of the rows: the base (0) or the target of a join item, read
  // by the key of a field of an earlier table.
  struct JoinedTable {
    std::string alias;
    std::string name;
    Owned<tTable> layout;
    int source = 0;           // the table whose field gives the key
    int16_t sourceField = 0;  // in that table's record
    std::string targetField;
    int targetLength = 0;
  };
  struct FieldPlace {
    int table;
    int16_t number;
    uint8_t type;
    int length;
    int offset;
  };

  tASubd* Database() { return static_cast<TDBTestConnection*>(connection_)->Database(); }
  tTable* Table() { return tables_.at(0).layout.get(); }

  void PrepareTables() {
    tables_.clear();
    JoinedTable base;
    base.alias = tableName_;
    base.name = tableName_;
    base.layout.reset(Database()->GetSubNotVirtTable(tableName_));
    if (base.layout == nullptr) throw EError("Нет таблицы " + tableName_);
    tables_.push_back(std::move(base));
    if (GetJoinInfo() == nullptr) return;
    for (tJoinItem* item : GetJoinInfo()->Items()) {
      TQualifiedName source = StringToQualifiedName(item->Source());
      TQualifiedName target = StringToQualifiedName(item->Target());
      JoinedTable joined;
      joined.alias = item->Key();
      joined.name = AliasToTableName(target.Alias);
      joined.layout.reset(Database()->GetSubNotVirtTable(joined.name));
      if (joined.layout == nullptr) throw EError("Нет таблицы " + joined.name);
      joined.source = -1;
      for (size_t t = 0; t < tables_.size(); ++t) {
        if (source.Alias.empty() || tables_[t].alias == source.Alias) {
          joined.source = static_cast<int>(t);
          break;
        }
      }
      if (joined.source < 0) throw EError("Соединение не достигает " + item->Source());
      joined.sourceField =
          tables_[joined.source].layout->OwnPIRec()->FieldFromNameE(source.FieldName);
      tIARecord* record = joined.layout->OwnPIRec();
      joined.targetField = target.FieldName;
      joined.targetLength = record->FieldLen(record->FieldFromNameE(target.FieldName));
      tables_.push_back(std::move(joined));
    }
  }

  const FieldPlace* PlaceOf(const TField* Field) const {
    auto n = static_cast<size_t>(Field->FieldNo());
    return n >= 1 && n <= places_.size() ? &places_[n - 1] : nullptr;
  }

  int32_t IndexOf(int32_t phys) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].phys == phys) return static_cast<int32_t>(i + 1);
    }
    return 0;
  }

  // The automatic unique fields of a new record get the values after the
  // table's largest, unless one of them was given.
  void AssignAutomaticKey() {
    tIARecord* image = changer_->Image()->Record();
    bool given = false;
    for (int16_t n = 1; n <= image->FieldNum(); ++n) {
      int32_t flags = image->FieldSpecific(n);
      if ((flags & kSfUnique) == 0 || (flags & kSfAutoAssign) == 0) continue;
      const char* p = image->GetFieldAddr(n);
      given = given || std::any_of(p, p + image->FieldLen(n), [](char c) { return c != 0; });
    }
    if (given) return;
    auto* table = dynamic_cast<tTabSelect*>(Table());
    bool automatic = table->AutomaticKey;
    table->AutomaticKey = true;
    SetAutoKey(table, image, "");
    table->AutomaticKey = automatic;
  }

  // The stored image of the base table's record.
  std::string StoredImage(int32_t phys) {
    auto* table = dynamic_cast<TKsTable*>(Table());
    // A record written after the table's selection was made is read only
    // once the selection is brought up to date.
    table->Touch();
    table->phItemGet(phys);
    tIARecord* record = table->OwnPIRec();
    return std::string(record->GetDataPtr(), record->RecordLen());
  }

  // Adds the images of the joined records; false when one is missing.
  bool Join(Row& row) {
    for (size_t t = 1; t < tables_.size(); ++t) {
      const JoinedTable& joined = tables_[t];
      const JoinedTable& from = tables_[joined.source];
      tIARecord* record = from.layout->OwnPIRec();
      const char* field = row.images[joined.source].data() +
                          (record->GetFieldAddr(joined.sourceField) - record->GetDataPtr());
      std::string key(static_cast<size_t>(joined.targetLength), '\0');
      std::memcpy(key.data(), field,
                  std::min<size_t>(key.size(), record->FieldLen(joined.sourceField)));
      tSimTable* found = nullptr;
      int32_t number = GetRecByKey(Database(), joined.name, joined.targetField, key.data(), found);
      Owned<tSimTable> holder(found);
      if (number <= 0 || found == nullptr) return false;
      row.images.emplace_back(found->Record()->GetDataPtr(), found->Record()->RecordLen());
    }
    return true;
  }

  // The physical numbers and images of the records a request selects.
  std::vector<Row> Select(TObject* request) {
    Owned<tMAB> set(GetReqResult(request, true));
    Owned<tTable> table(mdbapi::GetTable(set.get()));
    tIARecord* record = table->OwnPIRec();
    auto* ks = dynamic_cast<TAKsTable*>(table.get());
    std::vector<Row> out;
    for (int32_t k = 1; k <= table->tItemNum(); ++k) {
      table->ItemGet(k);
      out.push_back(
          {posLogToPhys(ks, k), {std::string(record->GetDataPtr(), record->RecordLen())}});
    }
    return out;
  }

  void ReadRows() {
    ++Reads;
    rows_.clear();
    std::vector<Row> selected;
    if (!empty_) {
      Owned<TObject> all;
      std::vector<TObject*> requests;
      for (int i = 0; i < requests_->Count(); ++i) requests.push_back(requests_->GetObject(i));
      if (requests.empty()) {
        all.reset(CreateRequest(connection_, tableName_, ""));
        requests.push_back(all.get());
      }
      selected = Select(requests[0]);
      // Every further request narrows the first; nothing left needs no more.
      for (size_t i = 1; i < requests.size() && !selected.empty(); ++i) {
        std::set<int32_t> kept;
        for (const Row& row : Select(requests[i])) kept.insert(row.phys);
        selected.erase(std::remove_if(selected.begin(), selected.end(),
                                      [&](const Row& row) { return kept.count(row.phys) == 0; }),
                       selected.end());
      }
    }
    // An added record that is gone (deleted, or its insert rolled back)
    // leaves the dataset.
    std::vector<int32_t> kept;
    for (int32_t phys : added_) {
      bool listed = std::any_of(selected.begin(), selected.end(),
                                [&](const Row& row) { return row.phys == phys; });
      try {
        if (!listed) selected.push_back({phys, {StoredImage(phys)}});
        kept.push_back(phys);
      } catch (const EKSException&) {
      }
    }
    added_ = kept;
    for (Row& row : selected) {
      if (Join(row)) rows_.push_back(std::move(row));
    }
    Sort();
  }

  void Sort() {
    if (GetSortInfo() == nullptr) return;
    std::vector<std::pair<const FieldPlace*, bool>> keys;  // field, descending
    for (tSortItem* item : GetSortInfo()->Items()) {
      int column = FieldDefs()->IndexOf(item->Field());
      if (column >= 0)
        keys.emplace_back(&places_[static_cast<size_t>(column)], item->Order() == stDescend);
    }
    auto value = [](const Row& row, const FieldPlace* place) {
      Variant v;
      mdb_value_as_variant(row.images[place->table].data() + place->offset, place->type,
                           place->length, v);
      return v;
    };
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
      for (auto [place, descending] : keys) {
        Variant x = value(a, place), y = value(b, place);
        int order = x.IsOrdinal() && y.IsOrdinal()
                        ? (x.ToInt64() > y.ToInt64()) - (x.ToInt64() < y.ToInt64())
                        : x.ToBytes().compare(y.ToBytes());
        if (order != 0) return descending ? order > 0 : order < 0;
      }
      return false;
    });
  }

  TCustomConnection* connection_ = nullptr;
  std::string tableName_;
  Owned<TDataSetRequestList> requests_ = MakeOwned<TDataSetRequestList>(this);
  Owned<TJoinInfo> joinInfo_;
  Owned<TSortInfo> sortInfo_;
  std::vector<JoinedTable> tables_;
  std::vector<FieldPlace> places_;
  std::vector<Row> rows_;
  std::vector<int32_t> added_;
  Owned<tChangerBase> changer_;
  int32_t editRecNo_ = 0;
  std::vector<bool> written_;  // by field number - 1, of the pending change
  std::string oemText_;
  bool empty_ = false;
  bool open_ = false;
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

  // The outermost level registers the tables; every level nests an
  // application transaction.
  void DoBeginTransaction(const std::vector<std::string>& Tables) override {
    if (levels_.empty()) {
      ClearTrans();
      for (const std::string& table : Tables) AddTransSub(Database(), table);
    }
    int16_t level = 0;
    StartTransaction(level);
    levels_.push_back(level);
  }
  // A rollback ends the application transaction whatever the level; a
  // failed commit has rolled back already and leaves its level for the
  // rollback that follows.
  void DoFinishTransaction(TFinishTransactionMode Mode) override {
    if (Mode == ftmCommit) {
      ::Commit(levels_.back(), true);
    } else {
      ::RollBack(levels_.back());
    }
    levels_.pop_back();
  }

 private:
  std::vector<int16_t> levels_;
};
