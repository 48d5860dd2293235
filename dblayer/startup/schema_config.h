// Schema configuration: works on schema descriptions as whole objects. It
// restricts a description to one of its projects before a database is
// opened (CreateKst), copies a description into an editable configuration
// (TcSchemaDef) and back, lists the projects of a description file, maps
// data types onto the kinds of schema field, and offers the lookups and
// checked insertions that the schema editor, table maintenance and
// temporary tables use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "descriptions/schema/kst_file.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"

// A project in configuration form: names instead of table references.
class tCProject : public objlib::tSObject {
  KALO_CLASS(tCProject, objlib::tSObject)
 public:
  // A longer name is cut to 8 characters.
  explicit tCProject(const std::string& name) : name_(name.substr(0, 8)) {}
  const std::string& Name() const { return name_; }

  std::vector<std::string> TableNames;
  std::vector<TStoredTableProps> TableProps;

 private:
  std::string name_;
};

// A description in configuration form: its projects are tCProject objects.
class TcSchemaDef : public TSchemaDef {
  KALO_CLASS(TcSchemaDef, TSchemaDef)
 public:
  TcSchemaDef() = default;

  // Nil when the configuration has no project section.
  std::vector<Owned<tCProject>>* CProjects() { return hasCProjects_ ? &cprojects_ : nullptr; }
  std::vector<Owned<tCProject>>& EnsureCProjects() {
    hasCProjects_ = true;
    return cprojects_;
  }

  // Some table has a field on the schema field of exactly that name.
  bool FieldIsUsedInSubs(const std::string& name) const;
  // The tables (once per matching field) with a field on the named schema
  // field whose flags match (MaskMatches); empty for an unknown field.
  std::vector<TSubSchema*> GetFieldsWithFlag(const std::string& name, uint32_t mask,
                                             TMaskOper oper) const;
  // Adds the table (ownership passes on success); false for a table with a
  // field that has no schema field, or one whose name is taken.
  bool InsertSub(TSubSchema* table);
  // Binds every table field on the schema field called `name` (at most 10
  // characters, exact) to this configuration's field named like `field`.
  void CorrectSubFName(const std::string& name, const tpSchemaField* field);

 private:
  bool hasCProjects_ = false;
  std::vector<Owned<tCProject>> cprojects_;
};

// The kind of schema field a data type needs.
enum ExtDataSpec : uint8_t { _isNonDigit, _isSpecial, _isDiap, _isReal, _isMemo };
// No kind for indNone.
std::optional<ExtDataSpec> FromTypeToSpec(DataType type);

// Restricts `def` to the project named `projectName` (exact): applies the
// project's table properties, drops the tables of other projects (tables in
// no project stay), the projects and the schema fields no table uses any
// more. False, changing nothing, without projects or without that project.
bool CreateKst(TSchemaDef* def, const std::string& projectName);
// Copies `def` into the empty configuration `config`.
void GetConfiguration(TcSchemaDef* config, TSchemaDef* def);
// Copies `config` into the empty description `def`; project tables unknown
// to it are skipped. True when the copy is complete.
bool PutProject(TcSchemaDef* config, TSchemaDef* def);
// The project names of a description file; none when the file is missing
// or has no projects. Errors of reading pass on.
std::optional<std::vector<std::string>> GetProjectsList(const std::string& fileName);

// Adds a copy of `field` of the class its type needs; false when the name
// (cut to 10 characters) is taken or the type has no kind.
bool AddSchField(TSchemaDef* def, const tpSchemaField* field);

// The table field whose schema field name and alias name equal the given
// ones (names cut to 10 characters, exact); nil / -1 when none.
tpSubSchemaField* GetFld(const TSubSchema* table, const std::string& fieldName,
                         const std::string& aliasName);
int GetFldNum(const TSubSchema* table, const std::string& fieldName, const std::string& aliasName);
// The first table field whose alias name or, failing that, schema field name
// equals `name`; nil when none.
tpSubSchemaField* GetSubSchField(const TSubSchema* table, const std::string& name);
tpSchemaField* GetSchField(const TcSchemaDef* config, const tpSubSchemaField* field);
tpSchemaField* GetSchField_byNames(const TcSchemaDef* config, const std::string& tableName,
                                   const std::string& fieldName);
// The first main-key field and its 0-based position; nil when none.
tpSubSchemaField* GetMainField(const TSubSchema* table, int& position);
// A new table field with the same schema field, flags, alias name and title.
tpSubSchemaField* CopySubSchFld(const tpSubSchemaField* field);

// Checked insertions: what is not taken is freed and the variable cleared;
// the answer tells whether it was taken.
bool InsertSubCheck(TcSchemaDef* config, TSubSchema*& table);
bool InsertSchFldCheck(TSchemaDef* def, tpSchemaField*& field);
bool InsertSubFldCheck(TSubSchema* table, tpSubSchemaField*& field);
