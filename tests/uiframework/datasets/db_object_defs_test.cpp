#include "uiframework/datasets/db_object_defs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/components/common_registration.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "tests/descriptions/schema/schema_test_util.h"
#include "tests/support/array_dataset.h"
#include "tests/support/error_text.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/auto_assignable_fields.h"
#include "uiframework/datasets/db_object_handlers.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/shell/hint_message.h"

namespace {

// A dataset that names its table, as a DB object's dataset does.
class TObjectDataSet : public TArrayDataSet, public IDataSetWithConnection {
  KALO_CLASS(TObjectDataSet, TArrayDataSet)
 public:
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDataSetWithConnection>(this, iid, out);
  }
  TCustomConnection* GetDBConnection() override { return nullptr; }
  std::string GetTableName() override { return "Guest"; }
  void SetDBConnection(TCustomConnection*) override {}
  void SetTableName(const std::string&) override {}
};

// Tables TA (Key, Name), TB (AKey, Name), TC (BKey, Name), access levels 3,
// 1 and 2; parts A, B, C over them; links A->B and B->C.
struct SpecFixture : ::testing::Test {
  void SetUp() override {
    StartDBObjectPartSpecs();
    AddTable("TA", {"Key", "Name"}, 3);
    AddTable("TB", {"AKey", "Name"}, 1);
    AddTable("TC", {"BKey", "Name"}, 2);
    spec->SetName("Spec");
    spec->SetObjectName("Guest");
    spec->SetDBSchemaSpecObject(&schema);
    a = Part("A", "TA");
    b = Part("B", "TB");
    c = Part("C", "TC");
    spec->SetBasePartSpec(a);
  }
  void TearDown() override { StopDBObjectPartSpecs(); }

  void AddTable(const std::string& name, const std::vector<std::string>& fields, uint8_t level) {
    TTableSpec* t = schema.AddTable(name);
    t->AccessLevel = level;
    for (const std::string& f : fields) SchemaOfSpecs::AddField(t, f, f == fields[0]);
  }
  TDBObjectTablePartSpec* Part(const std::string& name, const std::string& table) {
    auto* part = new TDBObjectTablePartSpec(spec.get());
    part->SetName(name);
    part->SetTableName(table);
    return part;
  }
  TDBObjectPartLinkSpec* Link(TDBObjectPartSpec* master, TDBObjectPartSpec* detail,
                              const std::string& masterFields = "Key",
                              const std::string& detailFields = "AKey") {
    auto* link = new TDBObjectPartLinkSpec(spec.get());
    link->SetName("L" + std::to_string(++links));
    link->SetMaster(master);
    link->SetDetail(detail);
    link->SetMasterFields(masterFields);
    link->SetDetailFields(detailFields);
    return link;
  }
  std::vector<std::string> Names(const std::vector<TDBObjectPartSpec*>& parts) {
    std::vector<std::string> names;
    for (TDBObjectPartSpec* p : parts) names.push_back(p->Name());
    return names;
  }
  void SetRules(const std::vector<std::string>& lines) {
    TStringList rules;
    for (const std::string& l : lines) rules.Add(l);
    spec->SetFieldRenameRules(&rules);
  }

  SchemaOfSpecs schema;
  Owned<TDBObjectSpec> spec{new TDBObjectSpec};
  TDBObjectTablePartSpec* a = nullptr;
  TDBObjectTablePartSpec* b = nullptr;
  TDBObjectTablePartSpec* c = nullptr;
  int links = 0;
};

TEST_F(SpecFixture, ChainGathersPartsAndNamesFields) {
  Link(a, b);
  Link(b, c, "AKey", "BKey");
  spec->SetValidated(true);
  EXPECT_EQ(Names(spec->AllParts()), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(Names(spec->LeafParts()), (std::vector<std::string>{"C"}));
  EXPECT_EQ(spec->FieldNames().Text(),
            "{A}.Key=Key\r\n{A}.Name=Name\r\n{B}.AKey={B}.AKey\r\n{B}.Name={B}.Name\r\n"
            "{C}.BKey={C}.BKey\r\n{C}.Name={C}.Name\r\n");
  EXPECT_EQ(spec->GetFieldSpecCount(), 6);

  // Lookups by object-level and by qualified name; the wrapper keeps the
  // part's table.
  ComPtr<IFieldSpec> f;
  ASSERT_TRUE(spec->TryGetFieldSpecByName("{A}.Name", f));
  EXPECT_EQ(f->GetFieldName(), "Name");
  EXPECT_EQ(f->GetTableSpec()->GetName(), "TA");
  ASSERT_TRUE(spec->TryGetFieldSpecByName("{B}.Name", f));
  EXPECT_EQ(f->GetFieldName(), "{B}.Name");
  EXPECT_FALSE(spec->TryGetFieldSpecByName("Nothing", f));
  TQualifiedName q = spec->QualifiedFieldNameByFieldName("{C}.BKey");
  EXPECT_EQ(q.Alias, "C");
  EXPECT_EQ(q.FieldName, "BKey");
  EXPECT_EQ(spec->RenameField("a", "key"), "Key");  // case-insensitive lookup
  EXPECT_EQ(spec->GetPartSpecByName("B"), b);
  EXPECT_EQ(ErrorText([&] { spec->GetPartSpecByName("b"); }),
            "Не найдено описание части с именем b.");

  EXPECT_EQ(spec->GetAccessLevel(), 1);
  EXPECT_EQ(spec->GetName(), "Guest");
}

TEST_F(SpecFixture, StructuralChangesClearTheValidation) {
  TDBObjectPartLinkSpec* ab = Link(a, b);
  spec->SetValidated(true);
  SetRules({"x=y"});
  EXPECT_FALSE(spec->GetValidated());
  EXPECT_EQ(spec->GetFieldSpecCount(), 0);
  EXPECT_EQ(spec->GetAccessLevel(), 255);

  spec->SetValidated(true);
  FreeObject(ab);  // a detached link
  EXPECT_FALSE(spec->GetValidated());
  EXPECT_TRUE(a->Links().empty());
  EXPECT_TRUE(b->Links().empty());

  Link(a, b);
  spec->SetValidated(true);
  FreeObject(b);  // a gathered part
  EXPECT_FALSE(spec->GetValidated());
  spec->SetValidated(true);
  FreeObject(a);  // the base part
  EXPECT_EQ(spec->BasePartSpec(), nullptr);
  EXPECT_EQ(ErrorText([&] { spec->SetValidated(true); }),
            "Для валидации структуры объекта БД необходимо указать базовую часть.");
  EXPECT_FALSE(spec->GetValidated());
}

TEST_F(SpecFixture, LinkRefusals) {
  TDBObjectPartLinkSpec* link = Link(a, b);
  EXPECT_EQ(ErrorText([&] { link->SetDetail(a); }),
            "Связь элемента объекта с самим собой не допускается.\rИмя компонента: \"L1\".");
  EXPECT_EQ(link->Detail(), b);

  link->SetMasterFields("Key;Name");
  EXPECT_EQ(link->GetMasterFields(), "Key;Name");
  EXPECT_EQ(ErrorText([&] { link->FieldsCount(); }),
            "Количество элементов MasterFields должно совпадать с количеством элементов "
            "DetailFields.\rИмя компонента: \"L1\".");
  EXPECT_TRUE(link->GetDirection(a));
  EXPECT_FALSE(link->GetDirection(b));
  EXPECT_EQ(ErrorText([&] { link->GetDirection(c); }),
            "Часть объекта не обслуживается связью.\rИмя компонента: \"L1\".");
  EXPECT_EQ(link->SourceFieldName(false, 0), "AKey");
  EXPECT_EQ(link->TargetFieldName(false, 1), "Name");
}

TEST_F(SpecFixture, CircularDependencyIsReportedWithItsPath) {
  Link(a, b);
  Link(b, a, "AKey", "Key");
  EXPECT_EQ(ErrorText<EDBObjectSpec_CurcularDependencies>([&] { spec->SetValidated(true); }),
            "Операция невозможна, поскольку обнаружена циклическая зависимость части объекта.\r"
            "Путь зависимости: A -[dtl]-> B -[dtl]-> A.\rИмя компонента: \"Spec\".");
  EXPECT_FALSE(spec->GetValidated());
  EXPECT_TRUE(spec->AllParts().empty());
}

TEST_F(SpecFixture, PartReachedTwiceIsVisitedOnce) {
  TDBObjectTablePartSpec* d = Part("D", "TC");
  Link(a, b);
  Link(a, c, "Key", "BKey");
  Link(b, d, "AKey", "BKey");
  Link(c, d, "BKey", "BKey");
  spec->SetValidated(true);
  EXPECT_EQ(Names(spec->AllParts()), (std::vector<std::string>{"A", "B", "D", "C"}));
  EXPECT_EQ(Names(spec->LeafParts()), (std::vector<std::string>{"D"}));
  EXPECT_EQ(Names(d->GetMasters()), (std::vector<std::string>{"B", "C"}));
}

TEST_F(SpecFixture, RenameRules) {
  Link(a, b);
  // The first rule that changes a name wins; groups are substituted.
  SetRules({R"(\{B\}\.Name=BName)", R"(\{B\}\.(.*)=B_$1)"});
  spec->SetValidated(true);
  EXPECT_EQ(spec->RenameField("B", "Name"), "BName");
  EXPECT_EQ(spec->RenameField("B", "AKey"), "B_AKey");
  EXPECT_EQ(spec->RenameField("A", "Key"), "Key");

  // Rules of a nested definition come after the own ones.
  auto* nested = new TDBObjectSpec(spec.get());
  TStringList nestedRules;
  nestedRules.Add(R"(\{A\}\.Key=AKeyOfObject)");
  nested->SetFieldRenameRules(&nestedRules);
  spec->SetValidated(false);
  spec->SetValidated(true);
  EXPECT_EQ(spec->RenameField("A", "Key"), "AKeyOfObject");

  // A bad expression is reported, and the definition stays cleared.
  SetRules({"(=x"});
  EXPECT_THROW(spec->SetValidated(true), EError);
  EXPECT_FALSE(spec->GetValidated());
}

TEST_F(SpecFixture, TwoFieldsUnderOneNameAreRefused) {
  Link(a, b);
  SetRules({R"(\{B\}\.Name=Name)"});
  EXPECT_EQ(ErrorText<EDBObjectSpec_DuplicateFieldName>([&] { spec->SetValidated(true); }),
            "Поля {A}.Name и {B}.Name получают в объекте одно имя Name.\rИмя компонента: "
            "\"Spec\".");
  EXPECT_FALSE(spec->GetValidated());
}

TEST_F(SpecFixture, RegistrationOnTheSchemaObject) {
  TSBaseClass holder;
  auto* first = new TDBObjectSpec;
  first->SetObjectName("Guest");
  RegisterDBObjectSpec(&holder, first);
  Owned<TDBObjectSpec> second(new TDBObjectSpec);
  second->SetObjectName("Guest");
  EXPECT_EQ(ErrorText([&] { RegisterDBObjectSpec(&holder, second.get()); }),
            "Объект с именем \"Guest\" уже зарегистрирован.");
  TDBObjectSpec* found = nullptr;
  EXPECT_FALSE(TryGetDBObjectSpec(nullptr, "Guest", found));
  EXPECT_EQ(ErrorText([&] { GetDBObjectSpec(nullptr, "Guest"); }),
            "Не найден описатель объекта с id=Guest");
}

TEST_F(SpecFixture, StreamedSpecificationValidatesItself) {
  RegisterCommonClasses();
  Link(a, b);
  SetRules({R"(\{B\}\.Name=BName)"});
  TMemoryStream stream;
  WriteComponentToStream(&stream, spec.get());

  stream.SetPosition(0);
  Owned<TDBObjectSpec> back(new TDBObjectSpec);
  back->SetDBSchemaSpecObject(&schema);
  ReadAllowedComponent(stream, DBObjectSpecClasses(), back.get());
  EXPECT_TRUE(back->GetValidated());
  EXPECT_EQ(back->ObjectName(), "Guest");
  EXPECT_EQ(back->BasePartSpec()->Owner(), back.get());
  EXPECT_EQ(back->FieldNames().Text(),
            "{A}.Key=Key\r\n{A}.Name=Name\r\n{B}.AKey={B}.AKey\r\n{B}.Name=BName\r\n");

  // A stored definition that names a class outside the list creates
  // nothing.
  stream.SetPosition(0);
  TObjectXMLClasses without = DBObjectSpecClasses();
  without.erase("TDBObjectPartLinkSpec");
  Owned<TDBObjectSpec> refused(new TDBObjectSpec);
  EXPECT_THROW(ReadAllowedComponent(stream, without, refused.get()), EObjectXML);
  EXPECT_EQ(refused->ComponentCount(), 0);
}

// A stored definition that fails validation still loads in the designer,
// its error shown as a hint; elsewhere the error passes on.
TEST_F(SpecFixture, InTheDesignerAFailedValidationBecomesAHint) {
  RegisterCommonClasses();
  Link(a, b);
  Link(b, a, "AKey", "Key");
  TMemoryStream stream;
  WriteComponentToStream(&stream, spec.get());
  static std::string shown;
  shown.clear();
  ShowHintMessageProc = [](TObject*, const std::string& text, int64_t) { shown = text; };
  for (bool designing : {true, false}) {
    stream.SetPosition(0);
    Owned<TDBObjectSpec> back(new TDBObjectSpec);
    back->SetDBSchemaSpecObject(&schema);
    back->SetComponentState(csDesigning, designing);
    if (designing) {
      ReadAllowedComponent(stream, DBObjectSpecClasses(), back.get());
      EXPECT_FALSE(back->GetValidated());
      EXPECT_NE(shown.find("циклическая зависимость"), std::string::npos) << shown;
    } else {
      shown.clear();
      EXPECT_THROW(ReadAllowedComponent(stream, DBObjectSpecClasses(), back.get()),
                   EDBObjectSpec_CurcularDependencies);
      EXPECT_TRUE(shown.empty());
    }
  }
  ShowHintMessageProc = nullptr;
}

TEST_F(SpecFixture, DamagedStoredSpecificationsAreRefused) {
  Link(a, b);
  TMemoryStream stream;
  WriteComponentToStream(&stream, spec.get());
  std::string bytes(static_cast<size_t>(stream.Size()), '\0');
  stream.SetPosition(0);
  stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));

  // Every cut short, and every byte flipped: an error, never a crash or a
  // half-made definition left behind.
  auto read = [&](const std::string& data) {
    TMemoryStream in;
    in.Write(data.data(), static_cast<int32_t>(data.size()));
    in.SetPosition(0);
    Owned<TDBObjectSpec> back(new TDBObjectSpec);
    back->SetDBSchemaSpecObject(&schema);
    try {
      ReadAllowedComponent(in, DBObjectSpecClasses(), back.get());
    } catch (const Exception&) {
      return false;
    }
    return true;
  };
  ASSERT_TRUE(read(bytes));
  for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(read(bytes.substr(0, n))) << n;
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string damaged = bytes;
    damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    read(damaged);  // may still parse; must not crash
  }
}

// The answers of DB objects about their fields: A's key reaches B through
// the link A->B; V is a virtual part below A.
TEST_F(SpecFixture, FieldQuestions) {
  Link(a, b);
  auto* v = new TDBObjectVirtualPartSpec(spec.get());
  v->SetName("V");
  SchemaOfSpecs::AddField(v->get_TableSpec(), "Note", false);
  Link(a, v, "Key", "Note");
  spec->SetValidated(true);

  struct Case {
    const char* field;
    bool prepost;
    bool autoAssignable;
  };
  const Case cases[] = {
      {"{B}.AKey", true, true},    // a link field to the master's key
      {"{B}.Name", false, false},  // an ordinary field of the detail
      {"Key", true, false},        // the master's own key
      {"{V}.Note", true, true},    // a field of a virtual part
  };
  // A dataset of the object, whose connection gives the schema.
  TObjectDataSet object;
  struct Answer {
    TObject* object;
    TDBObjectSpec* spec;
    TObject* schema;
  } answer{&object, spec.get(), &schema};
  auto specAnswer = ProcToEventHandler(&answer, [](void* self, TComEvent& e) {
    auto* me = static_cast<Answer*>(self);
    auto* data = static_cast<TEvent_ExtractDBObjectSpec*>(e.Data);
    if (data->Obj == me->object) data->Spec = me->spec;
  });
  auto connectionAnswer = ProcToEventHandler(&answer, [](void* self, TComEvent& e) {
    auto* me = static_cast<Answer*>(self);
    auto* data = static_cast<tEvent_ExtractConnection*>(e.Data);
    if (data->Object == me->object) data->Connection = me->schema;
  });
  InstallAppEventHandler(kEvExtractDBObjectSpec, specAnswer);
  InstallAppEventHandler(kEvExtractConnection, connectionAnswer);
  InstallDBObjectEventHandlers(true);
  for (const Case& k : cases) {
    EXPECT_EQ(NeedPrepostMasterByField(&object, {k.field}), k.prepost) << k.field;
    EXPECT_EQ(IsFieldAutoAssignable(&object, k.field), k.autoAssignable) << k.field;
  }
  EXPECT_TRUE(NeedPrepostMasterByField(&object, {"{B}.Name", "{B}.AKey"}));
  EXPECT_EQ(ErrorText([&] { NeedPrepostMasterByField(&object, {"Nothing"}); }),
            "Не найдено описание части с именем .");
  InstallDBObjectEventHandlers(false);
  EXPECT_FALSE(IsFieldAutoAssignable(&object, "{B}.AKey"));
  // The table behind an object-level field name, and without a
  // definition the dataset's own.
  std::string table;
  std::string field = "{B}.Name";
  GetTableNameByFieldName(&object, table, field);
  EXPECT_EQ(table, "TB");
  EXPECT_EQ(field, "Name");
  RemoveAppEventHandler(kEvExtractConnection, connectionAnswer);
  RemoveAppEventHandler(kEvExtractDBObjectSpec, specAnswer);
  field = "{B}.Name";
  GetTableNameByFieldName(&object, table, field);
  EXPECT_EQ(table, "Guest");
  EXPECT_EQ(field, "{B}.Name");
}

}  // namespace
