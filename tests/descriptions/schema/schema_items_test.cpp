/*
 * Exercises the spec objects of a schema: data type specs, fields, tables, domains, containers and
 * the extraction of specs from arbitrary objects. The table tests start from a SchemaOfSpecs,
 * where a field's domain name links its table to the table whose primary key bears that name. The
 * extraction test goes through application events, so its handlers are installed and removed in
 * pairs. Specs are created raw and handed to a table or domain, while top-level objects sit in
 * Owned; interface pointers have to be released before the objects they refer to.
 */
#include "descriptions/schema/schema_items.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bus/bus.h"
#include "tests/descriptions/schema/schema_test_util.h"

namespace {

TEST(SpecItems, DisplayWidthsOfCodesAndRecordIds) {
  Owned<TCodeTypeSpec> code(new TCodeTypeSpec);
  code->BytesForCode = 3;
  code->PosPerPart = 2;
  // Both expectations fit parts * (positions + 1) - 1: three parts of two positions give 3 * 3 - 1
  // = 8, and zero parts give -1, which reads 65535 as an unsigned 16-bit number.
  EXPECT_EQ(code->GetDisplayWidth(), 8);
  code->BytesForCode = 0;
  EXPECT_EQ(code->GetDisplayWidth(), 65535);
  try {
    code->SetDisplayWidth(5);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(),
                 "Для полей типа \"кодификатор\" ширина визуализации не может быть задана.");
  }
  Owned<TRecordIdTypeSpec> id(new TRecordIdTypeSpec);
  id->BytesForIdentifier = 6;
  id->BitsForNetAddr = 16;
  // The width depends on how the identifier is split, not on its byte count alone: the same 6
  // bytes give 16 with 16 address bits and 36 with none.
  EXPECT_EQ(id->GetDisplayWidth(), 16);
  id->BitsForNetAddr = 0;
  EXPECT_EQ(id->GetDisplayWidth(), 15 + 20 + 1);
  EXPECT_THROW(id->SetDisplayWidth(1), Exception);
}

TEST(SpecItems, SizeByType) {
  struct Case {
    DataType type;
    int32_t size;
  } cases[] = {{indNone, 0}, {indBoolean, 1},   {indDate, 2},    {indTime, 4}, {indReal, 6},
               {indComp, 8}, {indExtended, 10}, {indSet, 32},    {indBcd, 34}, {indASCII, 20},
               {indMemo, 7}, {indCode, 4},      {indRecordId, 6}};
  for (const Case& c : cases) {
    Owned<TDataTypeSpec> spec(CreateDataTypeSpecByDataType(c.type));
    // The factory chooses only the class and leaves the type id at indNone, so the id has to be
    // set before GetSize can answer for the type.
    spec->SetTypeId(c.type);
    // The sizes of strings, codes and record ids come from the instance, so each gets the length
    // its row expects: 20, 4 and 6.
    if (auto* s = dynamic_cast<TStringTypeSpec*>(spec.get())) s->CharLength = 20;
    if (auto* s = dynamic_cast<TCodeTypeSpec*>(spec.get())) s->BytesForCode = 4;
    if (auto* s = dynamic_cast<TRecordIdTypeSpec*>(spec.get())) s->BytesForIdentifier = 6;
    // A memo takes its size from the display width, hence 7 in both places.
    if (c.type == indMemo) spec->SetDisplayWidth(7);
    EXPECT_EQ(spec->GetSize(), c.size) << int(c.type);
  }
  Owned<TDataTypeSpec> bad(new TDataTypeSpec);
  // An id that GetSize does not know breaks the contract, unlike indNone, which is valid and has
  // size 0.
  bad->SetTypeId(static_cast<DataType>(40));
  EXPECT_THROW(bad->GetSize(), ESContractViolated);
}

TEST(SpecItems, ClassByDataType) {
  Owned<TDataTypeSpec> spec(CreateDataTypeSpecByDataType(indLargeInt));
  Owned<TDataTypeSpec> bcd(CreateDataTypeSpecByDataType(indBcd));
  Owned<TDataTypeSpec> date(CreateDataTypeSpecByDataType(indDate));
  ComPtr<IIntegerTypeSpec> i;
  EXPECT_TRUE(Supports(spec.get(), IIntegerTypeSpec::IID, i));
  EXPECT_EQ(spec->GetTypeId(), indNone);
  ComPtr<IFloatTypeSpec> f;
  EXPECT_TRUE(Supports(bcd.get(), IFloatTypeSpec::IID, f));
  ComPtr<INumberTypeSpec> n;
  EXPECT_TRUE(Supports(bcd.get(), INumberTypeSpec::IID, n));
  // Only the return value counts here, because n was already filled by the query on the BCD spec.
  EXPECT_FALSE(Supports(date.get(), INumberTypeSpec::IID, n));
}

TEST(SpecItems, MasterAndDetailTables) {
  Owned<SchemaOfSpecs> schema(new SchemaOfSpecs);
  TTableSpec* persons = schema->AddTable("PERSON");
  TCustomizedFieldSpec* key = SchemaOfSpecs::AddField(persons, "ИДЛИЦА", true);
  TTableSpec* docs = schema->AddTable("DOCUMENT");
  // DOCUMENT has a key of its own with another domain, so its ИДЛИЦА field is a plain reference to
  // PERSON.
  SchemaOfSpecs::AddField(docs, "ИДДОК", true);
  TCustomizedFieldSpec* owner = SchemaOfSpecs::AddField(docs, "ИДЛИЦА", false);
  TTableSpec* addrs = schema->AddTable("ADDRESS");
  SchemaOfSpecs::AddField(addrs, "ИДЛИЦА", false);

  EXPECT_TRUE(key->GetIsPrimaryKey());
  EXPECT_FALSE(owner->GetIsPrimaryKey());
  // The master of a field is the table whose primary key has the same domain name, so a key field
  // leads back to its own table.
  EXPECT_EQ(key->GetMasterTableSpec()->GetName(), "PERSON");
  EXPECT_EQ(owner->GetMasterTableSpec()->GetName(), "PERSON");
  TTableSpecList details = persons->GetDetailTableSpecs();
  // PERSON counts among its own details because its key carries the domain too. The list follows
  // the order of the schema's tables: PERSON, DOCUMENT, ADDRESS. The assertion stops the test
  // before an index could run past a shorter list.
  ASSERT_EQ(details.size(), 3u);
  EXPECT_EQ(details[0]->GetName(), "PERSON");
  EXPECT_EQ(details[2]->GetName(), "ADDRESS");
  // The field name is the alternate name when one is set.
  EXPECT_EQ(owner->GetFieldName(), "ИДЛИЦА");
  owner->AlternateName = "ВЛАДЕЛЕЦ";
  EXPECT_EQ(owner->GetFieldName(), "ВЛАДЕЛЕЦ");
  ComPtr<IFieldSpec> found;
  // The lookup goes by the effective field name, so it has to follow the alternate name set after
  // the field joined the table.
  EXPECT_TRUE(docs->TryGetFieldSpecByName("ВЛАДЕЛЕЦ", found));
  // Removing the primary key clears it.
  Owned<TFieldSpec> removed(persons->RemoveFieldSpec(0));
  EXPECT_FALSE(persons->GetPrimaryKey());
  // PERSON lost its only field above, so position 5 lies past the end.
  EXPECT_THROW(persons->InsertFieldSpec(5, nullptr), ESContractViolated);
}

TEST(SpecItems, SafeDomainedFieldFindsItsDomainLater) {
  Owned<SchemaOfSpecs> schema(new SchemaOfSpecs);
  Owned<TTableSpec> table(new TTableSpec);
  auto* field = new TSafeDomainedFieldSpec;
  table->AddFieldSpec(field);
  // With no schema attached, the domain name is merely remembered: the field already answers with
  // it as its own name, has no domain spec, and its table reports that it depends on a schema.
  field->set_DomainName("СУММА");
  EXPECT_EQ(field->GetName(), "СУММА");
  EXPECT_FALSE(field->get_DomainSpec());
  EXPECT_TRUE(table->get_DependenceOnDBSchemaSpec());

  // The test owns the domain, since SchemaOfSpecs frees its tables but not its domains.
  Owned<TDomainSpec> domain(new TDomainSpec);
  domain->set_Name("СУММА");
  auto* money = CreateDataTypeSpecByDataType(indDouble);
  money->SetTypeId(indDouble);
  domain->set_DataTypeSpec(money);
  schema->domains.push_back(domain.get());
  // Attaching the schema to the table is what makes the waiting field look up its domain, so the
  // domain must be in the list by now.
  table->set_DBSchemaSpecObject(schema.get());
  ASSERT_TRUE(field->get_DomainSpec());
  EXPECT_EQ(field->GetDataTypeSpec()->GetTypeId(), indDouble);
  // Passing null drops the resolved domain but keeps the name, so the field could be resolved
  // again.
  field->TurnOnDBSchemaSpec(nullptr);
  EXPECT_FALSE(field->get_DomainSpec());
  EXPECT_EQ(field->GetName(), "СУММА");
}

// An object that knows no spec of its own.
class Plain : public TSBaseClass {
  KALO_CLASS(Plain, TSBaseClass)
};

TEST(SpecItems, ExtractionThroughTheBus) {
  Owned<TTableSpec> spec(new TTableSpec);
  Owned<Plain> plain(new Plain);
  // Declared after the objects they point into: released first.
  ComPtr<IFieldSpec> field;
  ComPtr<ITableSpec> table;
  EXPECT_FALSE(TryExtractFieldSpec(nullptr, field));
  spec->Name = "T";
  auto* f = new TCustomizedFieldSpec;
  f->set_Name("F");
  spec->AddFieldSpec(f);

  // The object's own interface: no event is sent.
  int sent = 0;
  // The handler writes through the address of a local, so it must be removed before this test
  // returns.
  auto count = ProcToEventHandler(&sent, [](void* n, TComEvent&) { ++*static_cast<int*>(n); });
  InstallAppEventHandler(kEvExtractTableSpec, count);
  EXPECT_TRUE(TryExtractTableSpec(spec.get(), table));
  EXPECT_EQ(sent, 0);
  RemoveAppEventHandler(kEvExtractTableSpec, count);

  // A plain object whose field an application handler knows: its table
  // comes from that field.
  struct Ctx {
    TObject* obj;
    TFieldSpec* field;
  } ctx{plain.get(), f};
  auto answer = ProcToEventHandler(&ctx, [](void* data, TComEvent& e) {
    auto* c = static_cast<Ctx*>(data);
    auto* rec = static_cast<TEvent_ExtractFieldSpec*>(e.Data);
    // The handler answers for the one object it knows and leaves the record alone for others.
    if (rec->Obj == c->obj) rec->Spec = ComPtr<IFieldSpec>(c->field);
  });
  InstallAppEventHandler(kEvExtractFieldSpec, answer);
  // The plain object offers no table itself; the field event yields f, and f belongs to the table
  // named T.
  EXPECT_TRUE(TryExtractTableSpec(plain.get(), table));
  EXPECT_EQ(table->GetName(), "T");
  RemoveAppEventHandler(kEvExtractFieldSpec, answer);

  ComPtr<IDBSchemaSpec> schema;
  EXPECT_FALSE(TryExtractDBSchemaSpec(plain.get(), schema));
  try {
    ExtractTableSpec(plain.get());
    FAIL();
  } catch (const ECantExtract& e) {
    // Position 0 means the message begins with this text; whatever follows it is not checked.
    EXPECT_EQ(std::string(e.what()).find("Не удалось извлечь описатель таблицы."), 0u);
  }
}

TEST(SpecItems, ContainersAndEnumerators) {
  Owned<TTableSpec> spec(new TTableSpec);
  Owned<TFieldSpecEnumerator> empty = spec->GetFieldSpecContainer()->GetEnumerator();
  // An enumerator starts before the first item, so MoveNext comes before get_Current and is false
  // at once for an empty table.
  EXPECT_FALSE(empty->MoveNext());
  for (const char* name : {"A", "B"}) {
    auto* f = new TCustomizedFieldSpec;
    f->set_Name(name);
    spec->AddFieldSpec(f);
  }
  Owned<TFieldSpecEnumerator> e = spec->GetFieldSpecContainer()->GetEnumerator();
  std::string names;
  while (e->MoveNext()) names += e->get_Current()->GetName();
  EXPECT_EQ(names, "AB");
}

// A container frees itself with its owner.
TEST(SpecItems, ContainerDiesWithItsOwner) {
  Owned<TSBaseClass> owner(new TSBaseClass);
  bool freed = false;
  // No Owned here: the owner passed to the constructor frees the container, and a second owner
  // would free it twice.
  auto* container = new TFieldSpecContainer(owner.get());
  auto watch =
      ProcToEventHandler(&freed, [](void* f, TComEvent&) { *static_cast<bool*>(f) = true; });
  InstallEventHandler(container, kEvBeforeFree, watch);
  // The container pointer is dangling after this line, so the result is read from the flag alone.
  owner.reset();
  EXPECT_TRUE(freed);
}

TEST(SpecItems, LookupsByName) {
  Owned<TTableSpec> spec(new TTableSpec);
  spec->Name = "T";
  // A missing field is an ordinary false here, while GetFieldSpecByName raises an error naming
  // both the field and the table.
  EXPECT_FALSE(IsFieldInTable(spec.get(), "X"));
  try {
    GetFieldSpecByName(spec.get(), "X");
    FAIL();
  } catch (const EFieldSpecNotFound& e) {
    EXPECT_STREQ(e.what(), "Описатель поля с именем \"X\" не найден в таблице \"T\".");
  }
}

}  // namespace
