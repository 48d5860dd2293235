// The program's rules as tables: which row commands are refused (by table,
// command, inside a card's section or not, with a document card open, from
// the project configuration's choice or not), which presets new records of
// each table get, and which date fields take no default date.
#include "app/workspace/workspace_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "dbui/datasets/mdb_table.h"
#include "guestdomain/wiring/guestcore_app_handlers.h"
#include "platform/widgets/forms.h"
#include "tests/support/engine_connection.h"
#include "tests/support/settings_schema.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/sections/request_sections.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/row_command.h"
#include "uiframework/shell/row_command_checkers.h"

namespace {

void Describe(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  tpSchemaField* key = field("Код", indLongInt, 11);
  for (const char* name : {"REG_FILE", "ATTR_IG", "ATTR_RF", "REGISTRY", "REG_RF", "COMPANY",
                           "PREDREG", "ADDR_REG", "PERSON"}) {
    dbtest::Use(dbtest::AddTable(d, name, name, kSubKindEngine), key, kSfMain);
  }
  DescribeSettingsTable(d);
}

class WorkspaceRules : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  // A table opened as a section of a card opens it (the section is its
  // begetter).
  Owned<TMeridDB_Table> Table(const char* Name, bool Section = false) {
    Owned<TMeridDB_Table> t(db_.Connection()->OpenDataSet(Name, true));
    if (Section) CreateBegetter(section_.get(), t.get(), BegetterRelation_EntityRelation);
    return t;
  }
  // Allowed after the rules answered (the framework's default allows).
  static bool Allowed(TDataSet* DataSet, TRowCommand Command) {
    TEvent_CheckSchemaRowCommand data{DataSet, static_cast<uint8_t>(Command), 0, true};
    TComEvent event{};
    event.Data = &data;
    hnd_CheckSchemaRowCommand(nullptr, event);
    return !event.Handled && data.Result;
  }

  EngineConnection db_{Describe};
  Owned<TSection_RequestLimited> section_{new TSection_RequestLimited(nullptr)};
};

std::string Commands(const std::vector<bool>& Allowed) {
  std::string out;
  for (bool a : Allowed) out += a ? '+' : '-';
  return out;
}

// "+" allowed, "-" refused for ROW_DOUBLE, ROW_INSERT, ROW_MODIFY,
// ROW_DELETE, ROW_VIEW.
TEST_F(WorkspaceRules, RowCommandsAreRefusedByTableAndPlace) {
  struct Case {
    const char* table;
    bool section;
    const char* expected;
  };
  const Case cases[] = {
      {"REG_FILE", false, "--+++"}, {"REG_FILE", true, "+++++"}, {"ATTR_IG", false, "----+"},
      {"ATTR_RF", false, "----+"},  {"ATTR_IG", true, "+++++"},  {"REGISTRY", false, "+++++"},
      {"COMPANY", false, "--+++"},  {"PERSON", false, "+++++"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + (c.section ? " in a section" : ""));
    Owned<TMeridDB_Table> t = Table(c.table, c.section);
    std::vector<bool> allowed;
    for (TRowCommand command : {ROW_DOUBLE, ROW_INSERT, ROW_MODIFY, ROW_DELETE, ROW_VIEW})
      allowed.push_back(Allowed(t.get(), command));
    EXPECT_EQ(Commands(allowed), c.expected);
  }
}

TEST_F(WorkspaceRules, NoRegistrationStartsWhileADocumentCardIsOpen) {
  Owned<TMeridDB_Table> registry = Table("REGISTRY"), russian = Table("REG_RF");
  TContext* card = AddContext(Application(), kDocumentCardContext);
  EXPECT_FALSE(Allowed(registry.get(), ROW_INSERT));
  EXPECT_FALSE(Allowed(russian.get(), ROW_DOUBLE));
  EXPECT_TRUE(Allowed(registry.get(), ROW_MODIFY));
  FreeObject(card);
  EXPECT_TRUE(Allowed(registry.get(), ROW_INSERT));
}

TEST_F(WorkspaceRules, AnOrganisationIsAddedOnlyFromTheConfigurationsChoice) {
  Owned<TMeridDB_Table> companies = Table("COMPANY");
  Owned<TForm> config(new TForm(nullptr));
  auto* choice = new TDBObjectChoice(config.get());
  choice->SetParent(config.get());
  CreateBegetter(choice, companies.get(), BegetterRelation_Other);
  EXPECT_FALSE(Allowed(companies.get(), ROW_INSERT)) << "a choice elsewhere";
  AddContext(config.get(), kProjectConfigContext);
  EXPECT_TRUE(Allowed(companies.get(), ROW_INSERT));
  EXPECT_TRUE(Allowed(companies.get(), ROW_DOUBLE));
}

TEST_F(WorkspaceRules, PresetsByTable) {
  struct Case {
    const char* table;
    const char* expected;  // field=value/kind, …
  };
  const Case cases[] = {
      {"REGISTRY", "СвязьИГ=1/1"},
      {"PREDREG", "КодРежВвод=1/2"},
      {"REG_RF", "СвязьРФ=1/2"},
      {"ADDR_REG", "КодАктуал=1/1"},
      {"PERSON", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    Owned<TMeridDB_Table> t = Table(c.table);
    TFieldPresets presets;
    TEvent_CollectPresets data{t.get(), &presets};
    TComEvent event{};
    event.Data = &data;
    workspace::hnd_CollectAppPresets(nullptr, event);
    std::string out;
    for (const TFieldPreset& p : presets)
      out += (out.empty() ? "" : ", ") + p.FieldName + "=" + p.Value.ToString() + "/" +
             std::to_string(p.Kind);
    EXPECT_EQ(out, c.expected);
  }
}

TEST_F(WorkspaceRules, SomeDatesTakeNoDefault) {
  struct Case {
    const char* table;
    const char* field;
    bool need;
  };
  const Case cases[] = {
      {"REGISTRY", "ДатаВъезда", false}, {"REGISTRY", "СрокПребыв", false},
      {"REGISTRY", "ДатаУбытПл", false}, {"REGISTRY", "ДатаРегист", true},
      {"PREDREG", "ДатаРожден", false},  {"PREDREG", "Срок ДУЛ", false},
      {"REG_RF", "ДатаВыбыт", false},    {"REG_RF", "ДатаВъезда", true},
      {"PERSON", "ДатаВъезда", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "." + c.field);
    Owned<TMeridDB_Table> t = Table(c.table);
    TEvent_FieldPresets_NeedPresetDefaultDate data{t.get(), c.field, true};
    TComEvent event{};
    event.Data = &data;
    workspace::hnd_NeedPresetDefaultDate(nullptr, event);
    EXPECT_EQ(data.Need, c.need);
  }
}

}  // namespace
