// DB objects over engine tables through the test connection: the object's
// fields, inserts, edits and deletes part by part in one transaction.
#include "uiframework/datasets/db_objects.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/error_text.h"
#include "tests/support/object_tables.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/data_defaults.h"
#include "uiframework/datasets/db_object_defs.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/input/compound_keys.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/responsible_preset.h"

namespace {

// Counts the changes that reach each table; a table named in Fail refuses
// its change.
struct TableWrites {
  // Registers this object's own address with the triggers, so it has to stay in place while the
  // connection is still being written to. Counting starts here: objects inserted before the
  // counter is created are not in the numbers.
  explicit TableWrites(TMeridConnection* connection) {
    ComPtr<ITriggerContainer> triggers;
    Supports(connection, ITriggerContainer::IID, triggers);
    for (const char* table : {"PERSON", "DOC", "ADDR"}) {
      triggers->RegisterTableTrigger(table, ProcToEventHandler(this, &Count));
    }
  }
  // Runs inside the write of each watched table, before that write is complete. The count goes up
  // before the throw, so a refused change is counted as well; the failure test relies on this when
  // it expects two ADDR changes although both were refused.
  static void Count(void* self, TComEvent& event) {
    auto* me = static_cast<TableWrites*>(self);
    TDataSet* ds = static_cast<TEvent_DataChange*>(event.Data)->DataSet;
    std::string table = GetTableName(ds);
    ++me->counts[table];
    if (!ds->get_Attr(kPassedAttr).IsNull()) ++me->passed[table];
    if (table == me->Fail) throw EError("отказ записи " + table);
  }
  // A test sets this attribute on the object, while Count looks for it on the dataset of the
  // changed table. A hit therefore proves that the attribute was handed on to the part.
  static constexpr char kPassedAttr[] = "x_88UH1TOLQ_y";
  // A table without changes has no entry at all, so comparing with a whole map also proves that no
  // other watched table was written.
  std::map<std::string, int> counts;
  std::map<std::string, int> passed;  // changes that carried kPassedAttr
  std::string Fail;
};

// Gives each test a fresh database and the definition of GUEST: base part A over PERSON and detail
// B over DOC, with PERSON.ID tied to DOC.PID. A test may extend the definition first; Open then
// marks it validated and builds the object from it.
class DBObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDBObjectPartSpecs();
    StartDBObjects();
    spec->SetName("Guest");
    spec->SetObjectName("GUEST");
    spec->SetDBSchemaSpecObject(db.db->Schema());
    a = Part("A", "PERSON");
    b = Part("B", "DOC");
    Link(a, b, "ID", "PID");
    // The base part decides how fields are named: those of A appear bare, as NAME, those of the
    // other parts with the part's name in front, as {B}.NUM.
    spec->SetBasePartSpec(a);
  }
  void TearDown() override {
    // The object goes first, while the services it was opened under still run; these then stop in
    // the reverse of their starting order.
    object.reset();
    StopDBObjects();
    StopDBObjectPartSpecs();
  }

  // The part is attached to the definition through its constructor. The pointer returned serves
  // for linking and is not to be deleted by the caller.
  TDBObjectTablePartSpec* Part(const std::string& name, const std::string& table) {
    auto* part = new TDBObjectTablePartSpec(spec.get());
    part->SetName(name);
    part->SetTableName(table);
    return part;
  }
  // The field names pair up the two sides: Link(a, b, "ID", "PID") makes the link "AB", in which a
  // DOC row belongs to the PERSON row whose ID equals its PID.
  void Link(TDBObjectPartSpec* master, TDBObjectPartSpec* detail, const std::string& masterFields,
            const std::string& detailFields) {
    auto* link = new TDBObjectPartLinkSpec(spec.get());
    link->SetName(master->Name() + detail->Name());
    link->SetMaster(master);
    link->SetDetail(detail);
    link->SetMasterFields(masterFields);
    link->SetDetailFields(detailFields);
  }
  // C below B.
  void AddPartC() {
    // Tests call this before Open, so that the third part is already in the definition when the
    // object is built. An ADDR row hangs on a DOC row by DID and has no direct tie to PERSON.
    c = Part("C", "ADDR");
    Link(b, c, "DID", "DID");
  }
  // Calling it again replaces the object with a new one, which drops any unfinished state and
  // reads the stored records afresh. Several tests use it this way after a failure or a delete.
  void Open() {
    spec->SetValidated(true);
    object = MakeOwned<TDBObject>();
    object->SetConnection(&connection);
    object->SetDBObjectSpec(spec.get());
    object->Open();
  }
  // Inserts an object with the given texts (nil: C left out).
  void InsertObject(const std::string& name, const std::string& num, const char* city = nullptr) {
    // The keys and link fields are left alone here, because Post fills them in. If Post throws,
    // the object is still in its insert and the caller has to cancel it.
    object->Insert();
    object->FieldByName("NAME")->SetAsString(name);
    object->FieldByName("{B}.NUM")->SetAsString(num);
    if (city != nullptr) object->FieldByName("{C}.CITY")->SetAsString(city);
    object->Post();
  }
  // The stored rows of a table: each as its fields' texts joined by "|".
  std::vector<std::string> Rows(const std::string& table) {
    // Reads through a separate dataset, so the result shows what the table holds and not what the
    // object under test remembers.
    Owned<TDataSet> ds(OpenTable(&connection, table));
    std::vector<std::string> out;
    for (ds->First(); !ds->Eof(); ds->Next()) {
      std::string row;
      for (int i = 0; i < ds->FieldCount(); ++i) {
        // An empty field still gets its separator: a PERSON row without BORN ends in a bar, as in
        // "2|Петров|" for the key 2.
        row += (i ? "|" : "") + ds->Fields()->Fields(i)->AsString();
      }
      out.push_back(row);
    }
    return out;
  }

  // The order of these members matters, since they are destroyed from the last to the first: the
  // object before its definition, then the connection, then the database under it.
  dbtest::EngineDb db{&dbtest::ObjectSchema};
  TDBSelectConnection connection{db.db};
  Owned<TDBObjectSpec> spec{new TDBObjectSpec};
  // These three point into the definition and own nothing. The pointer for C stays null unless a
  // test calls AddPartC.
  TDBObjectTablePartSpec* a = nullptr;
  TDBObjectTablePartSpec* b = nullptr;
  TDBObjectTablePartSpec* c = nullptr;
  Owned<TDBObject> object;
};

TEST_F(DBObjectTest, FieldsAreTheBasePartsThenTheDetailsQualified) {
  Open();
  std::vector<std::string> names;
  for (int i = 0; i < object->FieldCount(); ++i)
    names.push_back(object->Fields()->Fields(i)->FieldName());
  EXPECT_EQ(names,
            (std::vector<std::string>{"ID", "NAME", "BORN", "{B}.DID", "{B}.PID", "{B}.NUM"}));
  EXPECT_TRUE(object->FieldByName("NAME")->Required());
  // The detail's link field takes the master's key on insert.
  EXPECT_FALSE(object->FieldByName("{B}.PID")->Required());
  EXPECT_EQ(object->GetTableName(), "GUEST");
  EXPECT_TRUE(IsDBObject(object.get()));
  // The object was never given a component name, which is why the message ends in an empty pair of
  // quotes.
  EXPECT_EQ(ErrorText<EDBObject_CantSetTableName>([&] { object->SetTableName("X"); }),
            "Нельзя установить имя таблицы объекту класса TDBObject.\rИмя компонента: \"\".");
}

// The framework's answer to creating a dataset: the name of a registered
// object gives that object, owned by the asker; other names stay tables.
TEST_F(DBObjectTest, ADataSetOfAnObjectsNameIsTheObject) {
  spec->SetValidated(true);
  // The fixture gives up the definition before it is registered, so its own pointer will not
  // delete it. The local pointer is kept for the comparison below.
  TDBObjectSpec* registered = spec.release();
  RegisterDBObjectSpec(As<TSBaseClass>(connection.GetDBSchemaSpecObject()), registered);
  InstallDBObjectDataSetDefault(true);
  Owned<TComponent> owner(new TComponent(nullptr));
  auto* made = As<TDBObject>(CreateDataSet(&connection, "GUEST", owner.get(), false));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Owner(), owner.get());
  EXPECT_EQ(made->Connection(), &connection);
  EXPECT_EQ(made->DBObjectSpec(), registered);
  made->Open();
  // Three fields of PERSON and three of DOC: the object was built from the registered definition
  // and not from a table called GUEST.
  EXPECT_EQ(made->FieldCount(), 6);
  Owned<TDataSet> table(CreateDataSet(&connection, "PERSON", nullptr, false));
  EXPECT_EQ(As<TDBObject>(table.get()), nullptr);
  // The default is installed without naming a connection, so it is switched off again for the
  // tests that follow.
  InstallDBObjectDataSetDefault(false);
}

// The link fields of a new object start empty: the object fills them when
// it stores its parts, whatever the rest of the chain preset.
TEST_F(DBObjectTest, ANewObjectPresetsItsLinkFieldsEmpty) {
  InstallResponsiblePreset(true);
  Open();
  std::map<std::string, bool> empty;
  // Only presets that exist enter the map, so a link field without any preset fails the comparison
  // just as one with a value would.
  for (const TFieldPreset& preset : GetRecordController(object.get())->GetPresets(true))
    if (preset.FieldName == "ID" || preset.FieldName == "{B}.PID")
      empty[preset.FieldName] = preset.Value.IsNull() && preset.Kind == fpkDefault;
  EXPECT_EQ(empty, (std::map<std::string, bool>{{"ID", true}, {"{B}.PID", true}}));
  InstallResponsiblePreset(false);
}

TEST_F(DBObjectTest, InsertPostsTheMasterThenTheDetailWithItsKey) {
  Open();
  TableWrites writes(&connection);
  InsertObject("Иванов", "123");
  // Set between the two inserts, so each table ends with two changes in counts but only one in
  // passed.
  object->set_Attr(TableWrites::kPassedAttr, Variant(1));
  InsertObject("Петров", "456");
  EXPECT_EQ(writes.counts, (std::map<std::string, int>{{"PERSON", 2}, {"DOC", 2}}));
  // The object's attributes meant for its parts reach their datasets.
  EXPECT_EQ(writes.passed, (std::map<std::string, int>{{"PERSON", 1}, {"DOC", 1}}));
  std::vector<std::string> people = Rows("PERSON");
  ASSERT_EQ(people.size(), 2u);
  // The key is read back from the object after Post. It must match both the stored PERSON row and
  // the PID of the stored DOC row.
  const std::string second = object->FieldByName("ID")->AsString();
  EXPECT_EQ(people[1], second + "|Петров|");
  const std::vector<std::string> docs = Rows("DOC");
  ASSERT_EQ(docs.size(), 2u);
  EXPECT_EQ(docs[1], object->FieldByName("{B}.DID")->AsString() + "|" + second + "|456");
  // The object stands on the new record.
  EXPECT_EQ(object->FieldByName("NAME")->AsString(), "Петров");
  EXPECT_EQ(object->FieldByName("{B}.PID")->AsString(), second);
  // Two objects are stored by now, but the object itself holds only the record it has just
  // inserted.
  EXPECT_EQ(object->RecordCount(), 1);
}

TEST_F(DBObjectTest, EditWritesOnlyThePartsThatChanged) {
  Open();
  InsertObject("Иванов", "123");
  // Created after the insert, so the counts below belong to the edits alone.
  TableWrites writes(&connection);
  object->Edit();
  object->FieldByName("{B}.NUM")->SetAsString("999");
  object->Post();
  EXPECT_EQ(writes.counts, (std::map<std::string, int>{{"DOC", 1}}));
  EXPECT_EQ(object->FieldByName("{B}.NUM")->AsString(), "999");
  // Takes the text from the last bar on, which is the NUM field. The generated keys in front of it
  // need not be known.
  EXPECT_EQ(Rows("DOC").at(0).substr(Rows("DOC").at(0).rfind('|')), "|999");

  object->Edit();
  // An assignment alone does not make a part changed: the value equals the stored one, so Post
  // writes neither PERSON nor DOC and the count stays at one.
  object->FieldByName("NAME")->SetAsString("Иванов");  // the same value
  object->Post();
  EXPECT_EQ(writes.counts, (std::map<std::string, int>{{"DOC", 1}}));
}

TEST_F(DBObjectTest, EditingAnObjectWhosePartRecordIsGoneNamesItsTable) {
  Open();
  InsertObject("Иванов", "123");
  Owned<TDataSet> docs(OpenTable(&connection, "DOC"));
  // The deletion goes through another dataset, so the object still shows a DOC record that is no
  // longer stored.
  docs->Delete();
  object->Edit();
  // Both parts are changed on purpose. PERSON is written before the missing DOC record is noticed,
  // which gives the rollback something to undo.
  object->FieldByName("NAME")->SetAsString("Петров");
  object->FieldByName("{B}.NUM")->SetAsString("999");
  try {
    object->Post();
    ADD_FAILURE();
  } catch (const EDBObjectTablePart_CantFindObjectPart& e) {
    EXPECT_EQ(e.Message(), "Часть объекта по таблице DOC не найдена.\rИмя компонента: \"\".");
    EXPECT_EQ(e.TableName(), "DOC");
  }
  // The failed Post leaves the edit open, and it has to be ended before the object is dropped.
  object->Cancel();
  // The base part's edit went back with the transaction.
  EXPECT_NE(Rows("PERSON").at(0).find("Иванов"), std::string::npos);
}

TEST_F(DBObjectTest, DateZeroReadDuringAnEditHasNoValue) {
  Open();
  InsertObject("Иванов", "123");
  object->Edit();
  // BORN was not filled in on insert. While the edit is open it must read as null and not as a
  // date made from zero.
  EXPECT_TRUE(object->FieldByName("BORN")->IsNull());
  object->FieldByName("BORN")->SetAsDateTime(SDateToDateTime(40000));
  EXPECT_FALSE(object->FieldByName("BORN")->IsNull());
  object->Post();
  EXPECT_EQ(DateTimeToSDate(object->FieldByName("BORN")->AsDateTime()), 40000);
}

TEST_F(DBObjectTest, DeleteRemovesThePartsAndSkipsAMissingOne) {
  Open();
  InsertObject("Иванов", "123");
  InsertObject("Петров", "456");
  // After the inserts the object stands on Петров, so this removes that object and leaves one row
  // in each table.
  object->Delete();
  EXPECT_EQ(Rows("PERSON").size(), 1u);
  EXPECT_EQ(Rows("DOC").size(), 1u);

  // The detail record of the object shown goes behind its back: deleting
  // the object skips that part.
  Open();
  // The remaining object is Иванов. Without a record here the deletions below would prove nothing.
  ASSERT_EQ(object->RecordCount(), 1);
  Owned<TDataSet> docs(OpenTable(&connection, "DOC"));
  docs->Delete();
  object->Delete();
  EXPECT_TRUE(Rows("PERSON").empty());
  EXPECT_TRUE(Rows("DOC").empty());
  EXPECT_EQ(object->RecordCount(), 0);
}

// ADDR lies at the end of the chain from PERSON through DOC, so when it refuses, the other two
// tables have already been written. An insert and an edit are both tried, as each must undo those
// writes.
TEST_F(DBObjectTest, AFailureInTheLastPartLeavesNoPartChanged) {
  AddPartC();
  Open();
  InsertObject("Иванов", "123", "Тверь");
  // Whole rows are kept, keys included, so a leftover row or a changed link would show up as well
  // as a changed text.
  const std::vector<std::vector<std::string>> before{Rows("PERSON"), Rows("DOC"), Rows("ADDR")};
  TableWrites writes(&connection);
  writes.Fail = "ADDR";

  EXPECT_THROW(InsertObject("Петров", "456", "Торжок"), EError);
  object->Cancel();
  Open();
  ASSERT_EQ(object->RecordCount(), 1);
  // All three parts get new values; an unchanged ADDR part would be skipped and the refusal would
  // not occur.
  object->Edit();
  object->FieldByName("NAME")->SetAsString("Сидоров");
  object->FieldByName("{B}.NUM")->SetAsString("789");
  object->FieldByName("{C}.CITY")->SetAsString("Клин");
  EXPECT_THROW(object->Post(), EError);
  object->Cancel();
  // One insert and one edit give two changes per table. They were really tried, so the unchanged
  // rows below come from the rollback.
  EXPECT_EQ(writes.counts, (std::map<std::string, int>{{"PERSON", 2}, {"DOC", 2}, {"ADDR", 2}}));

  Open();
  EXPECT_EQ((std::vector<std::vector<std::string>>{Rows("PERSON"), Rows("DOC"), Rows("ADDR")}),
            before);
  ASSERT_EQ(object->RecordCount(), 1);
  EXPECT_EQ(object->FieldByName("NAME")->AsString(), "Иванов");
  EXPECT_EQ(object->FieldByName("{C}.CITY")->AsString(), "Тверь");
}

TEST_F(DBObjectTest, ANewConnectionGetsANewInnerDataSet) {
  spec->SetValidated(true);
  object = MakeOwned<TDBObject>();
  // The fixture's Open is not used, since it would bind the object to the connection that is
  // needed only later.
  object->SetDBObjectSpec(spec.get());
  auto other = MakeOwned<TDBSelectConnection>(db.db);
  object->SetConnection(other.get());
  object->Open();
  other.reset();  // closes the object and takes its inner dataset along
  EXPECT_FALSE(object->Active());
  EXPECT_EQ(object->Connection(), nullptr);
  object->SetConnection(&connection);
  object->Open();
  // Asks the inner dataset itself, because the object could report the new connection while still
  // reading through an old dataset.
  EXPECT_EQ(GetIDataSetRecId(object->InnerDataSet())->GetDBConnection(), &connection);
}

// Duplicate control over an object: each part's fields are searched in a
// group of their own, reached from the base part along the links (C lies
// two links away, so its group goes through DOC).
TEST_F(DBObjectTest, ACompoundKeyFindsTheObjectWhosePartsHoldTheSameValues) {
  AddPartC();
  Open();
  InsertObject("Иванов", "123", "Москва");
  InsertObject("Петров", "456", "Казань");
  // The fields are listed with {C} before {B}, so their order in the key differs from the order of
  // the links.
  Owned<TCompoundKey> key(new TCompoundKey(
      {new TCompoundFieldSpec("NAME", false), new TCompoundFieldSpec("{C}.CITY", false),
       new TCompoundFieldSpec("{B}.NUM", false)},
      "GUEST"));
  // Turns the duplicate error into true and silence into false. Any other exception passes through
  // and fails the test.
  auto duplicate = [&] {
    try {
      CheckKeyDuplicates(object.get(), key.get(), true);
      return false;
    } catch (const ECompoundError& e) {
      EXPECT_EQ(e.TableName, "GUEST");
      return true;
    }
  };
  struct Case {
    const char* name;
    const char* num;
    const char* city;
    bool duplicate;
  } cases[] = {
      {"Иванов", "123", "Москва", true},  {"Иванов", "123", "Казань", false},
      {"Иванов", "456", "Москва", false}, {"Петров", "123", "Москва", false},
      {"Петров", "456", "Казань", true},
  };
  for (const Case& c : cases) {
    object->Insert();
    object->FieldByName("NAME")->SetAsString(c.name);
    object->FieldByName("{B}.NUM")->SetAsString(c.num);
    object->FieldByName("{C}.CITY")->SetAsString(c.city);
    EXPECT_EQ(duplicate(), c.duplicate) << c.name << " " << c.num << " " << c.city;
    // Nothing is posted, so every case is checked against the same two stored objects.
    object->Cancel();
  }
  // The object being edited is not its own duplicate.
  object->Edit();
  // BORN is not in the key, so the record under edit still holds exactly the values being searched
  // for and has to be left out of the result.
  object->FieldByName("BORN")->SetAsDateTime(SDateToDateTime(DMYtoDate(1, 2, 1990)));
  EXPECT_FALSE(duplicate());
  object->Cancel();
}

TEST_F(DBObjectTest, OpeningNeedsADefinitionAndABaseTouchedByAJoin) {
  object = MakeOwned<TDBObject>();
  object->SetName("Obj");
  object->SetConnection(&connection);
  EXPECT_EQ(ErrorText<EDBObject_DBObjectSpecNotAssigned>([&] { object->Open(); }),
            "Необходимо указать спецификацию объекта БД.\rИмя компонента: \"Obj\".");

  // A base part without links joins nothing to its table.
  auto lone = MakeOwned<TDBObjectSpec>();
  lone->SetDBSchemaSpecObject(db.db->Schema());
  auto* part = new TDBObjectTablePartSpec(lone.get());
  part->SetName("A");
  part->SetTableName("PERSON");
  lone->SetBasePartSpec(part);
  lone->SetValidated(true);
  object->SetDBObjectSpec(lone.get());
  // The refusal must also leave the object closed, as the next line checks.
  EXPECT_THROW(object->Open(), ESContractViolated);
  EXPECT_FALSE(object->Active());
}

}  // namespace
