// The schema description file: its reader and writer, and the load
// constructors and Store of the description classes. Byte layout:
// kst_format.h.
#include "descriptions/schema/kst_file.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "core/bus/bus.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "descriptions/schema/key_scrambler.h"
#include "descriptions/schema/table_names.h"
#include "lib/objects/dos_stream.h"
#include "lib/objects/object_stream.h"
#include "lib/objects/paged_stream.h"
#include "platform/os/codepage.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

using objlib::tStream;

namespace {

// ------------------------------------------------------------ bytes

int32_t Remaining(tStream& s) { return s.GetSize() - s.GetPos(); }

// The stream's read error (a subclass names its file in it).
[[noreturn]] void Raise(tStream& s, int code, int32_t info) {
  s.RaiseException(code, info);
  // RaiseException never returns; this keeps the promise if an override did.
  throw objlib::EStreamException(code, info, objlib::StreamErrorText(code));
}

[[noreturn]] void Damaged(tStream& s) { Raise(s, objlib::kStReadError, s.GetPos()); }

// The 64-bit argument lets a caller pass a count multiplied by an item size without overflow.
// Asking for exactly the bytes that remain is allowed.
void Need(tStream& s, int64_t n) {
  if (n < 0 || n > Remaining(s)) Damaged(s);
}

// Takes `width` bytes whatever the text length: a length byte, the text, then padding that is
// ignored. The width must not exceed kKstFieldWidth, the size of the buffer. A length byte of
// `width` or more is damage, since only width - 1 characters fit behind it.
std::string ReadFixed(tStream& s, int width) {
  Need(s, width);
  char buf[kKstFieldWidth];
  s.Read(buf, static_cast<uint16_t>(width));
  auto length = static_cast<uint8_t>(buf[0]);
  if (length > width - 1) Damaged(s);
  return std::string(buf + 1, length);
}

// `text` holds at most width - 1 characters (the callers check).
void WriteFixed(tStream& s, const std::string& text, int width) {
  // Zeroed so that the padding after a short text is written as zero bytes and not as leftovers
  // from the stack.
  char buf[kKstFieldWidth] = {};
  size_t length = std::min<size_t>(text.size(), static_cast<size_t>(width - 1));
  buf[0] = static_cast<char>(length);
  std::memcpy(buf + 1, text.data(), length);
  s.Write(buf, static_cast<uint16_t>(width));
}

std::string ReadOem(tStream& s) { return os::OemToAnsi(s.ReadShortStr()); }

// Writes a length byte and then the text. One byte can hold no more than 255, so a longer text is
// cut there.
void WriteText(tStream& s, const std::string& text) {
  size_t length = std::min<size_t>(text.size(), 255);
  s.WriteByte(static_cast<uint8_t>(length));
  if (length > 0) s.Write(text.data(), static_cast<uint16_t>(length));
}

// Converts first, so the 255-byte cut applies to the OEM bytes that reach the file.
void WriteOem(tStream& s, const std::string& text) { WriteText(s, os::AnsiToOem(text)); }

// Reads a collection's counters; the count must leave room for its items.
int16_t ReadCount(tStream& s, int minItemSize) {
  // Taken as signed, so a stored word of 0x8000 or more becomes negative and is refused below.
  auto count = static_cast<int16_t>(s.ReadWord());
  s.ReadWord();  // limit: the reader keeps only what it reads
  s.ReadWord();  // delta
  if (count < 0) Damaged(s);
  // Stops a damaged count before the caller starts its loop: 1000 items of at least 2 bytes need
  // 2000 bytes still in the stream.
  Need(s, static_cast<int64_t>(count) * minItemSize);
  return count;
}

void WriteCounts(tStream& s, size_t count, tKstGrowth growth) {
  // The limit starts at Start and grows by Step until the count fits: with Start 10, Step 5 and 12
  // items it is written as 15. The loop uses a step of at least 1 so that it ends for a zero step
  // too, while the step written stays as given.
  int capacity = growth.Start;
  while (static_cast<int>(count) > capacity) capacity += std::max<int>(growth.Step, 1);
  s.WriteWord(static_cast<uint16_t>(count));
  s.WriteWord(static_cast<uint16_t>(capacity));
  s.WriteWord(static_cast<uint16_t>(growth.Step));
}

// The duplicates byte after a sorted collection.
void SkipDuplicatesFlag(tStream& s) { s.ReadByte(); }

// The class id of an object item; a class name is accepted for the
// description's own classes only.
int16_t ReadItemId(tStream& s) {
  static const struct {
    const char* Name;
    int16_t Id;
  } kByName[] = {
      {"tpSchemaField", kKstIdSchemaField},       {"TpSchemaDiapField", kKstIdDiapField},
      {"TpSchemaRealField", kKstIdRealField},     {"TSubSchema", kKstIdSubSchema},
      {"tpSubSchemaField", kKstIdSubSchemaField}, {"TpSchemaSpecField", kKstIdSpecField}};
  auto id = static_cast<int16_t>(s.ReadWord());
  // A numeric id is returned unchecked; each caller decides which ids it accepts. Only
  // kKstIdByName is followed by a class name in the stream, and a name outside the table raises
  // kStGetError.
  if (id != kKstIdByName) return id;
  std::string name = s.ReadShortStr();
  for (const auto& entry : kByName) {
    if (SameText(name, entry.Name)) return entry.Id;
  }
  Raise(s, objlib::kStGetError, id);
}

// Minimum stored sizes, which bound the counts a reader accepts.
constexpr int kMinObjectItem = 2;
// Even an empty short string takes up its length byte.
constexpr int kMinShortText = 1;

// The item size of the record collection of table properties.
constexpr uint16_t kPropItemSize = kKstPropItemSize;

// Builds the signature as it stands in the file, a length byte followed by the OEM text. The
// reader compares with these bytes and the writer writes them, so the two cannot drift apart.
std::string SignatureBytes(int index) {
  std::string text = os::AnsiToOem(kKstSignatures[index]);
  return std::string(1, static_cast<char>(text.size())) + text;
}

// The last signature is the one SchemaDefToStream writes; a match with an earlier one marks the
// file as old. A new format therefore has to go at the end of the list.
constexpr int kSignatureCount = static_cast<int>(std::size(kKstSignatures));

// Passed as the default handler of kEvOldKstFormat. Only an exception stops the load at that
// point, because SchemaDefFromStream goes on reading once the event returns.
void RaiseOutdated(void*, TComEvent&) {
  throw ELog(EError("Файл схемы данных имеет устаревший формат.\rЗагрузка описания схемы базы "
                    "данных невозможна"),
             1);
}

// TpSchemaRealField derives from TpSchemaDiapField, so it has to be tested first; otherwise its
// items would get the range field's id and be read back without their decimals.
int16_t FieldItemId(const tpSchemaField* field) {
  if (dynamic_cast<const TpSchemaRealField*>(field) != nullptr) return kKstIdRealField;
  if (dynamic_cast<const TpSchemaDiapField*>(field) != nullptr) return kKstIdDiapField;
  if (dynamic_cast<const TpSchemaSpecField*>(field) != nullptr) return kKstIdSpecField;
  return kKstIdSchemaField;
}

// Gives the index by which the file refers to an item, or -1 when the item is null or not in the
// list. The reader takes a negative position as "no field".
template <class T>
int16_t PositionIn(const std::vector<T*>& items, const T* item) {
  auto it = std::find(items.begin(), items.end(), item);
  return it == items.end() ? int16_t{-1} : static_cast<int16_t>(it - items.begin());
}

// Table names of a project as the file keeps them: OEM, sorted with ASCII
// letters folded, without duplicates.
std::vector<std::string> ProjectTableNames(const TProject& project) {
  std::vector<std::string> names;
  for (TSubSchema* t : project.Tables) names.push_back(os::AnsiToOem(t->GetSubSchemaName()));
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  // std::unique drops only neighbours, so it must compare in the same way as the sort above.
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string& a, const std::string& b) {
                            return CompareText(a, b) == 0;
                          }),
              names.end());
  return names;
}

}  // namespace

// ------------------------------------------------------------ schema fields

tpSchemaField::tpSchemaField(tStream& stream, bool byteCount) : tpSchemaField(nullptr) {
  // The delegated constructor has already made the domain that takes up the values read here.
  domain_->set_Name(os::OemToAnsi(ReadFixed(stream, kKstFieldWidth)));
  PutFieldTitle(CStrToCaption(ReadOem(stream)));
  uint8_t type = stream.ReadByte();
  // Checked before the cast, so that no value outside DataType reaches the creation of the
  // specification.
  if (type >= kDataTypeCount) Damaged(stream);
  uint8_t visual = stream.ReadByte();
  uint16_t size = stream.ReadWord();
  TDataTypeSpec* spec = CreateDataTypeSpecByDataType(static_cast<DataType>(type));
  // The lines below go on setting values through `spec`, so the domain has to hold this very
  // object.
  domain_->set_DataTypeSpec(spec);
  PutFieldVisual(visual);
  spec->SetTypeId(static_cast<DataType>(type));
  // The stored size has several meanings. With byteCount it is passed on as the field's size in
  // bytes. Otherwise it is the display width, except for codes and record identifiers, whose width
  // follows from their layout. A string also takes it as its character length: a plain string
  // field stored with 20 gets both a width and a CharLength of 20.
  bool fixedWidth = dynamic_cast<TCodeTypeSpec*>(spec) != nullptr ||
                    dynamic_cast<TRecordIdTypeSpec*>(spec) != nullptr;
  if (byteCount) {
    TpSchemaSpecField::ApplyFieldSize(spec, size);
  } else if (!fixedWidth) {
    spec->SetDisplayWidth(size);
  }
  if (auto* text = dynamic_cast<TStringTypeSpec*>(spec)) text->CharLength = size;
  picture_ = ReadOem(stream);
  stream.ReadShortStr();  // the usage list is rebuilt on every write
}

void tpSchemaField::Store(tStream& stream) {
  std::string name = GetFieldName();
  // Refused before the first byte of the field is written, because WriteFixed would silently cut
  // the name.
  if (name.size() > kKstMaxFieldName) {
    throw Exception(Format("Длина имени поля не может быть больше %d", kKstMaxFieldName));
  }
  WriteFixed(stream, os::AnsiToOem(name), kKstFieldWidth);
  WriteOem(stream, GetFieldTitle());
  stream.WriteByte(GetFieldType());
  stream.WriteByte(GetFieldVisual());
  stream.WriteWord(get_FieldSize());
  WriteOem(stream, picture_);
  // Collects one byte for each table field that uses this field, holding the position of its
  // table: use in tables 0 and 2 gives the bytes 0 and 2. A table that uses the field twice
  // appears twice. The list stays empty from 256 tables on, and it stops growing at 255 bytes, the
  // longest a short string can be.
  std::string usage;
  if (schema_ != nullptr && schema_->GetSubSchemasNumber() < 256) {
    const auto& tables = schema_->TableList().Items();
    for (size_t t = 0; t < tables.size(); ++t) {
      for (tpSubSchemaField* f : tables[t]->Fields()) {
        if (f->get_SchemaField() == this && usage.size() < 255) usage += static_cast<char>(t);
      }
    }
  }
  WriteText(stream, usage);
}

TpSchemaSpecField::TpSchemaSpecField(tStream& stream) : tpSchemaField(stream, true) {
  // The base part was read with byteCount set, so its size word counted as bytes. The
  // characteristic follows as one extra byte, as Store writes it.
  PutCharacteristic(stream.ReadByte());
}

void TpSchemaSpecField::Store(tStream& stream) {
  tpSchemaField::Store(stream);
  stream.WriteByte(GetCharacteristic());
}

TpSchemaDiapField::TpSchemaDiapField(tStream& stream) : tpSchemaField(stream, false) {
  // Both limits are read and written as raw bytes, without the OEM conversion that titles and
  // names go through.
  low_ = stream.ReadShortStr();
  high_ = stream.ReadShortStr();
}

void TpSchemaDiapField::Store(tStream& stream) {
  tpSchemaField::Store(stream);
  WriteText(stream, low_);
  WriteText(stream, high_);
}

TpSchemaRealField::TpSchemaRealField(tStream& stream) : TpSchemaDiapField(stream) {
  uint8_t decimals = stream.ReadByte();
  // The type byte and the class id are stored separately and can disagree in a damaged file. A
  // real field whose type is not a float is refused before decimals are set on it.
  if (dynamic_cast<TFloatTypeSpec*>(Domain()->get_DataTypeSpec()) == nullptr) Damaged(stream);
  PutFieldDecimals(decimals);
}

void TpSchemaRealField::Store(tStream& stream) {
  TpSchemaDiapField::Store(stream);
  stream.WriteByte(GetFieldDecimals());
}

// ------------------------------------------------------------ table fields

tpSubSchemaField::tpSubSchemaField(tStream& stream) : tpSubSchemaField() {
  uint32_t flags = stream.ReadLong();
  accessLevel_ = stream.ReadByte();
  uint32_t marker = stream.ReadLong();
  PutFieldFlag(flags);
  // Any nonzero marker means that an alias name and an alias title follow; Store writes 1.
  if (marker != 0) {
    PutAliasName(os::OemToAnsi(ReadFixed(stream, kKstFieldWidth)));
    PutAliasTitle(ReadOem(stream));
  }
  // Read as signed, so the word 0xFFFF becomes -1, meaning no field. The position stays a plain
  // number here; TSchemaDef::Load turns it into a pointer, since the list of schema fields is not
  // known at this point.
  storedPosition_ = static_cast<int16_t>(stream.ReadWord());
  stream.ReadShortStr();  // the trailer
}

void tpSubSchemaField::Store(tStream& stream) {
  stream.WriteLong(flags_);
  stream.WriteByte(accessLevel_);
  // Name and title are written together or not at all. If just one is set, the other goes out
  // empty, which keeps the layout the same for the reader.
  bool alias = !GetAliasName().empty() || !GetAliasTitle().empty();
  stream.WriteLong(alias ? 1 : 0);
  if (alias) {
    // An alias that is too long is cut to kKstMaxFieldName characters, whereas
    // tpSchemaField::Store raises an exception for a field name.
    WriteFixed(stream, os::AnsiToOem(GetAliasName().substr(0, kKstMaxFieldName)), kKstFieldWidth);
    WriteOem(stream, GetAliasTitle());
  }
  stream.WriteWord(static_cast<uint16_t>(storedPosition_));
  // A zero length byte, which the reader takes as an empty short string.
  stream.WriteByte(0);
}

// ------------------------------------------------------------ tables

TSubSchema::TSubSchema(tStream& stream) : TSubSchema(static_cast<TSchemaDef*>(nullptr)) {
  try {
    Load(stream);
  } catch (...) {
    // The destructor runs next, but no before-free announcement frees the
    // container with this object.
    FreeObject(container_);
    // Cleared so that the destructor does not meet a pointer that has already been freed.
    container_ = nullptr;
    throw;
  }
}

// Reads the parts in the order in which Store writes them, so a change to one needs the same
// change to the other. The fields are left with positions only; the link to their schema fields is
// made by TSchemaDef::Load.
void TSubSchema::Load(tStream& stream) {
  name_ = os::OemToAnsi(ReadFixed(stream, kKstNameWidth));
  CheckTableName(name_);
  folder_ = ReadOem(stream);
  title_ = CStrToCaption(ReadOem(stream));
  kind_ = stream.ReadByte();
  maxDataNum_ = static_cast<int32_t>(stream.ReadLong());
  reserved_ = stream.ReadByte();
  flags_ = stream.ReadByte();
  modeOpen_ = stream.ReadWord();
  int16_t count = ReadCount(stream, kMinObjectItem);
  for (int16_t i = 0; i < count; ++i) {
    int16_t id = ReadItemId(stream);
    // An empty item can simply be dropped here, because nothing refers to a table field by its
    // position in this list.
    if (id == kKstIdNone) continue;
    if (id != kKstIdSubSchemaField) Raise(stream, objlib::kStGetError, id);
    // Held by Owned until the table takes it over, so an exception in the title conversion still
    // frees the field.
    Owned<tpSubSchemaField> field(new tpSubSchemaField(stream));
    field->PutAliasTitle(CStrToCaption(field->GetAliasTitle()));
    AddSubSchemaField(field.release());
  }
  storedFlags_ = stream.ReadByte();
  // Each bit announces an optional part, and the access level comes before the key. Without its
  // bit a part takes no bytes at all, and its member keeps its initial value.
  if (storedFlags_ & kKstHasAccessLevel) accessLevel_ = stream.ReadByte();
  if (storedFlags_ & kKstHasOwnKey) {
    hasOwnKey_ = stream.ReadByte();
    // The key is taken as raw bytes: an OEM conversion would change the rotated bytes and
    // DeCodeKey could no longer restore them.
    std::string key = ReadFixed(stream, kKstNameWidth);
    DeCodeKey(key);
    PutSubSchCryptoKey(key);
  }
}

void TSubSchema::Store(tStream& stream) {
  CheckTableName(name_);
  WriteFixed(stream, os::AnsiToOem(name_), kKstNameWidth);
  WriteOem(stream, folder_);
  WriteOem(stream, title_);
  stream.WriteByte(kind_);
  stream.WriteLong(static_cast<uint32_t>(maxDataNum_));
  stream.WriteByte(reserved_);
  stream.WriteByte(flags_);
  stream.WriteWord(modeOpen_);
  WriteCounts(stream, fields_.size(), kKstTableFieldGrowth);
  for (tpSubSchemaField* f : fields_) {
    // Positions are worked out afresh on every write, in the order the field list has at that
    // moment. They must match the order in which StoreSchemaDef writes the fields, so a table of a
    // schema has to be stored within TSchemaDef::Store. A table without a schema writes -1.
    f->SetStoredPosition(schema_ != nullptr
                             ? PositionIn(schema_->FieldList().Items(), f->get_SchemaField())
                             : int16_t{-1});
    stream.WriteWord(static_cast<uint16_t>(kKstIdSubSchemaField));
    f->Store(stream);
  }
  // Rebuilt from the current values, so other bits that were read from a file are not carried
  // over.
  storedFlags_ = static_cast<uint8_t>((accessLevel_ != 0 ? kKstHasAccessLevel : 0) |
                                      (hasOwnKey_ != 0 ? kKstHasOwnKey : 0));
  stream.WriteByte(storedFlags_);
  if (storedFlags_ & kKstHasAccessLevel) stream.WriteByte(accessLevel_);
  if (storedFlags_ & kKstHasOwnKey) {
    stream.WriteByte(hasOwnKey_);
    // A local copy is scrambled, and the table's key in memory stays readable.
    std::string key = GetSubSchCryptoKey();
    CodeKey(key);
    WriteFixed(stream, key, kKstNameWidth);
  }
}

// ------------------------------------------------------------ the schema

TSchemaDef::TSchemaDef(tStream& stream) : TSchemaDef() {
  try {
    Load(stream);
  } catch (...) {
    // The delegated constructor has finished, so the destructor still runs after the rethrow. Both
    // containers are freed and cleared before that, as in TSubSchema.
    FreeObject(domainContainer_);
    FreeObject(tableContainer_);
    domainContainer_ = nullptr;
    tableContainer_ = nullptr;
    throw;
  }
}

// Tables name their fields by position in the stored list, so fields and tables are first read
// into local lists in file order, then linked, and only afterwards sorted into the schema's own
// lists. Sorting earlier would make the positions point to the wrong fields.
void TSchemaDef::Load(tStream& stream) {
  PutDataBaseName(os::OemToAnsi(ReadFixed(stream, kKstNameWidth)));
  title_ = ReadOem(stream);
  folder_ = ReadOem(stream);

  // The alias list is read past and dropped, since StoreSchemaDef builds it again from the table
  // fields.
  int16_t aliases = ReadCount(stream, kKstAliasItemSize);
  for (int16_t i = 0; i < aliases; ++i) {
    char item[kKstAliasItemSize];
    stream.Read(item, kKstAliasItemSize);
  }
  SkipDuplicatesFlag(stream);

  // Declared before the tables: on failure the unfiled tables, whose fields
  // use these fields' domains, are freed first.
  std::vector<Owned<tpSchemaField>> fields;
  int16_t count = ReadCount(stream, kMinObjectItem);
  for (int16_t i = 0; i < count; ++i) {
    switch (ReadItemId(stream)) {
      case kKstIdNone:
        // Keeps an empty slot so that later positions still fit: if item 1 is empty, the third
        // item must remain number 2.
        fields.emplace_back();
        break;
      case kKstIdSchemaField:
        fields.emplace_back(new tpSchemaField(stream));
        break;
      case kKstIdDiapField:
        fields.emplace_back(new TpSchemaDiapField(stream));
        break;
      case kKstIdRealField:
        fields.emplace_back(new TpSchemaRealField(stream));
        break;
      case kKstIdSpecField:
        fields.emplace_back(new TpSchemaSpecField(stream));
        break;
      default:
        Raise(stream, objlib::kStGetError, 0);
    }
  }
  SkipDuplicatesFlag(stream);

  std::vector<Owned<TSubSchema>> tables;
  count = ReadCount(stream, kMinObjectItem);
  for (int16_t i = 0; i < count; ++i) {
    int16_t id = ReadItemId(stream);
    if (id == kKstIdNone) continue;
    if (id != kKstIdSubSchema) Raise(stream, objlib::kStGetError, id);
    tables.emplace_back(new TSubSchema(stream));
  }
  SkipDuplicatesFlag(stream);

  for (auto& t : tables) {
    t->SetSchema(this);
    for (tpSubSchemaField* f : t->Fields()) {
      int16_t position = f->StoredPosition();
      // With three stored fields the positions 0 to 2 are accepted and 3 raises an index error. A
      // position that falls on an empty slot links to null, just as a negative one does.
      if (position >= static_cast<int16_t>(fields.size())) RaiseIndexError(position);
      f->set_SchemaField(position < 0 ? nullptr : fields[static_cast<size_t>(position)].get());
    }
  }
  // Filed in one sort each: a damaged file with many names stays fast.
  std::vector<tpSchemaField*> fieldItems;
  for (auto& f : fields) {
    if (!f) continue;
    f->SetSchema(this);
    fieldItems.push_back(f.get());
  }
  std::vector<TSubSchema*> tableItems;
  for (auto& t : tables) tableItems.push_back(t.get());
  std::string duplicate;
  // The local list keeps ownership until the names are accepted, so the objects are released only
  // after a successful AssignAll. Fields and tables are handed over one list after the other for
  // the same reason.
  if (!fields_.AssignAll(fieldItems, duplicate)) RaiseDuplicate(duplicate);
  for (auto& f : fields) f.release();
  if (!tables_.AssignAll(tableItems, duplicate)) RaiseDuplicate(duplicate);
  for (auto& t : tables) t.release();

  dbWord_ = stream.ReadWord();
  storedFlags_ = stream.ReadByte();
  if (storedFlags_ & kKstHasKey) {
    std::string key = ReadFixed(stream, kKstNameWidth);
    DeCodeKey(key);
    PutDBCryptoKey(key);
  }
  // Without this bit the level keeps the value the default constructor gave it.
  if (storedFlags_ & kKstHasFormatLevel) formatLevel_ = static_cast<int32_t>(stream.ReadLong());

  // The projects are optional, and a description may end before them. The size is compared first,
  // and must exceed the tag's, because counters have to follow it.
  if (Remaining(stream) > static_cast<int32_t>(kKstProjectsTag.size()) &&
      stream.CheckConfigID(kKstProjectsTag.data(), kKstProjectsTag.size())) {
    LoadProjects(stream);
  }
}

// Names come first for all projects, then the table lists, then perhaps the table properties. Each
// block follows the same project order and repeats no names, so the loops depend on `projects`
// keeping its order. The tables must already be in the schema's list, as they are looked up by
// name.
void TSchemaDef::LoadProjects(tStream& stream) {
  auto& projects = EnsureProjects();
  int16_t count = ReadCount(stream, kMinShortText);
  for (int16_t i = 0; i < count; ++i) projects.emplace_back(new TProject(ReadOem(stream)));
  SkipDuplicatesFlag(stream);
  for (auto& p : projects) {
    int16_t tables = ReadCount(stream, kMinShortText);
    std::set<TSubSchema*> listed;
    for (int16_t i = 0; i < tables; ++i) {
      TSubSchema* t = FindSubSchemaAddr(ReadOem(stream));
      // A name with no table in the schema is passed over, and a repeated one is taken once, so
      // Tables holds no null and no duplicates.
      if (t != nullptr && listed.insert(t).second) p->Tables.push_back(t);
    }
    SkipDuplicatesFlag(stream);
  }
  // Properties are optional too: without the tag the projects keep their tables and simply have no
  // properties.
  if (Remaining(stream) <= static_cast<int32_t>(kKstSubPropTag.size()) ||
      !stream.CheckConfigID(kKstSubPropTag.data(), kKstSubPropTag.size())) {
    return;
  }
  for (auto& p : projects) {
    int16_t items = ReadCount(stream, kPropItemSize);
    std::vector<TStoredTableProps> stored;
    // The item size is stored only for a collection that is not empty. Any other size than the
    // expected one would shift every following item, so it counts as damage.
    if (items > 0 && stream.ReadWord() != kPropItemSize) Damaged(stream);
    // Checked again because the size word has been taken from the stream since ReadCount did its
    // check.
    Need(stream, static_cast<int64_t>(items) * kPropItemSize);
    for (int16_t i = 0; i < items; ++i) {
      TStoredTableProps item;
      // This name is not converted from OEM, unlike the table names in the project lists;
      // StoreProjects writes it unconverted as well.
      item.Name = ReadFixed(stream, kKstNameWidth);
      item.Flags = stream.ReadByte();
      item.AccessLevel = stream.ReadByte();
      stored.push_back(item);
    }
    p->TableProps = ConvInternalCollToSubsProps(this, stored);
  }
}

void TSchemaDef::Store(tStream& stream) {
  WriteFixed(stream, os::AnsiToOem(name_), kKstNameWidth);
  WriteOem(stream, title_);
  WriteOem(stream, folder_);
  // The file keeps its lists in OEM name order, while the program works in ANSI order. The switch
  // has to cover the whole of StoreSchemaDef, since the positions in the table fields count by it,
  // and it is undone on failure too, so that later lookups by name find the order they expect.
  SetNameOrder(TNameOrder::kOem);
  try {
    StoreSchemaDef(stream);
  } catch (...) {
    SetNameOrder(TNameOrder::kAnsi);
    throw;
  }
  SetNameOrder(TNameOrder::kAnsi);
  stream.WriteWord(dbWord_);
  // Only a key that is not empty and a level other than zero are announced and written; the reader
  // relies on these bits to know what follows.
  storedFlags_ = static_cast<uint8_t>((key_.empty() ? 0 : kKstHasKey) |
                                      (formatLevel_ != 0 ? kKstHasFormatLevel : 0));
  stream.WriteByte(storedFlags_);
  if (storedFlags_ & kKstHasKey) {
    std::string key = key_;
    CodeKey(key);
    WriteFixed(stream, key, kKstNameWidth);
  }
  if (storedFlags_ & kKstHasFormatLevel) stream.WriteLong(static_cast<uint32_t>(formatLevel_));
  if (hasProjects_) StoreProjects(stream);
}

void TSchemaDef::StoreSchemaDef(tStream& stream) {
  // Store has already switched to OEM order, so these lists stand in the order by which positions
  // in the file are counted.
  const auto& fields = fields_.Items();
  const auto& tables = tables_.Items();

  struct Alias {
    std::string Name;  // 1251, at most 10 characters
    int16_t Position;
  };
  std::vector<Alias> aliases;
  for (TSubSchema* t : tables) {
    for (tpSubSchemaField* f : t->Fields()) {
      std::string name = f->GetAliasName().substr(0, kKstMaxFieldName);
      if (name.empty()) continue;
      // A binary search keeps the aliases sorted as they are collected and shows whether a name is
      // already there. The first use wins: if two tables give the same alias to different fields,
      // the position from the earlier table is written.
      auto at = std::lower_bound(aliases.begin(), aliases.end(), name,
                                 [](const Alias& a, const std::string& key) {
                                   return CompareNames(TNameOrder::kOem, a.Name, key) < 0;
                                 });
      if (at != aliases.end() && CompareNames(TNameOrder::kOem, at->Name, name) == 0) continue;
      aliases.insert(at, Alias{name, PositionIn(fields, f->get_SchemaField())});
    }
  }
  WriteCounts(stream, aliases.size(), kKstAliasGrowth);
  for (const Alias& a : aliases) {
    WriteFixed(stream, os::AnsiToOem(a.Name), kKstFieldWidth);
    stream.WriteWord(static_cast<uint16_t>(a.Position));
  }
  stream.WriteByte(0);

  WriteCounts(stream, fields.size(), kKstFieldGrowth);
  for (tpSchemaField* f : fields) {
    // The id must name the class whose Store writes the item, because the reader chooses the
    // constructor by it.
    stream.WriteWord(static_cast<uint16_t>(FieldItemId(f)));
    f->Store(stream);
  }
  stream.WriteByte(0);

  WriteCounts(stream, tables.size(), kKstTableGrowth);
  for (TSubSchema* t : tables) {
    stream.WriteWord(static_cast<uint16_t>(kKstIdSubSchema));
    t->Store(stream);
  }
  stream.WriteByte(0);
}

void TSchemaDef::StoreProjects(tStream& stream) {
  stream.Write(kKstProjectsTag.data(), static_cast<uint16_t>(kKstProjectsTag.size()));
  int16_t count = static_cast<int16_t>(projects_.size());
  // Starting from the count itself makes the written limit equal to it: three projects give the
  // words 3, 3 and 1.
  WriteCounts(stream, projects_.size(), tKstGrowth{count, 1});
  for (auto& p : projects_) WriteOem(stream, p->Name());
  stream.WriteByte(0);
  bool anyProps = false;
  for (auto& p : projects_) {
    std::vector<std::string> names = ProjectTableNames(*p);
    WriteCounts(stream, names.size(), kKstProjectTablesGrowth);
    for (const std::string& name : names) WriteText(stream, name);
    stream.WriteByte(0);
    anyProps = anyProps || !p->TableProps.empty();
  }
  // The property block is left out completely when no project has properties. Once one has them,
  // each project writes a collection, even an empty one, because the reader expects one per
  // project.
  if (!anyProps) return;
  stream.Write(kKstSubPropTag.data(), static_cast<uint16_t>(kKstSubPropTag.size()));
  for (auto& p : projects_) {
    std::vector<TStoredTableProps> stored = ConvSubsPropsToInternalColl(p->TableProps);
    // No duplicates byte follows these collections, and LoadProjects does not skip one.
    WriteCounts(stream, stored.size(), kKstPropsGrowth);
    if (!stored.empty()) stream.WriteWord(kPropItemSize);
    for (const TStoredTableProps& item : stored) {
      WriteFixed(stream, item.Name, kKstNameWidth);
      stream.WriteByte(item.Flags);
      stream.WriteByte(item.AccessLevel);
    }
  }
}

// ------------------------------------------------------------ the file

std::vector<TStoredTableProps> ConvSubsPropsToInternalColl(const std::vector<TTableProps>& props) {
  std::vector<TStoredTableProps> stored;
  for (const TTableProps& p : props) {
    // An entry without a table has no name to be stored under, so it is left out.
    if (p.Table == nullptr) continue;
    stored.push_back(TStoredTableProps{p.Table->GetSubSchemaName(), p.Flags, p.AccessLevel});
  }
  return stored;
}

std::vector<TTableProps> ConvInternalCollToSubsProps(TSchemaDef* def,
                                                     const std::vector<TStoredTableProps>& stored) {
  std::vector<TTableProps> props;
  for (const TStoredTableProps& item : stored) {
    TSubSchema* table = def->FindSubSchemaAddr(item.Name);
    if (table == nullptr) break;
    props.push_back(TTableProps{table, item.Flags, item.AccessLevel});
  }
  return props;
}

TSchemaDef* SchemaDefFromStream(tStream* stream) {
  if (stream == nullptr) return nullptr;
  // Each attempt goes back to this position, so the description may begin in the middle of a
  // larger stream. After a match there is no further seek, and reading continues from where
  // CheckConfigID left the stream.
  int32_t start = stream->GetPos();
  int match = -1;
  for (int i = 0; i < kSignatureCount && match < 0; ++i) {
    stream->Seek(start);
    std::string signature = SignatureBytes(i);
    if (stream->CheckConfigID(signature.data(), static_cast<uint8_t>(signature.size()))) match = i;
  }
  if (match < 0) {
    throw ELog(EError("Файл схемы данных имеет ошибочный или устаревший формат.\rЗагрузка описания "
                      "схемы базы данных невозможна"),
               1);
  }
  if (match != kSignatureCount - 1) {
    SendEventEx(GetAppEventList(), kEvOldKstFormat, nullptr, ProcToEventHandler(&RaiseOutdated));
  }
  return new TSchemaDef(*stream);
}

// Reads from the given stream; the file name serves for the existence check and for the folder. A
// missing file or a null stream gives null, while damaged contents raise an exception. The caller
// owns the result.
TSchemaDef* SchemaDefLoad(const std::string& fileName, tStream* stream) {
  if (!SFileExistsE(fileName)) return nullptr;
  Owned<TSchemaDef> def(SchemaDefFromStream(stream));
  if (!def) return nullptr;
  std::string folder = ExtractFilePath(PathWithDrive(fileName));
  // The folder comes from where the file lies now and not from its contents. The tables' own
  // folders are then checked against it, with the schema still held by Owned in case a check
  // raises.
  def->PutDataBasePath(folder);
  for (TSubSchema* t : def->TableList().Items()) {
    CheckTableFolder(folder, t->GetSubSchemaPath(), t->GetSubSchemaName());
  }
  return def.release();
}

TSchemaDef* SchemaDefRead(const std::string& fileName) {
  if (!SFileExistsE(fileName)) return nullptr;
  constexpr uint16_t kReadShared = 0x40;
  Owned<tStream> stream;
  try {
    stream.reset(new objlib::tDosStream(fileName, kReadShared));
  } catch (const objlib::EStreamException& e) {
    // Only an opening that failed because the file is busy gets the friendlier message; other
    // stream errors are passed on unchanged.
    if (e.Status == objlib::kStInitError && os::IsBusyError(e.Info)) {
      throw ELog(EError(Format("Невозможно получить доступ к файлу \"%s\", возможно идут "
                               "регламентные работы.",
                               fileName.c_str())),
                 1);
    }
    throw;
  }
  tStream* buffered = stream.get();
  // BuildStream may put another stream in `buffered`. Ownership moves only after it has returned,
  // so the file stream is still freed if the call raises.
  objlib::BuildStream(buffered, 1, 4096);
  stream.release();
  stream.reset(buffered);
  return SchemaDefLoad(fileName, stream.get());
}

void SchemaDefToStream(TSchemaDef* def, tStream* stream) {
  if (stream == nullptr) {
    throw ELog(EError("Ошибка сохранения в поток схемы данных: некорректный поток"), 1);
  }
  // Changes the description itself and not just the bytes written, so the raised level stays after
  // saving.
  if (def->FormatLevel() < TSchemaDef::kMinFormatLevel) {
    def->SetFormatLevel(TSchemaDef::kMinFormatLevel);
  }
  // The last signature is written whatever the description was read with, so saving an old file
  // brings it to the current format.
  std::string signature = SignatureBytes(kSignatureCount - 1);
  stream->Write(signature.data(), static_cast<uint16_t>(signature.size()));
  def->Store(*stream);
}

void SchemaDefStore(const std::string& fileName, TSchemaDef* def, tStream* stream) {
  // The database is renamed after the file, without folder and last extension: "shop.old.kst"
  // gives "shop.old". The new name stays in `def` after the call.
  std::string base = ExtractFileName(fileName);
  size_t dot = base.find_last_of('.');
  if (dot != std::string::npos) base.resize(dot);
  def->PutDataBaseName(base);
  SchemaDefToStream(def, stream);
}

void SchemaDefWrite(const std::string& fileName, TSchemaDef* def) {
  // The whole description is built in memory first, so an exception while storing, such as for a
  // field name that is too long, leaves the existing file untouched.
  objlib::tRamStream memory(1, 4096);
  SchemaDefStore(fileName, def, &memory);
  std::string bytes(static_cast<size_t>(memory.GetSize()), '\0');
  // Writing left the position at the end. The contents may exceed the 16-bit count that a single
  // Write or Read takes, so they are copied out as a large block.
  memory.Seek(0);
  objlib::StreamReadLargeBlock(memory, bytes.data(), static_cast<int32_t>(bytes.size()));
  std::string path = PathWithDrive(fileName);
  if (int err = os::ReplaceFile(*os::CurrentFileSystem(), path, bytes.data(), bytes.size())) {
    throw ELog(EError(Format("Не удалось записать файл схемы данных \"%s\". %s", path.c_str(),
                             SysErrorMessage(err).c_str())),
               1);
  }
}

namespace {
int gKstTypesStarted = 0;
}

void RegisterKstTypes() {
  // Calls are counted, and only the first one registers the types; each needs its own
  // UnRegisterKstTypes.
  if (gKstTypesStarted++ > 0) return;
  objlib::RegisterTypes({objlib::TypeOf<tpSchemaField>(), objlib::TypeOf<TpSchemaDiapField>(),
                         objlib::TypeOf<TpSchemaRealField>(), objlib::TypeOf<TSubSchema>(),
                         objlib::TypeOf<tpSubSchemaField>(), objlib::TypeOf<TpSchemaSpecField>()});
}

void UnRegisterKstTypes() {
  // The first test keeps a surplus call from driving the count below zero. The types go with the
  // last user, and the list must name the same ones as RegisterKstTypes.
  if (gKstTypesStarted == 0 || --gKstTypesStarted > 0) return;
  objlib::UnRegisterTypes({objlib::TypeOf<tpSchemaField>(), objlib::TypeOf<TpSchemaDiapField>(),
                           objlib::TypeOf<TpSchemaRealField>(), objlib::TypeOf<TSubSchema>(),
                           objlib::TypeOf<tpSubSchemaField>(),
                           objlib::TypeOf<TpSchemaSpecField>()});
}
