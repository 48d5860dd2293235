/*
 * Builds a TSchemaDef in memory from the dbd$ tables of a SQLite database. The version setting is
 * checked first; then domains, tables and fields are loaded in that order, because each field is
 * tied to its domain and table by looking up their names in the schema. New objects stay in an
 * Owned holder until they have been added, so an exception part-way frees them. The minor version
 * selects how index information is queried.
 */
#include "descriptions/schema/dbd_schema.h"

#include <utility>

#include "core/text/strings.h"
#include "descriptions/schema/sub_schema.h"
#include "descriptions/schema/table_names.h"
#include "platform/os/codepage.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

namespace {

// A missing key gives an empty string. For "dbd.version" ToInt then refuses it, so a database
// without that setting fails with EConvertError, not with the version message.
std::string Setting(TSQLiteConnection& connection, const char* key) {
  TSQLiteQuery query(connection, "select value from dbd$settings where key = :key_name");
  query.BindText(":key_name", key);
  return query.Next() ? query.Text("value") : std::string();
}

// The whole text as a decimal integer; EConvertError otherwise.
int ToInt(const std::string& text) {
  size_t i = text.size() > 1 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  // At most nine digits are taken, leading zeros included, so the value cannot exceed 999999999
  // and the multiplication below cannot overflow an int. "-12" starts at index 1 and gives -12; a
  // lone "-" is read as a digit and refused.
  bool valid = i < text.size() && text.size() - i <= 9;
  int value = 0;
  for (; valid && i < text.size(); ++i) {
    valid = text[i] >= '0' && text[i] <= '9';
    value = value * 10 + (text[i] - '0');
  }
  if (!valid) throw EConvertError("\"" + text + "\" не является целым числом");
  return text[0] == '-' ? -value : value;
}

// Major and minor parts of a version text ("2.1"); a missing minor part is 0.
std::pair<int, int> VersionParts(const std::string& version) {
  const size_t dot = version.find('.');
  if (dot == std::string::npos) return {ToInt(version), 0};
  std::string minor = version.substr(dot + 1);
  // Anything after a second dot is dropped: "2.1.7" leaves "1.7", then "1", and the result is {2,
  // 1}.
  minor = minor.substr(0, minor.find('.'));
  return {ToInt(version.substr(0, dot)), ToInt(minor)};
}

DataType TypeOfDomain(const std::string& typeId, int64_t precision) {
  static const std::pair<const char*, DataType> kTypes[] = {
      {"STRING", indASCII}, {"BOOLEAN", indBoolean},   {"FIXEDCHAR", indChar},
      {"DATE", indDate},    {"TIME", indTime},         {"MEMO", indMemo},
      {"BLOB", indBinary},  {"SMALLINT", indInteger},  {"INTEGER", indLongInt},
      {"WORD", indWord},    {"BYTE", indByte},         {"LARGEINT", indLargeInt},
      {"COMP", indComp},    {"FMTBCD", indFMTBcd},     {"BCD", indBcd},
      {"CODE", indCode},    {"RECORDID", indRecordId}, {"SET", indSet},
      {"PERIOD", indPeriod}};
  // FLOAT is not in the table because its type depends on the precision: 8 gives indSingle, 9
  // gives indDouble. Names are matched exactly, including case, and an unknown one becomes
  // indNone.
  if (typeId == "FLOAT") return precision < 9 ? indSingle : indDouble;
  for (const auto& [name, type] : kTypes) {
    if (typeId == name) return type;
  }
  return indNone;
}

// LoadDomains depends on this mapping. It casts indCode and indRecordId fields to
// TpSchemaSpecField and indMemo fields to TpSchemaDiapField and uses the result directly, so a
// change of class here must be matched there. Types not listed, indNone among them, get the plain
// field class.
Owned<tpSchemaField> NewSchemaField(DataType type, TSchemaDef* schema) {
  switch (type) {
    case indWordFlag:
    case indCode:
    case indRecordId:
      return MakeOwned<TpSchemaSpecField>(schema);
    case indSingle:
    case indReal:
    case indDouble:
    case indExtended:
    case indBcd:
    case indFMTBcd:
      return MakeOwned<TpSchemaRealField>(schema);
    case indDate:
    case indMemo:
    case indTime:
    case indShortInt:
    case indByte:
    case indInteger:
    case indWord:
    case indLongInt:
    case indComp:
    case indPeriod:
    case indLargeInt:
      return MakeOwned<TpSchemaDiapField>(schema);
    default:
      return MakeOwned<tpSchemaField>(schema);
  }
}

uint8_t DomainVisual(const TSQLiteQuery& row, DataType type) {
  const std::string align = row.Text("align");
  // An alignment other than L, C or R leaves the alignment bits clear.
  uint8_t visual = align == "L"   ? kVisLeft
                   : align == "C" ? kVisCenter
                   : align == "R" ? kVisRight
                                  : 0;
  if (type == indCode && row.Bool("show_null")) return visual | kVisShowNull;
  if (row.Bool("show_null")) visual |= kVisShowNull;
  if (row.Bool("show_lead_nulls")) visual |= kVisShowLeadingNull;
  if (row.Bool("thousands_separator")) visual |= kVisThousandSep;
  if (row.Bool("summable")) visual |= kVisSummable;
  return visual;
}

void LoadDomains(TSQLiteConnection& connection, TSchemaDef* schema) {
  TSQLiteQuery row(connection, "Select * from dbd$view_domains");
  while (row.Next()) {
    const int64_t precision = row.Int("precision");
    const DataType type = TypeOfDomain(row.Text("type_id"), precision);
    Owned<tpSchemaField> field = NewSchemaField(type, schema);
    field->PutFieldName(row.Text("name"));
    field->PutFieldTitle(CStrToCaption(row.Text("description")));
    field->PutFieldType(type);
    field->PutFieldVisual(DomainVisual(row, type));
    field->PutFieldPicture("");
    field->PutIsVirtual(row.Bool("abstract_domain"));
    // The cast is nil for fields that are not real numbers, so the scale is stored just for those
    // that NewSchemaField made as TpSchemaRealField.
    if (auto* real = dynamic_cast<TpSchemaRealField*>(field.get())) {
      real->PutFieldDecimals(static_cast<uint8_t>(row.Int("scale")));
    }
    const auto width = static_cast<uint16_t>(row.Int("width"));
    if (type == indASCII || type == indChar) {
      const auto chars = static_cast<uint16_t>(row.Int("char_length"));
      field->PutCharLength(chars);
      // Without a width the character length is used, capped at 80: length 30 gives 30, length 200
      // gives 80. A width of 1 or more is taken as it is, even above 80.
      field->PutFieldSize(width >= 1 ? width : std::min<uint16_t>(chars, 80));
    } else if (type == indCode || type == indRecordId) {
      auto* special = dynamic_cast<TpSchemaSpecField*>(field.get());
      special->PutFieldSize(static_cast<uint16_t>(row.Int("length")));
      // For codes and record identifiers the precision column carries the characteristic, and the
      // size comes from "length" instead of "width".
      special->PutCharacteristic(static_cast<uint8_t>(precision));
    } else {
      field->PutFieldSize(width);
    }
    if (type == indASCII || type == indChar || type == indStr) {
      field->PutIsCaseSensitive(row.Bool("case_sensitive"));
    }
    if (type == indMemo) {
      auto* ranged = dynamic_cast<TpSchemaDiapField*>(field.get());
      ranged->PutFieldLow("10");
      ranged->PutFieldHigh("71");
    }
    schema->AddSchemaField(field.get());
    // Released only after the schema has accepted the pointer; doing it earlier would leak the
    // field if adding it threw.
    field.release();
  }
}

// Each letter sets its own bit, whatever the order or repetition: "rw" gives 3, "rs" gives 5.
// Other characters, capitals included, are ignored, and an empty text gives 0.
uint16_t OpenModeOf(const std::string& flags) {
  uint16_t mode = 0;
  if (flags.find('r') != std::string::npos) mode |= 1;
  if (flags.find('w') != std::string::npos) mode |= 2;
  if (flags.find('s') != std::string::npos) mode |= 4;
  return mode;
}

void LoadTables(TSQLiteConnection& connection, TSchemaDef* schema) {
  // Holds the tables that a cascading constraint refers to, not the ones that declare it. They are
  // collected beforehand so that the loop below can set kSubCascadeTarget without a query for each
  // table.
  std::vector<int64_t> cascadeTargets;
  {
    TSQLiteQuery row(connection,
                     "select distinct dbd$tables.id from dbd$constraints join dbd$tables"
                     " on dbd$tables.id = dbd$constraints.reference"
                     " where dbd$constraints.cascading_delete is not null");
    while (row.Next()) cascadeTargets.push_back(row.Int("id"));
  }
  TSQLiteQuery row(connection, "Select * from dbd$tables");
  // The column is optional in the database, so its presence is tested once before it is read. A
  // missing column and a null value both give 254.
  const bool hasAccessLevel = row.HasColumn("access_level");
  while (row.Next()) {
    // The name becomes the table's file name: only a plain one is taken.
    const std::string name = row.Text("name");
    CheckTableName(name);
    Owned<TSubSchema> table = MakeOwned<TSubSchema>(schema);
    table->SetNameDirect(name);
    table->PutSubSchemaTitle(CStrToCaption(row.Text("description")));
    table->PutSubSchemaPath("");
    table->PutSubSchemaKind(kSubKindEngine);
    table->PutSubSchemaAccessLevel(hasAccessLevel && !row.IsNull("access_level")
                                       ? static_cast<uint8_t>(row.Int("access_level"))
                                       : 254);
    table->PutMaxDataNum(1);
    uint8_t flags = 0;
    if (row.Bool("can_add")) flags |= kSubCanAdd;
    if (row.Bool("can_edit")) flags |= kSubCanEdit;
    if (row.Bool("can_delete")) flags |= kSubCanDelete;
    if (std::find(cascadeTargets.begin(), cascadeTargets.end(), row.Int("id")) !=
        cascadeTargets.end()) {
      flags |= kSubCascadeTarget;
    }
    table->PutSubFlag(flags);
    table->PutModeOpen(OpenModeOf(row.Text("ks_table_flags")));
    schema->AddSubSchema(table.get());
    table.release();
  }
}

// Whether the field is the only field of an index matching `condition`.
std::string SingleFieldIndex(const char* condition) {
  // The text is a correlated subquery: it works only inside a query that has dbd$fields in scope,
  // and `condition` must refer to the index as "i". The count excludes composite indexes, so an
  // index over fields 5 and 7 marks neither of them. The condition is pasted in unquoted, so
  // callers pass fixed SQL.
  return std::string(
             "exists (select 1 from dbd$index_details x join dbd$indices i on i.id = x.index_id"
             " where x.field_id = dbd$fields.id and (") +
         condition +
         ") and (select count(*) from dbd$index_details y where y.index_id = i.id) = 1)";
}

// With `byKind` the index's kind column decides: U and N count as ordinary indexes, U also as
// unique, and T only as full-text. Otherwise any index counts, uniqueness comes from its own
// column, and full-text is constantly 0. The left joins keep fields that have no constraint, and
// "distinct" merges rows that the joins repeat unchanged.
std::string FieldsQuery(bool byKind) {
  const std::string indexed = SingleFieldIndex(byKind ? "i.kind in ('U', 'N')" : "1");
  const std::string unique =
      SingleFieldIndex(byKind ? "i.kind = 'U'" : "coalesce(i.uniqueness, 0) <> 0");
  const std::string fulltext = byKind ? SingleFieldIndex("i.kind = 'T'") : "0";
  return "select distinct dbd$tables.name as name, dbd$fields.id as field_id,"
         " dbd$fields.name as field_name, dbd$fields.russian_short_name,"
         " dbd$fields.description, dbd$fields.can_input, dbd$fields.can_edit,"
         " dbd$fields.show_in_grid, dbd$fields.show_in_details, dbd$fields.is_mean,"
         " dbd$fields.autocalculated, dbd$fields.required, dbd$domains.name as domain,"
         " dbd$constraints.cascading_delete, dbd$constraints.has_value_edit,"
         " dbd$constraints.constraint_type, " +
         indexed + " as indexed, " + unique + " as uniqueness, " + fulltext +
         " as fulltext"
         " from dbd$fields"
         " join dbd$tables on dbd$tables.id = dbd$fields.table_id"
         " join dbd$domains on dbd$fields.domain_id = dbd$domains.id"
         " left join dbd$constraint_details on dbd$constraint_details.field_id = dbd$fields.id"
         " left join dbd$constraints"
         " on dbd$constraint_details.constraint_id = dbd$constraints.id"
         " order by dbd$fields.id";
}

uint32_t FieldFlags(const TSQLiteQuery& row) {
  static const std::pair<const char*, uint32_t> kColumns[] = {
      {"can_input", kSfCanInput},      {"can_edit", kSfCanEdit},
      {"show_in_grid", kSfShowInGrid}, {"show_in_details", kSfShowInDetails},
      {"is_mean", kSfIsMean},          {"autocalculated", kSfAutoAssign},
      {"required", kSfNotNull},        {"cascading_delete", kSfCascadeDelete}};
  uint32_t flags = 0;
  for (const auto& [column, flag] : kColumns) {
    if (row.Bool(column)) flags |= flag;
  }
  // The flag has the opposite sense to the column, which is why it is not in the table above.
  if (!row.Bool("has_value_edit")) flags |= kSfNoValueEdit;
  // A field is either a key or data, never both. Uniqueness matters only for an indexed field:
  // indexed with uniqueness 0 gives kSfKey alone. The primary key flag below comes from the
  // constraint and is independent of this choice.
  if (row.Bool("indexed")) {
    flags |= row.Bool("uniqueness") ? kSfKey | kSfUnique : kSfKey;
  } else {
    flags |= kSfData;
  }
  if (row.Text("constraint_type") == "P") flags |= kSfPrimaryKey;
  return flags;
}

void LoadFields(TSQLiteConnection& connection, TSchemaDef* schema, bool byKind) {
  TSQLiteQuery row(connection, FieldsQuery(byKind));
  TSubSchema* table = nullptr;
  while (row.Next()) {
    const std::string tableName = row.Text("name");
    // Rows are ordered by field id, not by table, so the table may change at any row and come back
    // later. Keeping the last one merely saves lookups while consecutive rows share it.
    if (table == nullptr || table->GetSubSchemaName() != tableName) {
      table = schema->FindSubSchemaAddr(tableName);
      if (table == nullptr) throw EError("Описание таблицы " + tableName + " не найдено");
    }
    // The domain is looked up, not created, so LoadDomains must have run before. Fields with the
    // same domain name are tied to the same schema field.
    tpSchemaField* domain = schema->FindFieldAddr(row.Text("domain"));
    Contract(domain != nullptr, "Домен поля " + row.Text("field_name") + " не найден");
    Owned<tpSubSchemaField> field = MakeOwned<tpSubSchemaField>();
    field->set_SchemaField(domain);
    field->PutFieldFlag(FieldFlags(row));
    field->FieldSpec()->HasFulltextIndex = row.Bool("fulltext");
    // The alias, and the title below, are stored only where they differ from the domain's own.
    if (const std::string alias = row.Text("russian_short_name"); alias != domain->GetFieldName()) {
      field->PutAliasName(alias);
    }
    field->PutLatinName(row.Text("field_name"));
    if (const std::string title = CStrToCaption(row.Text("description"));
        title != domain->GetFieldTitle()) {
      field->PutAliasTitle(title);
    }
    table->AddSubSchemaField(field.get());
    field.release();
  }
}

TFullTextEngine FullTextEngineOf(const std::string& name) {
  // Upper-casing lets the setting be written in any case, provided the entries of stFullTextEngine
  // are in capitals. An absent or unknown name gives fteNone.
  const std::string upper = os::UpperCase1251(name);
  if (upper == stFullTextEngine[fteOracleText]) return fteOracleText;
  if (upper == stFullTextEngine[fteLucene]) return fteLucene;
  return fteNone;
}

}  // namespace

TSchemaDef* LoadSchemaDef(TSQLiteConnection& connection) {
  const std::string version = Setting(connection, "dbd.version");
  const auto [major, minor] = VersionParts(version);
  // Only the major part has to match. The test comes before any other table is read, so a database
  // of another layout is refused with a clear message instead of failing in a query.
  if (major != kDbdMajorVersion) {
    throw ENonValidVersionException(
        Format("Данная версия приложения не предназначена для работы с описателем версии "
               "%s.\r\nОжидалась версия описателя %d.0 или совместимая с ней. Обратитесь к "
               "администратору.",
               version.c_str(), kDbdMajorVersion));
  }
  Owned<TSchemaDef> schema = MakeOwned<TSchemaDef>();
  schema->SetFullTextEngine(FullTextEngineOf(Setting(connection, "dbd.fulltext.engine")));
  LoadDomains(connection, schema.get());
  LoadTables(connection, schema.get());
  // A version without a minor part, or with minor 0, selects the uniqueness column; from minor 1
  // on the kind column is used.
  LoadFields(connection, schema.get(), minor >= 1);
  // From here the caller owns the schema; until now a failure in any loader would have freed it
  // with all it had taken.
  return schema.release();
}

TSchemaDef* LoadSchemaDefFromFile(const std::string& fileName) {
  // The connection lasts only for this call, and the returned schema belongs to the caller.
  Owned<TSQLiteConnection> connection = ConnectToSQlite(fileName, true);
  return LoadSchemaDef(*connection);
}
