/*
 * Checks the functions that cut a schema down to one project, look up its tables and fields, copy
 * fields between schemas and convert a schema to its editable configuration and back. Most tests
 * start from a small schema built here or from the demo schema, change it and then compare names,
 * pointers or the written form. Pointers matter as much as names, because a table's field refers
 * to a schema field that must belong to the same schema. The insertion tests also fix who holds an
 * object after a refusal.
 */
#include "dblayer/startup/schema_config.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::string> TableNames(const TSchemaDef* def) {
  std::vector<std::string> names;
  for (TSubSchema* t : def->TableList().Items()) names.push_back(t->GetSubSchemaName());
  return names;
}

std::vector<std::string> FieldNames(const TSchemaDef* def) {
  std::vector<std::string> names;
  for (tpSchemaField* f : def->FieldList().Items()) names.push_back(f->GetFieldName());
  return names;
}

// Tables A and B in project P, C in no project, D in project Q; the field
// ТОЛЬКОД is used by D alone.
Owned<TSchemaDef> ProjectsSchema() {
  Owned<TSchemaDef> def(new TSchemaDef);
  tpSchemaField* common = nullptr;
  tpSchemaField* onlyD = nullptr;
  CreateSchemaField(common, def.get(), "ОБЩЕЕ", "", indLongInt, 11, kVisRight, "");
  CreateSchemaField(onlyD, def.get(), "ТОЛЬКОД", "", indLongInt, 11, kVisRight, "");
  // Kept by name because the projects below need the table pointers.
  std::map<std::string, TSubSchema*> t;
  for (const char* name : {"A", "B", "C", "D"}) {
    TSubSchema* table = nullptr;
    CreateSubSchema(table, def.get(), name, "", "");
    tpSubSchemaField* f = nullptr;
    CreateSubSchemaField(f, table, common, kSfData, "", "");
    t[name] = table;
  }
  tpSubSchemaField* f = nullptr;
  CreateSubSchemaField(f, t["D"], onlyD, kSfData, "", "");
  auto& projects = def->EnsureProjects();
  projects.emplace_back(new TProject("P"));
  projects.back()->Tables = {t["A"], t["B"]};
  // Only B has properties of its own in the project. CreateKst has to carry this flag and the
  // level 9 over to the table.
  projects.back()->TableProps = {{t["B"], kSubCanAdd, 9}};
  projects.emplace_back(new TProject("Q"));
  projects.back()->Tables = {t["D"]};
  return def;
}

TEST(SchemaConfig, CreateKstKeepsTheProjectAndCommonTables) {
  Owned<TSchemaDef> def = ProjectsSchema();
  EXPECT_FALSE(CreateKst(def.get(), "p"));  // names compare exactly
  // A project that is not found must leave the schema uncut, with all four tables.
  EXPECT_EQ(TableNames(def.get()).size(), 4u);
  ASSERT_TRUE(CreateKst(def.get(), "P"));
  // D goes because only project Q lists it, while C stays because no project claims it. The field
  // used by D alone goes with it.
  EXPECT_EQ(TableNames(def.get()), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(FieldNames(def.get()), (std::vector<std::string>{"ОБЩЕЕ"}));
  // The result stands for one project, so the list of projects is removed.
  EXPECT_EQ(def->Projects(), nullptr);
  TSubSchema* b = def->FindSubSchemaAddr("B");
  EXPECT_EQ(b->GetSubFlag(), kSubCanAdd);
  EXPECT_EQ(b->GetSubSchemaAccessLevel(), 9);
  // A schema without any projects is refused as well.
  Owned<TSchemaDef> none(new TSchemaDef);
  EXPECT_FALSE(CreateKst(none.get(), "P"));
}

TEST(SchemaConfig, FieldsWithFlag) {
  Owned<TcSchemaDef> config(new TcSchemaDef);
  tpSchemaField* f = nullptr;
  CreateSchemaField(f, config.get(), "F", "", indByte, 3, 0, "");
  TSubSchema* t = nullptr;
  CreateSubSchema(t, config.get(), "T", "", "");
  tpSubSchemaField* sf = nullptr;
  // The field carries one of the two bits in the mask 0x6000, so it separates the four modes.
  // Asking for both bits lists nothing and asking for some of them lists the field. Of the negated
  // modes, moNotPart accepts it because a bit is missing, and moNotFull does not because a bit is
  // set.
  CreateSubSchemaField(sf, t, f, 0x2000, "", "");
  struct Case {
    TMaskOper oper;
    size_t listed;
  } cases[] = {{moFull, 0}, {moPart, 1}, {moNotPart, 1}, {moNotFull, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(config->GetFieldsWithFlag("F", 0x6000, c.oper).size(), c.listed) << int(c.oper);
  }
  EXPECT_TRUE(config->GetFieldsWithFlag("X", 0x6000, moPart).empty());
  EXPECT_TRUE(config->FieldIsUsedInSubs("F"));
  // The lookup distinguishes upper and lower case.
  EXPECT_FALSE(config->FieldIsUsedInSubs("f"));
}

TEST(SchemaConfig, LookupsInTables) {
  Owned<TSchemaDef> demo = ksttest::BuildDemoSchema();
  TSubSchema* visits = demo->FindSubSchemaAddr("VISITS");
  int position = -1;
  // Without a main key the function returns null and the position stays -1.
  EXPECT_EQ(GetMainField(visits, position), nullptr);
  EXPECT_EQ(position, -1);
  // A main key standing after all data fields is found.
  tpSubSchemaField* key = nullptr;
  CreateSubSchemaField(key, visits, demo->FindFieldAddr("ИМЯ"), kSfPrimaryKey, "", "");
  EXPECT_EQ(GetMainField(visits, position), key);
  // The new key is added behind the fields at 0 to 3, so the search may not stop at the data
  // fields.
  EXPECT_EQ(position, 4);
  EXPECT_EQ(GetFldNum(visits, "ИД", "ГОСТЬ"), 0);
  // Field name and alias must both match. An empty alias is not a wildcard: it finds only a field
  // that has none.
  EXPECT_EQ(GetFldNum(visits, "ИД", ""), -1);
  EXPECT_EQ(GetFld(visits, "ДАТАПРИБ", ""), visits->get_SubSchemaField(1));
  EXPECT_EQ(GetSubSchField(visits, "ГОСТЬ"), visits->get_SubSchemaField(0));
  EXPECT_EQ(GetSubSchField(visits, "НОЧЕЙ"), visits->get_SubSchemaField(2));
  EXPECT_EQ(GetSubSchField(visits, "НЕТ"), nullptr);
  Owned<tpSubSchemaField> copy(CopySubSchFld(visits->get_SubSchemaField(0)));
  EXPECT_EQ(copy->GetAliasName(), "ГОСТЬ");
  // The copy is a separate object that the caller owns, but it refers to the same schema field as
  // the original.
  EXPECT_EQ(copy->get_SchemaField(), demo->FindFieldAddr("ИД"));
}

TEST(SchemaConfig, AddSchFieldCopiesOnce) {
  Owned<TSchemaDef> demo = ksttest::BuildDemoSchema();
  Owned<TSchemaDef> target(new TSchemaDef);
  ASSERT_TRUE(AddSchField(target.get(), demo->FindFieldAddr("НОЧЕЙ")));
  // The cast proves that the copy keeps the derived type and with it the upper limit, not just the
  // name and the common part.
  auto* nights = dynamic_cast<TpSchemaDiapField*>(target->FindFieldAddr("НОЧЕЙ"));
  ASSERT_NE(nights, nullptr);
  EXPECT_EQ(nights->GetFieldHigh(), "365");
  // A name that is already there is refused and the count stays at 1, so repeated calls do no
  // harm.
  EXPECT_FALSE(AddSchField(target.get(), demo->FindFieldAddr("НОЧЕЙ")));
  EXPECT_EQ(target->GetFieldsNumber(), 1);
  Owned<tpSchemaField> none(new tpSchemaField);
  none->PutFieldName("ПУСТО");
  // A field that was given only a name cannot be copied, and false is returned.
  EXPECT_FALSE(AddSchField(target.get(), none.get()));
}

TEST(SchemaConfig, ConfigurationRoundTrip) {
  Owned<TSchemaDef> demo = ksttest::BuildDemoSchema();
  Owned<TcSchemaDef> config(new TcSchemaDef);
  GetConfiguration(config.get(), demo.get());
  ASSERT_NE(config->CProjects(), nullptr);
  // The configuration holds the tables of a project by name instead of by pointer, so it does not
  // depend on the objects of the source schema.
  EXPECT_EQ((*config->CProjects())[0]->TableNames,
            (std::vector<std::string>{"GUESTS", "VISITS", "DOCKINDS"}));
  EXPECT_EQ((*config->CProjects())[0]->TableProps[1].Name, "VISITS");
  Owned<TSchemaDef> back(new TSchemaDef);
  ASSERT_TRUE(PutProject(config.get(), back.get()));
  // Comparing the written forms covers everything that is stored in a schema file, including what
  // the checks above do not name.
  EXPECT_EQ(ksttest::Written(back.get()), ksttest::Written(demo.get()));
}

TEST(SchemaConfig, CheckedInsertions) {
  Owned<TcSchemaDef> config(new TcSchemaDef);
  TSubSchema* t = new TSubSchema(nullptr);
  t->SetNameDirect("T");
  EXPECT_TRUE(InsertSubCheck(config.get(), t));
  // After a successful insertion the table belongs to the configuration, and the pointer stays
  // usable for the checks below.
  EXPECT_EQ(t->Schema(), config.get());
  TSubSchema* dup = new TSubSchema(nullptr);
  dup->SetNameDirect("T");
  EXPECT_FALSE(InsertSubCheck(config.get(), dup));
  // A refusal sets the caller's pointer to null, so the object must not be used or freed
  // afterwards. The same rule holds for the fields below.
  EXPECT_EQ(dup, nullptr);
  tpSchemaField* f = new tpSchemaField;
  f->PutFieldName("F");
  EXPECT_TRUE(InsertSchFldCheck(config.get(), f));
  tpSchemaField* again = new tpSchemaField;
  again->PutFieldName("F");
  EXPECT_FALSE(InsertSchFldCheck(config.get(), again));
  EXPECT_EQ(again, nullptr);
  tpSubSchemaField* sf = new tpSubSchemaField;
  // This field has no schema field behind it, which is reason enough to refuse it.
  EXPECT_FALSE(InsertSubFldCheck(t, sf));
  EXPECT_EQ(sf, nullptr);
}

TEST(SchemaConfig, ProjectsOfAFile) {
  TempDir dir;
  // A missing file gives an empty result and no exception. A readable schema without projects ends
  // the same way, so the caller cannot tell the two apart.
  EXPECT_FALSE(GetProjectsList(dir / "NONE.KST"));
  Owned<TSchemaDef> demo = ksttest::BuildDemoSchema();
  SchemaDefWrite(dir / "DEMO.KST", demo.get());
  auto names = GetProjectsList(dir / "DEMO.KST");
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, (std::vector<std::string>{"HOTEL", "SPRAV"}));
  Owned<TSchemaDef> plain(new TSchemaDef);
  SchemaDefWrite(dir / "PLAIN.KST", plain.get());
  EXPECT_FALSE(GetProjectsList(dir / "PLAIN.KST"));
}

TEST(SchemaConfig, KindsOfSchemaFields) {
  // A field without a type has no kind, so the result is empty and must be checked before use.
  EXPECT_FALSE(FromTypeToSpec(indNone));
  EXPECT_EQ(FromTypeToSpec(indRecordId), _isSpecial);
  EXPECT_EQ(FromTypeToSpec(indPeriod), _isDiap);
  EXPECT_EQ(FromTypeToSpec(indFMTBcd), _isReal);
  EXPECT_EQ(FromTypeToSpec(indMemo), _isMemo);
  EXPECT_EQ(FromTypeToSpec(indSet), _isNonDigit);
}

}  // namespace

namespace {

TEST(SchemaConfig, RebindingAndLookupsByNames) {
  Owned<TSchemaDef> demo = ksttest::BuildDemoSchema();
  Owned<TcSchemaDef> config(new TcSchemaDef);
  GetConfiguration(config.get(), demo.get());
  // The name is the alias inside the table, and the result is the schema field behind it in the
  // configuration, not the one in demo.
  EXPECT_EQ(GetSchField_byNames(config.get(), "VISITS", "ГОСТЬ"), config->FindFieldAddr("ИД"));
  EXPECT_EQ(GetSchField_byNames(config.get(), "NONE", "ГОСТЬ"), nullptr);
  EXPECT_EQ(GetSchField_byNames(nullptr, "VISITS", "ГОСТЬ"), nullptr);
  // Fields on ИМЯ move over to ФАМИЛИЯ.
  config->CorrectSubFName("ИМЯ", demo->FindFieldAddr("ФАМИЛИЯ"));
  TSubSchema* guests = config->FindSubSchemaAddr("GUESTS");
  // The field passed in belongs to demo, but the table must end up with the configuration's own
  // field of that name. A pointer into demo would dangle once that schema is freed.
  EXPECT_EQ(guests->get_SubSchemaField(2)->get_SchemaField(), config->FindFieldAddr("ФАМИЛИЯ"));
  EXPECT_FALSE(config->FieldIsUsedInSubs("ИМЯ"));
  // A table with a field that has no schema field is not taken.
  TSubSchema* loose = new TSubSchema(nullptr);
  loose->SetNameDirect("LOOSE");
  loose->InsertField(0, new tpSubSchemaField);
  // The name is new here, so the incomplete field alone causes the refusal.
  EXPECT_FALSE(InsertSubCheck(config.get(), loose));
  EXPECT_EQ(loose, nullptr);
}

}  // namespace
