/*
 * Answers questions about databases, tables, records and their fields for callers that hold just a
 * TObject. ViewOf reduces the object to a schema, a record or a table description, and the
 * functions taking a field number read from the one it found. Those taking a name turn it into a
 * number with FieldNum and pass it on. Values need a record, so they go through RecordOf and its
 * buffer. The last functions fill and check the phonetic and OSK companions derived from text
 * fields. No state is kept here; open databases are looked up through PDBApp and GetMainSUBD.
 */
#include "dblayer/requests/mdbapi.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "core/text/phonetic.h"
#include "core/text/strings.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/schema_record.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/table.h"
#include "descriptions/keys_with_id.h"
#include "descriptions/schema/sub_schema.h"
#include "descriptions/snd_name.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/text_compare.h"

namespace mdbapi {

// Callers count on this not returning: GetRefTableDescr and SetRecordData use the tested pointer
// right after it.
void RaiseLogged(const std::string& message) { RaiseAnnounced(ELog(EError(message), 1)); }

void NeedObject(const void* obj) {
  if (obj == nullptr) throw EDBException(kDbeBadParam, "");
}

namespace {

bool IsExactDescr(TObject* obj) {
  return obj != nullptr && obj->ClassType() == TSubSchema::StaticClass();
}

// The three views a field question can be answered from.
struct View {
  // At most one of the three is set. All null means the object offers no fields, and the functions
  // then answer with empty text, zero or indNone.
  TSchemaDef* schema = nullptr;
  tIARecord* record = nullptr;
  TSubSchema* descr = nullptr;
};

View ViewOf(TObject* obj) {
  View v;
  // A table description, the commonest object asked, needs no casts.
  if (IsExactDescr(obj)) {
    v.descr = static_cast<TSubSchema*>(obj);
    return v;
  }
  // Order matters: an object with a record is answered from the record, and its table description
  // is tried only when there is neither schema nor record.
  if ((v.schema = SchemaOf(obj)) != nullptr) return v;
  if ((v.record = RecordOf(obj)) != nullptr) return v;
  v.descr = DescrOf(obj);
  return v;
}

tpSchemaField* SchemaFieldOf(const View& v, int n) {
  if (v.schema != nullptr) {
    return n >= 0 && n < v.schema->get_SchemaFieldCount() ? v.schema->get_SchemaField(n) : nullptr;
  }
  if (v.descr != nullptr) return SchemaFieldAt(v.descr, n);
  return nullptr;
}

bool RecordHas(const View& v, int n) {
  // Field numbers run from 1. Callers narrow n to int16_t only after this test, so an out-of-range
  // number cannot wrap into a valid one.
  return v.record != nullptr && n >= 1 && n <= v.record->FieldNum();
}

int32_t SchemaVisibleLength(TSchemaDef* schema, tpSchemaField* f) {
  switch (f->GetFieldType()) {
    case indCode: {
      FieldInfoType info;
      if (schema == nullptr || !schema->GetCodeInfoSc(f->GetFieldName(), info)) return 0;
      // Size parts of Characteristic characters plus Size - 1 separators: Size 3 and
      // Characteristic 2 give 6 + 2 = 8.
      return info.Size * info.Characteristic + info.Size - 1;
    }
    case indRecordId: {
      auto* spec = dynamic_cast<TpSchemaSpecField*>(f);
      return TKeyWithID::MaxStrWidth(static_cast<int>(f->GetFieldLength()),
                                     spec != nullptr ? spec->GetCharacteristic() : 0);
    }
    default:
      return f->GetFieldSize();
  }
}

bool IsFloating(DataType t) {
  switch (t) {
    case indSingle:
    case indReal:
    case indDouble:
    case indExtended:
    case indBcd:
    case indFMTBcd:
      return true;
    default:
      return false;
  }
}

// Length sits in the low 16 bits; above it come the decimals of floating types, or Size and then
// Characteristic for codes and record ids. A double of length 8 with 2 decimals packs to
// 0x00020008, a code with length 4, Size 4 and Characteristic 3 to 0x03040004.
uint32_t PackSpec(DataType t, uint32_t length, uint8_t decimals, FieldInfoType info) {
  uint32_t spec = length & 0xFFFF;
  if (IsFloating(t)) spec |= uint32_t{decimals} << 16;
  if (t == indCode || t == indRecordId) {
    spec |= uint32_t{info.Size} << 16 | uint32_t{info.Characteristic} << 24;
  }
  return spec;
}

bool IsCompanionName(const std::string& name) {
  return AnsiSameText(name, kSoundFieldName) || AnsiSameText(name, kOSKFieldName);
}

// A companion belongs to the nearest ordinary text field before it. The search runs forward past
// non-text fields and the other kind of companion, and stops at the first text field with a
// different name. With fields name, number, OSK, phonetic, the search for the phonetic one from 1
// skips 2 and 3 and returns 4; an ordinary text at 3 would end it with -1.
int FindCompanion(TObject* obj, int n, const char* wanted, const char* other) {
  int count = FieldCount(obj);
  if (n < 1 || n >= count || FieldType(obj, n) != indASCII) return -1;
  if (IsCompanionName(FieldName(obj, n))) return -1;
  for (int k = n + 1; k <= count; ++k) {
    if (FieldType(obj, k) != indASCII) continue;
    std::string name = FieldName(obj, k);
    if (AnsiSameText(name, other)) continue;
    return AnsiSameText(name, wanted) ? k : -1;
  }
  return -1;
}

std::string TrimmedText(tIARecord* record, int16_t n) {
  std::vector<char> text(record->FieldLen(n) + 1u, '\0');
  record->GetField(n, text.data());
  return TrimSp(std::string(text.data()));
}

// Writes `text` into text field n as a NUL-terminated text cut to it.
void PutText(tIARecord* record, int16_t n, const std::string& text) {
  // Zero-filled to the field's full length, so nothing of a longer former text remains. A field of
  // 10 bytes takes 9 characters and the closing NUL.
  std::vector<char> bytes(record->FieldLen(n), '\0');
  // A field of length 0 must not get past this test, since size() - 1 would wrap around to a huge
  // count.
  if (!bytes.empty())
    std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size() - 1));
  record->SetField(n, bytes.data());
}

// Cuts the key to the field length less one, just as PutText does on writing; otherwise
// TestSoundField would take a long name's shortened key for a wrong one.
std::string OSKOf(tIARecord* record, int16_t osk, const std::string& text) {
  std::string key = StrToOSK_OEM(text);
  size_t width = record->FieldLen(osk) > 0 ? record->FieldLen(osk) - 1u : 0;
  return key.substr(0, width);
}

}  // namespace

// ---- Resolution ----

TSchemaDef* SchemaOf(TObject* obj) {
  if (IsExactDescr(obj)) return nullptr;
  if (auto* schema = dynamic_cast<TSchemaDef*>(obj)) return schema;
  if (auto* db = dynamic_cast<tASubd*>(obj)) return db->Schema();
  return nullptr;
}

tIARecord* RecordOf(TObject* obj) {
  if (IsExactDescr(obj)) return nullptr;
  if (auto* record = dynamic_cast<tIARecord*>(obj)) return record;
  if (auto* table = dynamic_cast<tTable*>(obj)) return table->Record();
  if (auto* sim = dynamic_cast<tSimTable*>(obj)) return sim->Record();
  return nullptr;
}

TSubSchema* DescrOf(TObject* obj) {
  if (IsExactDescr(obj)) return static_cast<TSubSchema*>(obj);
  if (auto* handler = dynamic_cast<tAHandler*>(obj)) return handler->SubSchema();
  // An object that is no handler is asked for its owner under mask 0x40, which counts only if it
  // is a tAHandler.
  if (auto* subject = dynamic_cast<objlib::tSubject*>(obj)) {
    if (auto* handler = dynamic_cast<tAHandler*>(subject->GetMaskOwner(0x40))) {
      return handler->SubSchema();
    }
  }
  return nullptr;
}

// ---- Databases and descriptions ----

tASubd* GetOwnDataBase(TObject* obj) {
  if (obj == nullptr) return nullptr;
  if (IsExactDescr(obj)) {
    if (PDBApp == nullptr) return nullptr;
    // Found by identity of the schema object, not by name: a description whose schema no listed
    // database holds gives null.
    TSchemaDef* schema = static_cast<TSubSchema*>(obj)->Schema();
    for (tASubd* db : PDBApp->Databases()) {
      if (db->Schema() == schema) return db;
    }
    return nullptr;
  }
  auto* subject = dynamic_cast<objlib::tSubject*>(obj);
  if (subject == nullptr) throw EInvalidCast();
  return dynamic_cast<tASubd*>(subject->GetMaskOwner(0x10));
}

TSubSchema* GetOwnTableDescr(TObject* obj) {
  if (obj == nullptr) throw EDBException(kDbeBadParam, "");
  if (auto* record = dynamic_cast<tSRecord*>(obj)) return record->SubSchema();
  if (auto* descr = dynamic_cast<TSubSchema*>(obj)) return descr;
  if (auto* subject = dynamic_cast<objlib::tSubject*>(obj)) {
    if (auto* handler = dynamic_cast<tAHandler*>(subject->GetMaskOwner(0x40))) {
      return handler->SubSchema();
    }
  }
  return nullptr;
}

TSubSchema* GetTableDescr(TObject* obj, const std::string& name) {
  if (obj == nullptr) {
    // Null stands for the default database: the main one, or else the first listed. With none at
    // all obj stays null, SchemaOf gives null, and so does the result.
    tASubd* db = GetMainSUBD();
    if (db == nullptr && PDBApp != nullptr && !PDBApp->Databases().empty()) {
      db = PDBApp->Databases().front();
    }
    obj = db;
  }
  TSchemaDef* schema = SchemaOf(obj);
  return schema != nullptr ? schema->FindSubSchemaAddr(name) : nullptr;
}

TSubSchema* GetRefTableDescr(TObject* obj, const std::string& keyName) {
  TSchemaDef* schema = SchemaOf(obj);
  if (schema == nullptr) {
    RaiseLogged("Поиск подсхемы по главному ключу: не найден описатель схемы");
  }
  return schema->GetFieldMain(keyName);
}

void ForEachTableDescr(TObject* obj, const std::function<void(TSubSchema*)>& proc) {
  TSchemaDef* schema = SchemaOf(obj);
  if (schema == nullptr || !proc) return;
  for (int i = 0; i < schema->get_SubSchemaCount(); ++i) proc(schema->get_SubSchema(i));
}

void CloseTableDescrHandler(TSubSchema* descr) {
  if (descr == nullptr || descr->GetSubSchemaName().empty()) return;
  if (tASubd* db = GetOwnDataBase(descr)) db->SubSchemaClose(descr->GetSubSchemaName());
}

tASubd* GetDataBase(const std::string& name) {
  return PDBApp != nullptr ? PDBApp->GetSubdFromName(name) : nullptr;
}

std::string GetDBPath(tASubd* db) {
  if (db == nullptr) db = GetMainSUBD();
  if (db == nullptr && PDBApp != nullptr && !PDBApp->Databases().empty()) {
    db = PDBApp->Databases().front();
  }
  return db != nullptr ? db->Schema()->GetDataBasePath() : std::string();
}

std::string GetTablePath(TSubSchema* descr) {
  if (descr == nullptr || descr->Schema() == nullptr) return {};
  std::string folder = descr->Schema()->GetDataBasePath();
  // A slash is added only when the folder lacks one, so base and base/ both give base/T1 for T1.
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + descr->GetSubSchemaPath();
}

std::string GetName(TObject* obj) {
  if (auto* schema = SchemaOf(obj)) return schema->GetDataBaseName().substr(0, 8);
  if (tIARecord* record = RecordOf(obj)) return record->DataFName().substr(0, 8);
  if (TSubSchema* descr = DescrOf(obj)) return descr->GetSubSchemaName().substr(0, 8);
  return {};
}

std::string GetLongName(TObject* obj) {
  if (auto* schema = SchemaOf(obj)) return schema->GetDataBaseTitle();
  if (tIARecord* record = RecordOf(obj)) return record->DataName();
  if (TSubSchema* descr = DescrOf(obj)) return descr->GetSubSchemaTitle();
  return {};
}

uint32_t GetFlags(TSubSchema* descr) {
  if (descr == nullptr) return 0;
  uint8_t kind = descr->GetSubSchemaKind();
  // The kind becomes a bit in the low byte, with two bits (17 = 16 + 1) for the codifier kind and
  // none for other kinds from 8 up. An ordinary kind 2 with sub-flag 1 and open mode 1 gives 4 +
  // 0x100 + 0x10000 = 0x10104.
  uint32_t kindBits = kind == kSubKindCodifier ? 17u : (kind < 8 ? 1u << kind : 0u);
  return kindBits | uint32_t{descr->GetSubFlag()} << 8 | uint32_t{descr->StoredModeOpen()} << 16;
}

uint8_t GetIOPL(TSubSchema* descr) {
  return descr != nullptr ? descr->GetSubSchemaAccessLevel() : 0;
}

void SetRecordData(tIARecord* record, char* data) {
  if (record == nullptr) {
    RaiseLogged("Ошибка установки буфера инт. записи: некорректная инт. запись");
  }
  record->SetData(data);
}

// ---- Field metadata ----

int FieldCount(TObject* obj) {
  View v = ViewOf(obj);
  if (v.schema != nullptr) return v.schema->get_SchemaFieldCount();
  if (v.record != nullptr) return v.record->FieldNum();
  if (v.descr != nullptr) return v.descr->get_SubSchemaFieldCount();
  return 0;
}

// A loop over the fields needs this start: schemas run from 0 to count - 1, records and table
// descriptions from 1 to count.
int FirstFieldNum(TObject* obj) { return SchemaOf(obj) != nullptr ? 0 : 1; }

std::string FieldName(TObject* obj, int n) {
  View v = ViewOf(obj);
  if (RecordHas(v, n)) return v.record->FieldName(static_cast<int16_t>(n));
  if (v.descr != nullptr) {
    tpSubSchemaField* f = SubSchemaFieldAt(v.descr, n);
    if (f == nullptr) return {};
    // The alias wins over the schema's name; FieldClass leaves the alias out, which is why
    // FieldNum has to try both.
    if (!f->GetAliasName().empty()) return f->GetAliasName();
    return f->get_SchemaField() != nullptr ? f->get_SchemaField()->GetFieldName() : std::string();
  }
  tpSchemaField* f = SchemaFieldOf(v, n);
  return f != nullptr ? f->GetFieldName() : std::string();
}

std::string FieldClass(TObject* obj, int n) {
  View v = ViewOf(obj);
  if (RecordHas(v, n)) return v.record->FieldSelfName(static_cast<int16_t>(n));
  tpSchemaField* f = SchemaFieldOf(v, n);
  return f != nullptr ? f->GetFieldName() : std::string();
}

std::string FieldLatinName(TObject* obj, int n) {
  View v = ViewOf(obj);
  TSubSchema* descr = v.descr;
  // Latin names are read from the table description, so a record is first traced to its own; the
  // field number is used unchanged for both.
  if (v.record != nullptr) descr = GetOwnTableDescr(v.record);
  if (descr == nullptr) return {};
  tpSubSchemaField* f = SubSchemaFieldAt(descr, n);
  return f != nullptr ? f->GetLatinName() : std::string();
}

std::string FieldTitle(TObject* obj, int n) {
  View v = ViewOf(obj);
  if (RecordHas(v, n)) return v.record->FullFieldSelfName(static_cast<int16_t>(n));
  if (v.descr != nullptr) {
    tpSubSchemaField* f = SubSchemaFieldAt(v.descr, n);
    if (f == nullptr) return {};
    if (!f->GetAliasTitle().empty()) return f->GetAliasTitle();
  }
  tpSchemaField* f = SchemaFieldOf(v, n);
  return f != nullptr ? f->GetFieldTitle() : std::string();
}

DataType FieldType(TObject* obj, int n) {
  View v = ViewOf(obj);
  if (RecordHas(v, n)) return v.record->FieldType(static_cast<int16_t>(n));
  tpSchemaField* f = SchemaFieldOf(v, n);
  return f != nullptr ? f->GetFieldType() : indNone;
}

int32_t FieldLength(TObject* obj, int n) {
  View v = ViewOf(obj);
  if (RecordHas(v, n)) return v.record->FieldLen(static_cast<int16_t>(n));
  tpSchemaField* f = SchemaFieldOf(v, n);
  return f != nullptr ? f->GetFieldLength() : 0;
}

int32_t FieldVLength(TObject* obj, int n) {
  View v = ViewOf(obj);
  if (RecordHas(v, n)) {
    int32_t size = v.record->FullSize(static_cast<int16_t>(n));
    // A size of 0 sends the question to the database under the field's schema name. That call sees
    // a schema and not a record, so it cannot come back here a second time.
    if (size != 0) return size;
    tASubd* db = GetOwnDataBase(v.record);
    return db != nullptr ? nFieldVLength(db, v.record->FieldSelfName(static_cast<int16_t>(n))) : 0;
  }
  tpSchemaField* f = SchemaFieldOf(v, n);
  if (f == nullptr) return 0;
  return SchemaVisibleLength(v.schema != nullptr ? v.schema : v.descr->Schema(), f);
}

uint32_t FieldFlag(TObject* obj, int n) {
  View v = ViewOf(obj);
  uint32_t flags = 0;
  if (RecordHas(v, n)) {
    flags = static_cast<uint32_t>(v.record->FieldSpecific(static_cast<int16_t>(n)));
  } else if (v.descr != nullptr) {
    tpSubSchemaField* f = SubSchemaFieldAt(v.descr, n);
    if (f == nullptr) return 0;
    flags = f->GetFieldFlag();
  } else {
    return 0;
  }
  if (FieldType(obj, n) == indASCII) {
    if (FindOSKField(obj, n) > 0) flags |= kFlagHasOSK;
    if (FindSoundField(obj, n) > 0) flags |= kFlagHasSound;
  }
  return flags;
}

uint8_t FieldVFlag(TObject* obj, int n) {
  View v = ViewOf(obj);
  if (RecordHas(v, n)) return v.record->FieldVis(static_cast<int16_t>(n));
  // A schema view answers 0 even for an existing field; visual flags are given for records and
  // table descriptions only.
  if (v.descr == nullptr) return 0;
  tpSchemaField* f = SchemaFieldOf(v, n);
  return f != nullptr ? f->GetFieldVisual() : 0;
}

uint32_t FieldSpec(TObject* obj, int n) {
  View v = ViewOf(obj);
  if (RecordHas(v, n)) {
    auto k = static_cast<int16_t>(n);
    FieldInfoType info;
    v.record->FieldInfo(k, info);
    return PackSpec(v.record->FieldType(k), v.record->FieldLen(k), v.record->GetFieldDecimals(k),
                    info);
  }
  tpSchemaField* f = SchemaFieldOf(v, n);
  if (f == nullptr) return 0;
  FieldInfoType info;
  auto* spec = dynamic_cast<TpSchemaSpecField*>(f);
  // A described field has its length taken as Size too, cut to 8 bits: a record id of length 8
  // with Characteristic 0 gives 0x00080008.
  info.Size = static_cast<uint8_t>(f->GetFieldLength());
  info.Characteristic = spec != nullptr ? spec->GetCharacteristic() : 0;
  auto* real = dynamic_cast<TpSchemaRealField*>(f);
  return PackSpec(f->GetFieldType(), static_cast<uint32_t>(f->GetFieldLength()),
                  real != nullptr ? real->GetFieldDecimals() : 0, info);
}

// ---- By name ----

int FieldNum(TObject* obj, const std::string& name) {
  if (obj == nullptr || name.empty()) return -1;
  View v = ViewOf(obj);
  if (v.schema != nullptr) return v.schema->FindFieldName(name);
  if (v.record != nullptr) return v.record->FieldFromName(name);
  if (v.descr == nullptr) return -1;
  int count = v.descr->get_SubSchemaFieldCount();
  // Aliases and names are tried first, over all fields, then schema names. If field 1 is Code
  // under the alias Key and field 2 has the alias Code, the name Code finds field 2; a single pass
  // testing both would give 1.
  for (int k = 1; k <= count; ++k) {
    if (AnsiSameText(FieldName(obj, k), name)) return k;
  }
  for (int k = 1; k <= count; ++k) {
    if (AnsiSameText(FieldClass(obj, k), name)) return k;
  }
  return -1;
}

void SetFieldFlag(TObject* obj, int n, uint32_t flags) {
  View v = ViewOf(obj);
  if (RecordHas(v, n)) v.record->SetSpecific(static_cast<int16_t>(n), static_cast<int32_t>(flags));
}

int FieldByFlag(TObject* obj, uint32_t bits, int start) {
  int count = FieldCount(obj);
  // All of bits must be set: for bits 6 the flags 2 fail and 7 pass. A start below 1 counts as 1,
  // and passing the last hit plus one finds the next.
  for (int k = std::max(start, 1); k <= count; ++k) {
    if ((FieldFlag(obj, k) & bits) == bits) return k;
  }
  return -1;
}

std::string FieldNameByFlag(TObject* obj, uint32_t bits, int start) {
  int n = FieldByFlag(obj, bits, start);
  return n > 0 ? FieldName(obj, n) : std::string();
}

std::string FieldClassByFlag(TObject* obj, uint32_t bits, int start) {
  int n = FieldByFlag(obj, bits, start);
  return n > 0 ? FieldClass(obj, n) : std::string();
}

bool FieldExist(const std::string& dbName, const std::string& tableName,
                const std::string& fieldName) {
  return FieldNum(GetTableDescr(GetDataBase(dbName), tableName), fieldName) > 0;
}

// The by-name forms pass on whatever FieldNum finds; an unknown name becomes -1, and the answer is
// the one for a field that does not exist.
std::string nFieldClass(TObject* obj, const std::string& name) {
  return FieldClass(obj, FieldNum(obj, name));
}
DataType nFieldType(TObject* obj, const std::string& name) {
  return FieldType(obj, FieldNum(obj, name));
}
int32_t nFieldLength(TObject* obj, const std::string& name) {
  return FieldLength(obj, FieldNum(obj, name));
}
int32_t nFieldVLength(TObject* obj, const std::string& name) {
  return FieldVLength(obj, FieldNum(obj, name));
}
uint32_t nFieldFlag(TObject* obj, const std::string& name) {
  return FieldFlag(obj, FieldNum(obj, name));
}
uint8_t nFieldVFlag(TObject* obj, const std::string& name) {
  return FieldVFlag(obj, FieldNum(obj, name));
}
uint32_t nFieldSpec(TObject* obj, const std::string& name) {
  return FieldSpec(obj, FieldNum(obj, name));
}

// ---- Values ----

char* FieldAddr(TObject* obj, int n) {
  tIARecord* record = RecordOf(obj);
  if (record == nullptr || n < 1 || n > record->FieldNum()) return nullptr;
  return record->GetFieldAddr(static_cast<int16_t>(n));
}

void SetField(TObject* obj, int n, const void* data) {
  char* addr = FieldAddr(obj, n);
  // Copies the field's full length, whatever the value: data must supply that many bytes, even for
  // a short text.
  if (addr != nullptr) std::memcpy(addr, data, static_cast<size_t>(FieldLength(obj, n)));
}

void GetField(TObject* obj, int n, void* buffer) {
  int32_t len = FieldLength(obj, n);
  // The buffer must hold the full field length; no closing zero is added, which nGetField does for
  // text-like types.
  std::memset(buffer, 0, static_cast<size_t>(len));
  const char* addr = FieldAddr(obj, n);
  if (addr != nullptr) std::memcpy(buffer, addr, static_cast<size_t>(len));
}

char* nFieldAddr(TObject* obj, const std::string& name) {
  return FieldAddr(obj, FieldNum(obj, name));
}

void nSetField(TObject* obj, const std::string& name, const void* data) {
  SetField(obj, FieldNum(obj, name), data);
}

void nGetField(TObject* obj, const std::string& name, void* buffer) {
  int n = FieldNum(obj, name);
  switch (FieldType(obj, n)) {
    case indASCII:
    case indMemo:
    case indCode:
    case indBinary:
    case indRecordId:
      // One byte beyond the field is cleared, so the caller's buffer must be that much larger: 11
      // bytes for a text of 10. GetField does not write that byte, and it closes the text.
      std::memset(buffer, 0, static_cast<size_t>(FieldLength(obj, n)) + 1);
      break;
    default:
      break;
  }
  GetField(obj, n, buffer);
}

// Emptiness depends on the type: nothing left after trimming for texts, a first byte of zero for
// indStr and indCode, all bytes zero otherwise. An integer holding 0 therefore counts as null.
bool FieldIsNull(TObject* obj, int n) {
  int32_t len = FieldLength(obj, n);
  const char* addr = FieldAddr(obj, n);
  if (addr == nullptr) return true;
  switch (FieldType(obj, n)) {
    case indASCII:
    case indMemo:
      return TrimLen(addr, len) == 0;
    case indStr:
    case indCode:
      return len == 0 || addr[0] == 0;
    default:
      return std::all_of(addr, addr + len, [](char c) { return c == 0; });
  }
}

std::string FieldToStr(TObject* obj, int n) {
  tIARecord* record = RecordOf(obj);
  if (record == nullptr || n < 1 || n > record->FieldNum()) return {};
  return record->FieldToStr(static_cast<int16_t>(n));
}

std::string nFieldToStr(TObject* obj, const std::string& name) {
  return FieldToStr(obj, FieldNum(obj, name)).substr(0, 255);
}

std::string nFieldToStringNoFlag(TObject* obj, const std::string& name) {
  int n = FieldNum(obj, name);
  // Stops a missing field before its type indNone is used as an index into aTypeToStr.
  if (FieldAddr(obj, n) == nullptr) return {};
  DataType t = FieldType(obj, n);
  // The formatters read up to 256 bytes; a longer field gets its whole
  // length and its closing zero.
  std::vector<char> buffer(std::max<size_t>(256, static_cast<size_t>(FieldLength(obj, n)) + 1), 0);
  nGetField(obj, name, buffer.data());
  int32_t info =
      t == indCode || t == indRecordId ? static_cast<int32_t>(FieldSpec(obj, n) & 0xFFFF) : 0;
  std::string out;
  aTypeToStr[t](buffer.data(), 1, 128, std::string(), info, out);
  return out;
}

// ---- Companions ----

int FindSoundField(TObject* obj, int n) {
  // Each of the two searches names the other's companion as the one to skip, so their order in the
  // record does not matter.
  return FindCompanion(obj, n, kSoundFieldName, kOSKFieldName);
}
int FindOSKField(TObject* obj, int n) {
  return FindCompanion(obj, n, kOSKFieldName, kSoundFieldName);
}

namespace {

// Calls `step` (field, phonetic companion, OSK companion, trimmed text) for
// every text field with a companion until it answers false.
bool ForEachNameWithCompanions(
    tIARecord* record, const std::function<bool(int16_t, int, int, const std::string&)>& step) {
  // The last field is left out, as no companion can follow it.
  for (int16_t n = 1; n < record->FieldNum(); ++n) {
    if (IsCompanionName(record->FieldName(n))) continue;
    int sound = FindSoundField(record, n);
    int osk = FindOSKField(record, n);
    if (sound < 0 && osk < 0) continue;
    if (!step(n, sound, osk, TrimmedText(record, n))) return false;
  }
  return true;
}

}  // namespace

// Has to run after a text with companions has changed and before TestSoundField, which compares
// the stored keys with newly computed ones. Keys too long for the companion field are cut by
// PutText.
void CalcSoundField(tIARecord* record) {
  if (record == nullptr) return;
  ForEachNameWithCompanions(record, [&](int16_t, int sound, int osk, const std::string& text) {
    if (sound > 0) PutText(record, static_cast<int16_t>(sound), Soundex(text));
    if (osk > 0) PutText(record, static_cast<int16_t>(osk), StrToOSK_OEM(text));
    return true;
  });
}

bool ExistOSKField(tIARecord* record) {
  return record != nullptr && record->FieldFromName(kOSKFieldName) > 0;
}

// True also for null and for a record without companions; the first stored key that differs ends
// the walk with false.
bool TestSoundField(tIARecord* record) {
  if (record == nullptr || record->FieldNum() < 2) return true;
  return ForEachNameWithCompanions(
      record, [&](int16_t, int sound, int osk, const std::string& text) {
        auto s = static_cast<int16_t>(sound);
        auto o = static_cast<int16_t>(osk);
        if (sound > 0 && TrimmedText(record, s) != Soundex(text)) return false;
        return osk <= 0 || TrimmedText(record, o) == OSKOf(record, o, text);
      });
}

}  // namespace mdbapi
