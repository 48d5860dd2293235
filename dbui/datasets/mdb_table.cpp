// Binding, opening and closing, field values, blobs and the road of a
// posted or deleted record of the engine table datasets.
#include "dbui/datasets/mdb_table.h"

#include <cstring>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/records/changer.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/startup/subd.h"
#include "dbui/datasets/mdb_connection.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/typinfo.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/mdb_values.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/datasets/sdataset.h"

KALO_PUBLISHED(TMeridDB_DataSet) {
  p.Property("Connection", &TMeridDB_DataSet::Connection, &TMeridDB_DataSet::SetConnection);
}

// --- TMeridDB_DataSet ---

TMeridDB_DataSet::~TMeridDB_DataSet() { SetConnection(nullptr); }

void TMeridDB_DataSet::SetConnection(TMeridDB_Connection* Value) {
  if (Value == FConnection) return;
  const TComEventHandler gone = ProcToEventHandler(this, &hnd_ConnectionGone);
  if (FConnection != nullptr) {
    RemoveEventHandler(FConnection, kEvDestroying, gone);
    RemoveEventHandler(FConnection, kEvCloseConnection, gone);
    FConnection->UnRegisterClient(this);
    Close();
  }
  FConnection = Value;
  if (Value == nullptr) return;
  InstallEventHandler(Value, kEvDestroying, gone);
  InstallEventHandler(Value, kEvCloseConnection, gone);
  Value->RegisterClient(this);
}

void TMeridDB_DataSet::hnd_ConnectionGone(void* self, TComEvent& event) {
  auto* dataSet = static_cast<TMeridDB_DataSet*>(self);
  dataSet->Close();
  // The connection's handlers go with it; only the reference is left.
  if (EventId(event) == kEvDestroying) dataSet->FConnection = nullptr;
}

void TMeridDB_DataSet::CheckConnection() const {
  if (FConnection == nullptr) throw EMeridDB_DataSet_NoDatabaseSpecified(_SNoDatabaseSpecified);
  if (FConnection->DBMS() == nullptr) {
    throw EMeridDB_DataSet_NoDatabaseConnection(_SNoDatabaseConnection);
  }
}

TStream* TMeridDB_DataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
  auto* blob = As<TBlobField>(Field);
  if (blob == nullptr) return TMeridDB_BaseDataSet::CreateBlobStream(Field, Mode);
  TSBlobData* data = nullptr;
  if (!TSBlobData::FindBlobData(Field, data)) {
    data = new TMeridDB_BlobData(blob, GetBinDataDef(CheckRecord()));
  }
  return new TSBlobStream(data, Mode);
}

TStream* TMeridDB_BlobData::OpenStoredData() {
  auto* table = As<TMeridDB_Table>(Field()->DataSet());
  if (table != nullptr && table->sel_ != nullptr && table->RecNo() >= 1) {
    table->ReadRecord(table->RecNo());
  }
  auto* dataSet = static_cast<TMeridDB_BaseDataSet*>(Field()->DataSet());
  return definition_->GetData(dataSet->CheckRecord(), true);
}

// --- TMeridDB_Table: binding ---

TMeridDB_Table::TMeridDB_Table(TComponent* AOwner)
    : TMeridDB_DataSet(AOwner), requests_(MakeOwned<TDataSetRequestList>(this)) {}

TMeridDB_Table::~TMeridDB_Table() {
  Destroying();
  LogFailureOf("Набор данных не закрыт", [&] { Close(); });
  requests_->Clear();
  if (joinInfo_ != nullptr) FreeAndNil(joinInfo_);
  if (sortInfo_ != nullptr) FreeAndNil(sortInfo_);
}

HRESULT TMeridDB_Table::QueryInterface(const TGUID& iid, void** out) {
  return QueryInterfaceOf<IDataSetWithConnection, IDataSetRecId, IDataSetSafeRefresh, IMeridDataSet,
                          IMeridRequests, ISDataSetLayout, ICommitDataChange, IScrollSynchronize,
                          IDataSetOthersCommits>(this, iid, out);
}

TCustomConnection* TMeridDB_Table::GetDBConnection() { return Connection(); }

void TMeridDB_Table::SetDBConnection(TCustomConnection* Value) {
  auto* connection = As<TMeridDB_Connection>(Value);
  Contract(Value == nullptr || connection != nullptr,
           "Набор данных таблицы работает только с соединением TMeridDB_Connection");
  SetConnection(connection);
}

tIARecord* TMeridDB_Table::GetDBRecord() { return sel_ != nullptr ? sel_->Record() : nullptr; }

int TMeridDB_Table::GetRecordCount() const { return sel_ != nullptr ? sel_->tItemNum() : -1; }

// --- Opening and closing ---

void TMeridDB_Table::InternalOpen() {
  scanned_ = -1;
  CheckConnection();
  if (FTableName.empty()) throw EMeridDB_Table_NeedTableName(_SNeedTableName);
  if (reopening_ && sel_ != nullptr) {
    InstallSelection(sel_->CopyTableFull(-1));
  } else {
    selectionHanded_ = false;
    PrepareInternalRequests();
    TSubd* db = Connection()->DBMS();
    tTable* table = openEmpty_ ? db->GetSubEmptyTable(FTableName) : db->GetSubTable(FTableName);
    auto* selection = As<tTabSelect>(table);
    if (selection == nullptr) {
      FreeObject(table);
      throw ELog(EDBException(kDbeBadParam, FTableName), 1);
    }
    InstallSelection(selection);
  }
  layoutState_ = 0;
  SendEvent(this, kEvDataSetRebuilt, nullptr);
  CacheRecordFields();
  TSDataSet::InternalOpen();
  if (DefaultFields()) SetupRecordFields();
}

void TMeridDB_Table::InstallSelection(tTabSelect* Selection) {
  Owned<tTabSelect> selection(Selection);
  selection->FullAccess = fullAccess_;
  // Others' changes bring the selection up to date without rebuilding it:
  // a requery, not a commit, applies the requests again.
  selection->SetUpdateMode(udmTouch);
  InstallEventHandler(Selection, kEvTableResultChanged,
                      ProcToEventHandler(this, &hnd_ResultChanged));
  // The old selection's handlers die with it.
  sel_ = std::move(selection);
  scanned_ = -1;
  if (joinInfo_ != nullptr) {
    ApplyJoinInfo();
  } else if (!sel_->SubjectTables().empty()) {
    SetJoinInfo(CreateNewJoinInfo(nullptr, sel_.get()));
  }
  if (sortInfo_ != nullptr) {
    ApplySortInfo();
  } else if (sel_->Sorted) {
    SetSortInfo(CreateSortInfoByTable(nullptr, sel_.get()));
  }
  if (!openEmpty_ && !reopening_) Filter();
}

void TMeridDB_Table::ReadRecord(int32_t Position) {
  if (Position == scanned_) return;
  sel_->ItemGet(Position);
  scanned_ = Position;
}

void TMeridDB_Table::hnd_ResultChanged(void* self, TComEvent&) {
  static_cast<TMeridDB_Table*>(self)->scanned_ = -1;
}

void TMeridDB_Table::InternalClose() {
  TSDataSet::InternalClose();
  FreeEditBuffers();
  ForgetRecordFields();
  if (!reopening_) sel_.reset();
  scanned_ = -1;
}

// --- Field values ---

bool TMeridDB_Table::_GetFieldData(int32_t Key, const TField* Field, void* Buffer) {
  if (IsBlobFieldType(Field->DataType()) && Buffer == nullptr) return ReadBlobNull(Field, Key);
  auto n = static_cast<int16_t>(Field->FieldNo());
  if (Key == kEditedRecord || State() == dsOldValue) {
    if (changer_ == nullptr) {
      throw EMeridDB_Table_DataChangeUnprepared(_SDataChangeUnprepared);
    }
    tIARecord* record = changer_->Image()->Record();
    if (n >= 1 && n <= record->FieldNum()) {
      scanned_ = -1;
      // Whether the edited record holds a value is the edited record's
      // answer, not the dataset's own record's (a required field just set
      // would read as empty on post).
      if (Buffer == nullptr && State() != dsOldValue) return record->DataExist(n);
      const char* source = record->IntGetFieldAddr(n);
      if (State() == dsOldValue && !saved_.empty()) {
        source = saved_.data() + (source - record->GetDataPtr());
      }
      return ReadField(Field, Buffer, source);
    }
    // A joined field of an edited record: as the table holds it.
    const int32_t phys = changer_->RecordNumber();
    if (Key == kEditedRecord && (changer_->GetState() & soaInput) == 0 && phys > 0) {
      sel_->phItemGet(phys);
      scanned_ = -1;
      return ReadField(Field, Buffer, nullptr);
    }
    Key = 0;
  }
  // The record in the buffer needs no count of the selection (an engine
  // call): it was inside when it was read.
  if (Key >= 1 && Key == scanned_) return ReadField(Field, Buffer, nullptr);
  if (sel_ == nullptr || Key < 1 || Key > sel_->tItemNum()) {
    if (Buffer != nullptr) std::memset(Buffer, 0, static_cast<size_t>(Field->DataSize()));
    return false;
  }
  ReadRecord(Key);
  return ReadField(Field, Buffer, nullptr);
}

bool TMeridDB_Table::ReadBlobNull(const TField* Field, int32_t Key) {
  TSBlobData* data = nullptr;
  if (TSBlobData::FindBlobData(const_cast<TField*>(Field), data) && data->Pending() != nullptr &&
      data->Pending()->GetSize() > 0) {
    return true;
  }
  tBinDataDef* definition = GetBinDataDef(GetDBRecord());
  if (definition == nullptr || definition->StartField() <= 0) return false;
  tIARecord* record;
  if ((Key == kEditedRecord || State() == dsOldValue) && changer_ != nullptr) {
    record = changer_->Image()->Record();
  } else {
    if (sel_ == nullptr || Key < 1 || Key > sel_->tItemNum()) return false;
    ReadRecord(Key);
    record = sel_->Record();
  }
  const char* start = record->IntGetFieldAddr(definition->StartField());
  const int length = record->FieldLen(definition->StartField());
  for (int i = 0; i < length; ++i) {
    if (start[i] != 0) return true;
  }
  return false;
}

void TMeridDB_Table::_SetFieldData(int32_t, TField* Field, const void* Buffer) {
  if (changer_ == nullptr || changer_->Image() == nullptr) {
    throw EMeridDB_Table_DataChangeUnprepared(_SDataChangeUnprepared);
  }
  tIARecord* record = changer_->Image()->Record();
  auto n = static_cast<int16_t>(Field->FieldNo());
  if (n < 1 || n > record->FieldNum()) return;
  record->SetSpecific(n, record->FieldSpecific(n) | kSpecEdit);
  if (Buffer != nullptr && IsTextField(Field)) Buffer = TextBufferToOem(Field, Buffer, oemText_);
  mdb_convert_from_vcl_field(record, Field, Buffer);
}

// --- Bookmarks ---

void TMeridDB_Table::_GetBookmark(int32_t RecNo, TBookmark& Data) {
  Data.assign(4, '\0');
  if (sel_ == nullptr) return;
  EncodeFixed32(Data.data(), static_cast<uint32_t>(posLogToPhys(sel_.get(), RecNo)));
}

int32_t TMeridDB_Table::_FindBookmark(const TBookmark& Data) {
  if (sel_ == nullptr || Data.size() != 4) return -1;
  const auto phys = static_cast<int32_t>(DecodeFixed32(Data.data()));
  if (phys < 1) return -1;
  const int32_t position = posPhysToLog(sel_.get(), phys);
  return position >= 1 ? position : -1;
}

// --- Changes ---

int32_t TMeridDB_Table::_PrepareDataChange(int32_t RecNo) {
  if (changer_ == nullptr) {
    changer_.reset(CreateChanger(sel_.get()));
    if (changer_ == nullptr) return kEditedRecord;
  }
  changer_->Rights = 7;
  const bool edit = RecNo >= 1;
  if (edit) {
    const int32_t phys = posLogToPhys(sel_.get(), RecNo);
    changer_->SetPhNumber(phys);
    sel_->phItemGet(phys);
  } else {
    changer_->SetParams(0);
  }
  scanned_ = -1;
  changer_->Start_Change_Rec(edit ? kOpEdit : kOpAdd);
  tIARecord* record = changer_->Image()->Record();
  saved_.assign(record->GetDataPtr(), record->GetDataPtr() + record->RecordLen());
  TEvent_MeridDB_DataChange data{this, edit ? DC_MODIFY : DC_INSERT};
  SendEventEx(this, kEvDataSetPrepareChange, &data,
              ProcToEventHandler(this, &DefaultPrepareChange));
  return kEditedRecord;
}

void TMeridDB_Table::DefaultPrepareChange(void* self, TComEvent& event) {
  auto* data = static_cast<TEvent_MeridDB_DataChange*>(event.Data);
  static_cast<TMeridDB_Table*>(self)->Connection()->PrepareDataChange(data->DataSet,
                                                                      data->Operation);
}

void TMeridDB_Table::FreeEditBuffers() {
  changer_.reset();
  for (int i = 0; i < FieldCount(); ++i) {
    TSBlobData* data = nullptr;
    if (TSBlobData::FindBlobData(Fields()->Fields(i), data)) data->Clear();
  }
  saved_.clear();
}

void TMeridDB_Table::_CancelDataChange(int32_t) { FreeEditBuffers(); }

void TMeridDB_Table::InternalPost() {
  const TDataSetState state = State();
  if (state != dsEdit && state != dsInsert) return;
  try {
    Connection()->TriggerContainer()->CommitDataChange(this,
                                                       state == dsEdit ? DC_MODIFY : DC_INSERT);
  } catch (...) {
    // A stage of the road that left the dataset browsing on its way out
    // (a cancel, a refresh) would leave the user's card without its edit:
    // the row goes back to the state the post started in.
    if (State() == dsBrowse) UpdateRowState(this, state);
    throw;
  }
}

void TMeridDB_Table::InternalDelete() {
  InTransaction([&] { Connection()->TriggerContainer()->CommitDataChange(this, DC_DELETE); });
}

template <class Step>
void TMeridDB_Table::InTransaction(Step&& step) {
  ComPtr<IDBTransaction> transaction = ::Transaction(Connection(), {FTableName});
  try {
    step();
    transaction->Commit();
  } catch (...) {
    LogFailureOf("Откат транзакции набора данных не выполнен", [&] { transaction->Rollback(); });
    throw;
  }
}

void TMeridDB_Table::DoCommitDataChange(TMeridDB_DataChange_Operation Operation) {
  if (Operation == DC_DELETE) {
    TSDataSet::InternalDelete();
    return;
  }
  InTransaction([&] { TSDataSet::InternalPost(); });
}

void TMeridDB_Table::_CommitDataChange(int32_t, int32_t, TDefloatMode Mode) {
  if (Connection() == nullptr || changer_ == nullptr) return;
  SendCommitDataChange(this, Mode == dmInsert ? DC_INSERT : DC_MODIFY);
  const int32_t phys = changer_->RecordNumber();
  if (phys < 1) return;
  // The new record joins the selection as it stands, requests and all
  // (a table object that follows its changes took it in already).
  int32_t position = posPhysToLog(sel_.get(), phys);
  if (position < 1) {
    sel_->JoinRecord(phys);
    position = posPhysToLog(sel_.get(), phys);
  }
  if (position >= 1) FCurrentRec = position;
  scanned_ = -1;
}

void TMeridDB_Table::_DeleteRecord(int32_t RecNo) {
  _PrepareDataChange(RecNo);
  if (Connection() != nullptr && changer_ != nullptr) SendCommitDataChange(this, DC_DELETE);
}

void TMeridDB_Table::ExecDataChangeCommand(TMeridDB_DataChange_Operation Operation) {
  if (Operation == DC_DELETE) {
    changer_->Finish_Change_Rec(kOpDelete);
    sel_->Touch();
    scanned_ = -1;
    return;
  }
  WriteBlobs();
  changer_->Finish_Change_Rec(Operation == DC_INSERT ? kOpAdd : kOpEdit);
}

void TMeridDB_Table::WriteBlobs() {
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()->Fields(i);
    auto* blob = As<TBlobField>(field);
    TSBlobData* data = nullptr;
    if (blob == nullptr || field->ReadOnly() || !blob->Modified() ||
        !TSBlobData::FindBlobData(field, data) || data->Pending() == nullptr) {
      continue;
    }
    tBinDataDef* definition = static_cast<TMeridDB_BlobData*>(data)->Definition();
    tIARecord* record = changer_->Image()->Record();
    data->Pending()->SetPosition(0);
    definition->PrepareChangeRecord(record);
    definition->PutData(data->Pending(), record, true);
    data->Clear();
  }
}

void SendCommitDataChange(TDataSet* DataSet, TMeridDB_DataChange_Operation Operation) {
  TEvent_MeridDB_DataChange data{DataSet, Operation};
  SendEventEx(DataSet, kEvDataSetCommitChange, &data,
              ProcToEventHandler([](void*, TComEvent& event) {
                auto* change = static_cast<TEvent_MeridDB_DataChange*>(event.Data);
                ExtracTMeridDB_Connection(change->DataSet)
                    ->CommitDataChange(change->DataSet, change->Operation);
              }));
}
