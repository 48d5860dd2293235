/*
 * Presents an in-memory DB record as a dataset of one row. Opening settles which record is used,
 * making a new one when a table name is set, caches its field types and lengths, lets the base
 * class open and then dresses default fields from the record's descriptions. ReadField and
 * _SetFieldData use the cache when it knows the field and the general conversions otherwise.
 * Before an edit or insert FSaved takes a copy of the bytes, which a cancel and reads with key -1
 * use.
 */
#include "uiframework/datasets/mdb_datasets.h"

#include <cstring>

#include "core/bus/bus.h"

#include "dblayer/bindata/bindata_def.h"
#include "dblayer/records/table_utils.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "descriptions/db_const.h"
#include "platform/os/codepage.h"
#include "uiframework/datasets/mdb_field_setup.h"
#include "uiframework/datasets/mdb_fields.h"
#include "uiframework/datasets/mdb_values.h"
#include "uiframework/datasets/vcl_data.h"

namespace {

int gStarts = 0;

void hnd_ExtractSchemaDef(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractSchemaDef*>(event.Data);
  auto* ds = As<TMeridDB_Record>(data->Obj);
  if (ds == nullptr || ds->GetDbConnection() == nullptr) return;
  TryExtractSchemaDef(ds->GetDbConnection(), data->Schema);
  // Set even when no schema was found, since the result of TryExtractSchemaDef is dropped. Other
  // objects leave the event as it came.
  event.Handled = true;
}

void hnd_ExtractSubSchema(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractSubSchema*>(event.Data);
  auto* ds = As<TMeridDB_Record>(data->Obj);
  if (auto* source = As<TDataSource>(data->Obj)) ds = As<TMeridDB_Record>(source->DataSet());
  if (ds == nullptr) return;
  // Uses the TableName property alone: a dataset bound by SetDBRecord without a name gets null
  // here, though GetTableName would give the record's file name.
  data->Table =
      ds->TableName().empty() ? nullptr : FindSubSchema(ExtractSchemaDef(ds), ds->TableName());
}

}  // namespace

void StartRecordDataSets() {
  // Two starts need two stops: only the stop that brings the count from 1 to 0 removes the
  // handlers. A stop without a start is ignored.
  if (gStarts++ != 0) return;
  InstallAppEventHandler(kEvExtractSchemaDef, ProcToEventHandler(&hnd_ExtractSchemaDef));
  InstallAppEventHandler(kEvExtractSubSchema, ProcToEventHandler(&hnd_ExtractSubSchema));
}

void StopRecordDataSets() {
  if (gStarts == 0 || --gStarts != 0) return;
  RemoveAppEventHandler(kEvExtractSubSchema, ProcToEventHandler(&hnd_ExtractSubSchema));
  RemoveAppEventHandler(kEvExtractSchemaDef, ProcToEventHandler(&hnd_ExtractSchemaDef));
}

// --- TMeridDB_BaseDataSet ---

tIARecord* TMeridDB_BaseDataSet::CheckRecord() {
  tIARecord* rec = GetDBRecord();
  if (rec == nullptr) throw EMeridDB_DataSet_NeedRecord(_SNeedRecord);
  return rec;
}

TField* TMeridDB_BaseDataSet::CreateFieldOfType(TFieldType DataType, TComponent* AOwner) {
  return CreateMeridDBField(DataType, AOwner);
}

void TMeridDB_BaseDataSet::InternalInitFieldDefs() {
  // Raises before Clear, so a missing record leaves the existing definitions alone.
  CheckRecord();
  FieldDefs()->Clear();
  mdb_create_vcl_field_defs(GetDBRecord(), FieldDefs());
}

void TMeridDB_BaseDataSet::CacheRecordFields() {
  tIARecord* rec = GetDBRecord();
  // Field numbers start at 1, so slot 0 is a filler: three fields give four entries, and a field
  // number indexes directly. The record must exist.
  FFieldInfo.assign(static_cast<size_t>(rec->FieldNum()) + 1, TRecordFieldInfo{indNone, 0});
  for (int16_t n = 1; n <= rec->FieldNum(); ++n)
    FFieldInfo[static_cast<size_t>(n)] = {rec->FieldType(n), rec->FieldLen(n)};
}

const TMeridDB_BaseDataSet::TRecordFieldInfo* TMeridDB_BaseDataSet::CachedField(
    const TField* Field) const {
  // A negative number becomes a huge size_t and fails the upper bound. Zero, or any number while
  // the cache is empty, also gives null, which sends callers to the general conversion.
  auto n = static_cast<size_t>(Field->FieldNo());
  return n > 0 && n < FFieldInfo.size() ? &FFieldInfo[n] : nullptr;
}

bool TMeridDB_BaseDataSet::ReadField(const TField* Field, void* Buffer, const char* Source) {
  tIARecord* rec = CheckRecord();
  // A null buffer asks only whether there is a value, and that question goes to the general
  // conversion.
  const TRecordFieldInfo* info = Buffer != nullptr ? CachedField(Field) : nullptr;
  bool present =
      info != nullptr
          ? mdb_stored_to_vcl_buffer(
                info->Type, info->Length,
                Source != nullptr ? Source
                                  : rec->IntGetFieldAddr(static_cast<int16_t>(Field->FieldNo())),
                Buffer)
          : mdb_convert_to_vcl_field(rec, Field, Buffer, Source);
  if (!present) return false;
  if (Buffer != nullptr && IsTextField(Field)) {
    char* text = static_cast<char*>(Buffer);
    os::OemToAnsiInPlace(text, std::strlen(text));
  }
  return true;
}

bool TMeridDB_BaseDataSet::_GetFieldData(int32_t, const TField* Field, void* Buffer) {
  return ReadField(Field, Buffer, nullptr);
}

void TMeridDB_BaseDataSet::_SetFieldData(int32_t, TField* Field, const void* Buffer) {
  tIARecord* rec = CheckRecord();
  // Converted before either branch writes, so a text that OEM cannot hold leaves the record
  // untouched.
  if (Buffer != nullptr && IsTextField(Field)) Buffer = TextBufferToOem(Field, Buffer, FOemText);
  if (const TRecordFieldInfo* info = CachedField(Field)) {
    mdb_vcl_buffer_to_stored(info->Type, info->Length, Buffer,
                             rec->IntGetFieldAddr(static_cast<int16_t>(Field->FieldNo())));
  } else {
    mdb_convert_from_vcl_field(rec, Field, Buffer);
  }
}

void TMeridDB_BaseDataSet::SetupRecordFields() {
  tIARecord* rec = GetDBRecord();
  tBinDataDef* bin = GetBinDataDef(rec);
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()->Fields(i);
    auto n = static_cast<int16_t>(field->FieldNo());
    // Fields without a record field behind them, such as calculated ones, must not index the
    // record.
    bool recordField = n >= 1 && n <= rec->FieldNum();
    if (recordField) field->SetDisplayLabel(rec->FullFieldName(n));
    if (IsBlobFieldType(field->DataType())) {
      field->SetVisible(false);
      if (bin != nullptr && bin->StartField() > 0)
        field->SetDisplayLabel(rec->FullFieldName(bin->StartField()));
      continue;
    }
    if (!recordField || field->FieldKind() != fkData) continue;
    uint8_t type = BaseType(rec->FieldType(n));
    uint8_t vis = rec->FieldVis(n);
    field->SetDisplayWidth(rec->FullSize(n));
    field->SetAlignment(VCLFieldAlignment(vis));
    if (auto* bytes = As<TMeridDB_BytesField>(field)) bytes->SetupFieldTypeByInfo(type, rec->FieldInfo(n));
    SetupDateTimeDisplay(field, type);
    SetupIntegerBounds(field, type);
    auto* numeric = As<TNumericField>(field);
    if (numeric == nullptr) continue;
    if (IsFloatType(type))
      numeric->SetDisplayFormat("0." + std::string(rec->GetFieldDecimals(n), '0'));
    SetupNumberFormat(numeric, (vis & kVisShowLeadingNull) != 0, (vis & kVisThousandSep) != 0,
                      (vis & kVisShowNull) != 0);
  }
}

// --- TMeridDB_Record ---

TMeridDB_Record::~TMeridDB_Record() {
  // Close has to run here: in the base destructors the overrides of this class, such as
  // InternalClose, are no longer reached.
  Destroying();
  Close();
}

void TMeridDB_Record::SetDBRecord(tIARecord* Record) {
  // Built aside and moved in at the end, so an exception on the way leaves the former record and
  // spec in place.
  Owned<TTableSpec> spec;
  if (Record != nullptr) {
    spec = MakeOwned<TTableSpec>();
    spec->set_DBSchemaSpecObject(FConnection);
    spec->Name = Record->DataFName();
    spec->Title = Record->DataName();
    for (int16_t n = 1; n <= Record->FieldNum(); ++n) {
      auto* field = new TCustomizedFieldSpec;
      spec->AddFieldSpec(field);
      field->set_Name(Record->FieldSelfName(n));
      field->AlternateName = Record->FieldName(n);
      field->set_Description(Record->FullFieldName(n));
      DataType type = BaseType(Record->FieldType(n));
      TDataTypeSpec* typeSpec = CreateDataTypeSpecByDataType(type);
      field->set_DataTypeSpec(typeSpec);
      typeSpec->SetTypeId(type);
      if (type != indCode && type != indRecordId) typeSpec->SetDisplayWidth(Record->FullSize(n));
      uint8_t vis = Record->FieldVis(n);
      field->set_Alignment(FieldVisualToAligment(vis));
      FieldVisualToDataTypeSpec(vis, typeSpec);
      FieldFlagToFieldSpec(static_cast<uint32_t>(Record->FieldSpecific(n)), field);
    }
  }
  FTableSpec = std::move(spec);
  FRecord = Record;
  // The cached types and lengths describe the former record. Until the next opening, reads and
  // writes take the general conversion.
  ForgetRecordFields();
}

TTableSpec* TMeridDB_Record::get_TableSpec() {
  if (FTableSpec != nullptr) FTableSpec->set_DBSchemaSpecObject(FConnection);
  return FTableSpec.get();
}

std::string TMeridDB_Record::GetTableName() const {
  if (!FTableName.empty()) return FTableName;
  return FRecord != nullptr ? FRecord->DataFName() : std::string();
}

void TMeridDB_Record::CheckConnection() const {
  if (FConnection == nullptr) throw EMeridDB_DataSet_NoDatabaseSpecified(_SNoDatabaseSpecified);
}

void TMeridDB_Record::OpenByTableName() {
  CheckConnection();
  TSchemaDef* schema = ExtractSchemaDef(FConnection);
  TSubSchema* table = schema->FindSubSchemaAddr(FTableName);
  if (table == nullptr) throw ELog(EDBException(1, FTableName), 1);
  // The last argument is the highest index: three names give 2, no names give -1.
  Owned<tIARecord> record(CreateRecordBySubSchema(
      table, FFieldNames, FFieldNames.empty() ? -1 : static_cast<int>(FFieldNames.size()) - 1));
  // The record keeps its first owner until the table has been built, so a failing constructor does
  // not leak it; the release then prevents a double free.
  auto holder = MakeOwned<tSimTable>(record.get());
  record.release();  // the table owns it now
  FRecord = holder->Record();
  // Earlier holders stay, so each opening by name adds one. Moving the holder leaves the table in
  // place and FRecord valid.
  FHolders.push_back(std::move(holder));
}

void TMeridDB_Record::InternalOpen() {
  if (!FTableName.empty()) OpenByTableName();
  CheckRecord();
  CacheRecordFields();
  TSDataSet::InternalOpen();
  // Has to wait for the base opening, and runs only for default fields, so fields defined
  // beforehand keep their own labels and formats.
  if (DefaultFields()) SetupRecordFields();
  FClosed = false;
}

void TMeridDB_Record::InternalClose() {
  TSDataSet::InternalClose();
  ForgetRecordFields();
  FSaved.clear();
  // FRecord is kept, so this flag is what makes IsCursorOpen false after closing.
  FClosed = true;
}

int32_t TMeridDB_Record::_PrepareDataChange(int32_t RecNo) {
  CheckRecord();
  char* data = FRecord->GetDataPtr();
  size_t len = FRecord->RecordLen();
  // The copy comes first: cancelling an insert gives the record back as
  // it was, not zero-filled.
  FSaved.assign(data, data + len);
  // RecNo 0 means an insert and starts from zeroed bytes; RecNo 1 edits the present values.
  if (RecNo < 1) std::memset(data, 0, len);
  return 1;
}

void TMeridDB_Record::_CancelDataChange(int32_t) {
  if (!FSaved.empty() && FRecord != nullptr && FRecord->GetDataPtr() != nullptr)
    std::memcpy(FRecord->GetDataPtr(), FSaved.data(), FSaved.size());
  FSaved.clear();
}

void TMeridDB_Record::_CommitDataChange(int32_t, int32_t, TDefloatMode) {
  // The record already holds the new values.
  FCurrentRec = 1;
}

bool TMeridDB_Record::_GetFieldData(int32_t Key, const TField* Field, void* Buffer) {
  if (Key == -1 && !FSaved.empty() && FRecord != nullptr) {
    auto n = static_cast<int16_t>(Field->FieldNo());
    // The field keeps its offset in the copy: one that lies 12 bytes into the record is read at
    // byte 12 of FSaved.
    const char* source = FSaved.data() + (FRecord->GetFieldAddr(n) - FRecord->GetDataPtr());
    if (Buffer == nullptr) return true;
    return ReadField(Field, Buffer, source);
  }
  return ReadField(Field, Buffer, nullptr);
}
