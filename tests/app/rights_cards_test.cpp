// The cards the started framework makes on the demo database: the stored
// station card, the default change and view cards, and the role card with
// what the role is made of; the user and role cards are drawn off screen
// into the test's folder (or KALO_PICTURES_DIR) for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "dbui/auth/auth_kestar_handlers.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/schema/kst_file.h"
#include "platform/widgets/dbctrls.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/demo_root.h"
#include "tests/support/engine_connection.h"
#include "tests/support/error_text.h"
#include "tests/support/modal_script.h"
#include "tests/support/picture_ink.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/cards/tech_data_frame.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/grids/grid_layout.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/layouts/layout_manager.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/forms/shell/action_subject_card.h"
#include "uiframework/input/row_command.h"
#include "uiframework/input/row_commands.h"
#include "uiframework/shell/common_authorization.h"
#include "uiframework/shell/rights_guards.h"

namespace {

// The cards over the demo database, placed in the fixture's folder.
class RightsCards : public ::testing::Test {
 protected:
  // Place puts the database's description under the test's folder.
  explicit RightsCards(std::string (*Place)(const TempDir&) = &DemoRoot)
      : db_{Place(dir_), [](TSchemaDef*) {}, "ST1"} {}

  static void SetUpTestSuite() { StartWidgets(); }
  void SetUp() override {
    StartComponentLoader();
    StartTarqCommon();
    Add("USERS", {{"ЛичныйКод", 1}, {"Уровень", 3}}, [](TDataSet* row) {
      row->FieldByName("Логин")->SetAsString("PETROV");
      row->FieldByName("ИмяПольз.")->SetAsString("Петров П.П.");
      row->FieldByName("КодПольз.")->SetAsString("001.002");
    });
    for (int role : {1, 2, 3, 4})
      Add("RTROLES",
          {{"Код роли", role}, {"ВидПримен", kOrdinaryRole}, {"РазрабРоли", kLocalAdministrator}},
          [role](TDataSet* row) {
            row->FieldByName("НазвРоли")->SetAsString("Роль " + std::to_string(role));
          });
    // 1 is made of rights, 2 of sub-roles, 3 and 4 of nothing yet.
    Add("RTELRIGT", {{"КодЭлПрава", 1}, {"Код роли", 1}, {"КодОбъПрав", 5}, {"КодВидПрав", 1}});
    // 4 weighs more, so it comes first.
    Add("RTSUBROL", {{"Роль", 2}, {"Подроль", 3}, {"ВесПодроли", 1}});
    Add("RTSUBROL", {{"Роль", 2}, {"Подроль", 4}, {"ВесПодроли", 2}});
  }
  void TearDown() override {
    StopTarqCommon();
    StopComponentLoader();
  }

  using Values = std::initializer_list<std::pair<const char*, int>>;
  template <class Fill = void (*)(TDataSet*)>
  void Add(
      const char* table, Values values, Fill fill = [](TDataSet*) {}) {
    Owned<TMeridDB_Table> rows(db_.Connection()->OpenDataSet(table, true));
    rows->Append();
    for (auto [field, value] : values) rows->FieldByName(field)->SetAsInteger(value);
    fill(rows.get());
    rows->Post();
  }
  // The card of the command on the record of the table whose Key is Value.
  struct Card {
    Owned<TDataSet> list, record;
    Owned<TForm> form;
  };
  Card Open(const char* table, TRowCommand command, const char* key = nullptr, int value = 0) {
    Card card;
    card.list.reset(OpenTable(db_.Connection(), table));
    card.record.reset(key == nullptr ? OpenTable(db_.Connection(), table)
                                     : SelectByReqStr(db_.Connection(), table,
                                                      GetSelectStr(key, slEqual, value)));
    card.form.reset(CreateForm(card.list.get(), card.record.get(), command));
    card.form->Show();
    QCoreApplication::processEvents();
    return card;
  }
  QImage Draw(TCustomForm* form, const std::string& name) {
    QImage image = form->Widget()->grab().toImage();
    const char* keep = std::getenv("KALO_PICTURES_DIR");
    const std::string path = (keep != nullptr ? std::string(keep) : dir_.path()) + "/" + name;
    EXPECT_TRUE(image.save(QString::fromStdString(path)));
    return image;
  }

  TempDir dir_;
  EngineConnection db_;
};

// The bindings of attributes to subjects and objects, on the same cards.
class RightObjectBindings : public RightsCards {};

// The demo description whose roles and their developers' catalogue also
// keep the date of their last change, so that their cards have technical
// data.
std::string PlaceDemoWithChangeDates(const TempDir& dir) {
  const std::string folder = dir.path() + "/db";
  std::filesystem::create_directories(folder);
  Owned<TSchemaDef> schema(DemoSchema(folder));
  for (const char* table : {"RTROLES", "RTROLDEV"})
    ksttest::demo::Use(schema->FindSubSchemaAddr(table), schema->FindFieldAddr("ДатаИзмен."),
                       kSfData);
  SchemaDefWrite(folder + "/HOTEL.KST", schema.get());
  return dir.path();
}

class RightsCardsWithChangeDates : public RightsCards {
 protected:
  RightsCardsWithChangeDates() : RightsCards(&PlaceDemoWithChangeDates) {}
};

template <class T>
T* Part(TForm* form, const char* name) {
  return As<T>(TryFindComponentByName(form, name, true));
}

TEST_F(RightsCards, TheStartedFrameworkMakesTheCardOfEachTable) {
  const struct {
    const char* table;
    TRowCommand command;
    const char* part;  // a component of the stored card; nil for the automatic one
    bool viewCard;
  } cases[] = {
      {"STATIONS", ROW_MODIFY, "Edit_StationName", false},
      {"USERS", ROW_MODIFY, nullptr, false},
      {"USERS", ROW_VIEW, nullptr, true},
      {"RTROLES", ROW_MODIFY, "RadioGroup_RoleType", false},
      {"RTRTOBJ", ROW_MODIFY, "TableBrowser_Attributes", false},
      {"RTELRIGT", ROW_MODIFY, "DBEditFrame_RightObject", false},
      {"RTATTR", ROW_MODIFY, "Edit_Ident", false},
      {"RTATOBSB", ROW_MODIFY, "DBEditFrame_Section", false},
      {"RTRTOBAT", ROW_MODIFY, "DBEditFrame_Value", false},
  };
  Add("RTATOBSB", {{"id_RTATOBS", 1}, {"АтрибСуб", 1}, {"СубъекДств", 1}});
  Add("RTRTOBAT", {{"id_RTRTOBA", 1}, {"КодОбъПрав", 5}, {"АтрибСуб", 1}});
  Add("RTRTOBJ", {{"КодОбъПрав", 5}, {"ОбъектДств", 1}, {"СубъекДств", 1}});
  Add("RTATTR", {{"АтрибСуб", 1}},
      [](TDataSet* row) { row->FieldByName("ВнутрИдент")->SetAsString("FLOOR"); });
  Add("STATIONS", {{"Уровень", 0}},
      [](TDataSet* row) { row->FieldByName("ИмяСтанции")->SetAsString("ST2"); });
  for (const auto& c : cases) {
    Card card = Open(c.table, c.command);
    ASSERT_NE(card.form, nullptr) << c.table;
    EXPECT_EQ(As<tViewForm>(card.form.get()) != nullptr, c.viewCard) << c.table;
    if (c.part != nullptr) {
      EXPECT_NE(TryFindComponentByName(card.form.get(), c.part, true), nullptr) << c.table;
    }
    // The plain cards of the rights model, for a look.
    if (c.table == std::string("RTELRIGT") || c.table == std::string("RTATTR")) {
      QImage image = Draw(card.form.get(), std::string(c.table) + "_card.png");
      EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height() / 3))) << c.table;
    }
  }
}

TEST_F(RightsCards, TheRightObjectCardEditsItsAttributeValues) {
  for (int key : {1, 2}) {
    Add("RTOBJ", {{"ОбъектДств", key}, {"ВидОбДств", 2}});
    Add("RTSUBJ", {{"СубъекДств", key}});
  }
  // 5 is used by a right of role 1, so it may not change; 7 may.
  for (auto [key, object] : {std::pair{5, 1}, {7, 2}})
    Add("RTRTOBJ", {{"КодОбъПрав", key}, {"ОбъектДств", object}, {"СубъекДств", 1}});
  const int attributeValues[][2] = {{1, 5}, {2, 7}, {3, 7}};  // key, right object
  for (auto [key, rightObject] : attributeValues)
    Add("RTRTOBAT", {{"id_RTRTOBA", key}, {"КодОбъПрав", rightObject}, {"АтрибСуб", key}});
  const struct {
    int rightObject;
    int rows;
    bool readOnly;
  } cases[] = {{5, 1, true}, {7, 2, false}};
  for (const auto& c : cases) {
    Card card = Open("RTRTOBJ", ROW_MODIFY, "КодОбъПрав", c.rightObject);
    auto* attributes = Part<TTableBrowser>(card.form.get(), "TableBrowser_Attributes");
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(attributes->GetDataSet()->RecordCount(), c.rows) << c.rightObject;
    EXPECT_EQ(attributes->ReadOnly(), c.readOnly) << c.rightObject;
    if (c.rightObject == 7) {
      QImage image = Draw(card.form.get(), "right_object_card.png");
      EXPECT_TRUE(Inked(image, QRect(0, image.height() / 2, image.width(), image.height() / 4)));
    }
  }
  // A value added while the card is being edited belongs to its right
  // object, and the card is stored first; then only the values of the
  // attributes bound to the new subject stay (3 is not), the new one too.
  for (int attribute : {1, 2})
    Add("RTATOBSB", {{"id_RTATOBS", attribute}, {"АтрибСуб", attribute}, {"СубъекДств", 2}});
  Card card = Open("RTRTOBJ", ROW_MODIFY, "КодОбъПрав", 7);
  card.record->Edit();
  card.record->FieldByName("СубъекДств")->SetAsInteger(2);
  TDataSet* values = Part<TTableBrowser>(card.form.get(), "TableBrowser_Attributes")->GetDataSet();
  values->Append();
  EXPECT_EQ(values->FieldByName("КодОбъПрав")->AsInteger(), 7);
  values->FieldByName("id_RTRTOBA")->SetAsInteger(4);
  values->FieldByName("АтрибСуб")->SetAsInteger(1);
  values->FieldByName("Знач.Атриб")->SetAsString("2");
  values->Post();
  Owned<TDataSet> stored(
      SelectByReqStr(db_.Connection(), "RTRTOBJ", GetSelectStr("КодОбъПрав", slEqual, 7)));
  EXPECT_EQ(stored->FieldByName("СубъекДств")->AsInteger(), 2);
  std::set<int> kept;
  for (values->First(); !values->Eof(); values->Next())
    kept.insert(values->FieldByName("АтрибСуб")->AsInteger());
  EXPECT_EQ(kept, (std::set<int>{1, 2}));
}

// Once the card is stored, only the values of attributes bound to its
// subject (with no object or its object, and for a desk-menu item no
// section or the item's) stay; a cancelled change keeps them all.
TEST_F(RightObjectBindings, AStoredRightObjectKeepsOnlyTheAttributesBoundToIt) {
  Add("RTOBJ", {{"ОбъектДств", 1}, {"ВидОбДств", 2}});
  Add("RTOBJ", {{"ОбъектДств", 2}, {"ВидОбДств", 3}});
  Add("RTOBJDSK", {{"ОбъектДств", 2}},
      [](TDataSet* row) { row->FieldByName("КодМеню")->SetAsString("01"); });
  Add("DESKMENU", {{"Раздел", 4}}, [](TDataSet* row) {
    row->FieldByName("КодМеню")->SetAsString("01");
    row->FieldByName("ИмяЭлемент")->SetAsString("Гости");
  });
  for (int subject : {1, 2, 3}) Add("RTSUBJ", {{"СубъекДств", subject}});
  // attribute: subject, object, section (0: any).
  const int bound[][4] = {{1, 1, 0, 0}, {2, 1, 1, 0}, {3, 1, 2, 4}, {4, 1, 0, 5}, {5, 2, 0, 0}};
  for (const auto& b : bound) {
    Add("RTATTR", {{"АтрибСуб", b[0]}},
        [](TDataSet* row) { row->FieldByName("ВнутрИдент")->SetAsString("A"); });
    Add("RTATOBSB", {{"id_RTATOBS", b[0]},
                     {"АтрибСуб", b[0]},
                     {"СубъекДств", b[1]},
                     {"ОбъектДств", b[2]},
                     {"Раздел", b[3]}});
  }
  const struct {
    int subject, object;
    bool post;
    std::set<int> kept;
  } cases[] = {
      {1, 1, true, {1, 2, 4}},
      {1, 2, true, {1, 3}},
      {2, 1, true, {5}},
      {3, 1, false, {1, 2, 3, 4, 5}},
  };
  int rightObject = 10, value = 0;
  for (const auto& c : cases) {
    ++rightObject;
    Add("RTRTOBJ", {{"КодОбъПрав", rightObject}, {"ОбъектДств", 1}, {"СубъекДств", 3}});
    for (int attribute = 1; attribute <= 5; ++attribute)
      Add("RTRTOBAT",
          {{"id_RTRTOBA", ++value}, {"КодОбъПрав", rightObject}, {"АтрибСуб", attribute}});
    Card card = Open("RTRTOBJ", ROW_MODIFY, "КодОбъПрав", rightObject);
    card.record->Edit();
    card.record->FieldByName("СубъекДств")->SetAsInteger(c.subject);
    card.record->FieldByName("ОбъектДств")->SetAsInteger(c.object);
    if (c.post) {
      card.record->Post();
    } else {
      card.record->Cancel();
    }
    TDataSet* shown = Part<TTableBrowser>(card.form.get(), "TableBrowser_Attributes")->GetDataSet();
    std::set<int> kept;
    for (shown->First(); !shown->Eof(); shown->Next())
      kept.insert(shown->FieldByName("АтрибСуб")->AsInteger());
    EXPECT_EQ(kept, c.kept) << c.subject << " on " << c.object;
    Owned<TDataSet> stored(SelectByReqStr(db_.Connection(), "RTRTOBAT",
                                          GetSelectStr("КодОбъПрав", slEqual, rightObject)));
    EXPECT_EQ(stored->RecordCount(), static_cast<int>(c.kept.size()));
  }
}

// A row command on an action object works on its concrete part; a new one
// asks the kind first (the modal list of kinds, drawn for a look), and the
// list then moves to the stored object.
// A binding for all action objects leaves no room for another binding of
// its attribute to its subject; other subjects, other attributes and the
// binding itself are not refused.
TEST_F(RightObjectBindings, AnAttributeBoundForAllObjectsIsNotBoundAgain) {
  Add("RTATTR", {{"АтрибСуб", 1}}, [](TDataSet* row) {
    row->FieldByName("ВнутрИдент")->SetAsString("FLOOR");
    row->FieldByName("НазвАтрСуб")->SetAsString("Этаж");
  });
  Add("RTSUBJ", {{"СубъекДств", 1}},
      [](TDataSet* row) { row->FieldByName("НазвСубДей")->SetAsString("Просмотр"); });
  Owned<TMeridDB_Table> rows(db_.Connection()->OpenDataSet("RTATOBSB", true));
  GetRecordController(rows.get());
  auto bind = [&](int key, int attribute, int subject, int object) {
    return ErrorText([&] {
      rows->Append();
      for (auto [field, value] : {std::pair{"id_RTATOBS", key},
                                  {"АтрибСуб", attribute},
                                  {"СубъекДств", subject},
                                  {"ОбъектДств", object}})
        rows->FieldByName(field)->SetAsInteger(value);
      rows->Post();
    });
  };
  EXPECT_EQ(bind(1, 1, 1, 5), "<no error>");
  EXPECT_EQ(bind(2, 1, 1, 0), "<no error>") << "the other binding is for one object";
  EXPECT_EQ(bind(3, 1, 1, 6),
            "Атрибут \"Этаж\" уже связан с субъектом действия \"Просмотр\" для всех объектов "
            "действия");
  rows->Cancel();
  EXPECT_EQ(bind(4, 1, 2, 0), "<no error>");
  EXPECT_EQ(bind(5, 2, 1, 0), "<no error>");
  ASSERT_TRUE(rows->Locate("id_RTATOBS", {Variant(2)}, 0));
  rows->Edit();
  rows->FieldByName("ОбъектДств")->SetAsInteger(0);
  EXPECT_NO_THROW(rows->Post());
}

TEST_F(RightObjectBindings, ActionObjectCommandsWorkOnTheConcretePart) {
  for (auto [type, name] : {std::pair{1, "Алгоритм"}, {2, "Таблица"}, {3, "Пункт меню"}})
    Add("RTOBJTYP", {{"ВидОбДств", type}},
        [name](TDataSet* row) { row->FieldByName("Название")->SetAsString(name); });
  // 1 a table with its part, 2 of no known kind, 3 an algorithm without part.
  for (auto [object, type] : {std::pair{1, 2}, {2, 9}, {3, 1}})
    Add("RTOBJ", {{"ОбъектДств", object}, {"ВидОбДств", type}});
  Add("RTOBJTAB", {{"ОбъектДств", 1}, {"КодТаблицы", 5}});
  Owned<TDataSet> list(OpenTable(db_.Connection(), "RTOBJ"));
  auto command = [&](int object, TRowCommand Command) {
    EXPECT_TRUE(list->Locate("ОбъектДств", {Variant(object)}, 0));
    return Owned<TDataSet>(PrepareRowCommand(list.get(), Command, false));
  };
  Owned<TDataSet> part = command(1, ROW_MODIFY);
  EXPECT_EQ(GetTableName(part.get()), "RTOBJTAB");
  EXPECT_EQ(part->FieldByName("КодТаблицы")->AsInteger(), 5);
  part.reset();
  EXPECT_EQ(ErrorText([&] { command(2, ROW_VIEW); }),
            "Не удалось определить тип объекта действия. Код типа: 9.");
  EXPECT_EQ(ErrorText([&] { command(3, ROW_DELETE); }),
            "Конкретная часть объекта действия не найдена. Код объекта: 3. Возможно, нарушена "
            "целостность БД.");

  // The kind is chosen in the list of kinds: cancelled, nothing is made.
  std::string caption;
  QImage kinds;
  ModalScript script({[&](TCustomForm* shown) {
                        caption = shown->Caption();
                        kinds = Draw(shown, "object_types.png");
                        shown->SetModalResult(mrCancel);
                      },
                      [&](TCustomForm* shown) {
                        TDataSet* types = As<TTableBrowserForm>(shown)->Browser()->GetDataSet();
                        types->Locate("ВидОбДств", {Variant(2)}, 0);
                        shown->SetModalResult(mrOk);
                      }});
  EXPECT_THROW(command(1, ROW_INSERT), EAbort);
  EXPECT_EQ(caption, "Выберите тип объекта");
  EXPECT_TRUE(Inked(kinds, QRect(0, kinds.height() / 4, kinds.width(), kinds.height() / 2)));
  part = command(1, ROW_INSERT);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(GetTableName(part.get()), "RTOBJTAB");
  EXPECT_EQ(part->State(), dsInsert);
  // The stored part's abstract record (the database's trigger makes it
  // where the authorization runs).
  if (Owned<TDataSet>(OpenTable(db_.Connection(), "RTOBJ"))->RecordCount() == 3)
    Add("RTOBJ", {{"ОбъектДств", 4}, {"ВидОбДств", 2}});
  part->FieldByName("ОбъектДств")->SetAsInteger(4);
  part->FieldByName("КодТаблицы")->SetAsInteger(6);
  part->Post();
  EXPECT_EQ(list->FieldByName("ОбъектДств")->AsInteger(),
            part->FieldByName("ОбъектДств")->AsInteger());
  EXPECT_NE(list->FieldByName("ОбъектДств")->AsInteger(), 1);
}

TEST_F(RightsCards, RightObjectsHaveABuiltInListLayout) {
  Owned<TComponent> layout(GetTableLayout(db_.Connection(), "RTRTOBJ", "FZA5OQEGA"));
  auto* list = As<TTableBrowserLayout>(layout.get());
  ASSERT_NE(list, nullptr);
  std::vector<std::string> fields;
  for (TColumnItem* item : list->GridLayout()->Columns()->Items()) fields.push_back(item->Field());
  EXPECT_EQ(fields, (std::vector<std::string>{"КодОбъПрав", "ОбъектДств", "СубъекДств"}));
  EXPECT_EQ(GetPersistentClassFromDB(db_.Connection(), "RTRTOBJ", "FZA5OQEGA"),
            TTableBrowserLayout::StaticClass());
  // Other names and tables are left to the store, which the demo has not.
  EXPECT_EQ(Owned<TComponent>(GetTableLayout(db_.Connection(), "RTRTOBJ", "View")), nullptr);
  EXPECT_EQ(Owned<TComponent>(GetTableLayout(db_.Connection(), "RTOBJ", "FZA5OQEGA")), nullptr);
}

TEST_F(RightsCards, TheRoleCardShowsWhatTheRoleIsMadeOf) {
  const struct {
    int role;
    int item;  // 0 rights, 1 sub-roles
    bool choiceEnabled;
    int rows;  // of the list shown
  } cases[] = {{1, 0, false, 1}, {2, 1, false, 2}, {3, 0, true, 0}};
  for (const auto& c : cases) {
    Card card = Open("RTROLES", ROW_MODIFY, "Код роли", c.role);
    auto* choice = Part<TRadioGroup>(card.form.get(), "RadioGroup_RoleType");
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->ItemIndex(), c.item) << c.role;
    EXPECT_EQ(choice->Enabled(), c.choiceEnabled) << c.role;
    const bool subroles = c.item == 1;
    EXPECT_EQ(Part<TPanel>(card.form.get(), "Panel_Subroles")->Visible(), subroles);
    EXPECT_EQ(Part<TPanel>(card.form.get(), "Panel_ElementaryRights")->Visible(), !subroles);
    auto* list = Part<TTableBrowser>(
        card.form.get(), subroles ? "TableBrowser_Subroles" : "TableBrowser_ElementaryRights");
    EXPECT_EQ(list->GetDataSet()->RecordCount(), c.rows) << c.role;
    if (c.role == 2) {
      list->GetDataSet()->First();
      EXPECT_EQ(list->GetDataSet()->FieldByName("Подроль")->AsInteger(), 4) << "the heavier first";
      QImage role = Draw(card.form.get(), "role_card.png");
      EXPECT_TRUE(Inked(role, QRect(0, role.height() / 2, role.width(), role.height() / 4)));
    }
  }

  // An empty role takes sub-roles in its own list: the new row names the
  // role, and the role is then made of sub-roles.
  Card card = Open("RTROLES", ROW_MODIFY, "Код роли", 3);
  auto* choice = Part<TRadioGroup>(card.form.get(), "RadioGroup_RoleType");
  choice->SetItemIndex(1);
  choice->Click();
  EXPECT_TRUE(Part<TPanel>(card.form.get(), "Panel_Subroles")->Visible());
  TDataSet* subroles = Part<TTableBrowser>(card.form.get(), "TableBrowser_Subroles")->GetDataSet();
  subroles->Append();
  EXPECT_EQ(subroles->FieldByName("Роль")->AsInteger(), 3);
  subroles->FieldByName("Подроль")->SetAsInteger(4);
  subroles->Post();
  EXPECT_FALSE(choice->Enabled());
  EXPECT_EQ(choice->ItemIndex(), 1);
  // The guards still hold inside the card: 3 may not take 2, which holds 3.
  subroles->Append();
  subroles->FieldByName("Подроль")->SetAsInteger(2);
  EXPECT_THROW(subroles->Post(), EError);
  subroles->Cancel();
}

// A binding's section applies only to subjects of desk-menu items.
TEST_F(RightObjectBindings, TheSectionOfABindingIsForDeskMenuSubjectsOnly) {
  for (auto [subject, kind] : {std::pair{1, 3}, {2, 1}})
    Add("RTSUBJ", {{"СубъекДств", subject}, {"ВидОбДств", kind}});
  Add("RTATOBSB", {{"id_RTATOBS", 1}, {"АтрибСуб", 1}, {"СубъекДств", 1}});
  Add("RTATOBSB", {{"id_RTATOBS", 2}, {"АтрибСуб", 1}, {"СубъекДств", 2}});
  Card card = Open("RTATOBSB", ROW_MODIFY);
  auto* section = Part<TDBEditFrame>(card.form.get(), "DBEditFrame_Section");
  ASSERT_NE(section, nullptr);
  card.record->First();
  EXPECT_TRUE(section->Enabled()) << "a desk-menu subject";
  QImage drawn = Draw(card.form.get(), "attribute_binding_card.png");
  EXPECT_TRUE(Inked(drawn, QRect(0, 0, drawn.width(), drawn.height() / 3)));
  card.record->Next();
  EXPECT_FALSE(section->Enabled()) << "after the scroll to another kind";
  card.record->Edit();
  card.record->FieldByName("СубъекДств")->SetAsInteger(1);
  EXPECT_TRUE(section->Enabled()) << "the subject changed";
  card.record->FieldByName("СубъекДств")->Clear();
  EXPECT_FALSE(section->Enabled()) << "no subject";
  card.record->Cancel();
}

// An attribute value is given only where the attribute requires one, and
// its card shows the right object it belongs to.
TEST_F(RightObjectBindings, AnAttributeValueIsGivenWhereTheAttributeRequiresOne) {
  for (auto [attribute, required] : {std::pair{1, true}, {2, false}})
    Add("RTATTR", {{"АтрибСуб", attribute}}, [required](TDataSet* row) {
      row->FieldByName("ВнутрИдент")->SetAsString("A");
      row->FieldByName("Треб.знач.")->SetAsBoolean(required);
    });
  Add("RTRTOBJ", {{"КодОбъПрав", 7}, {"ОбъектДств", 1}, {"СубъекДств", 1}});
  Add("RTRTOBAT", {{"id_RTRTOBA", 1}, {"КодОбъПрав", 7}, {"АтрибСуб", 1}},
      [](TDataSet* row) { row->FieldByName("Знач.Атриб")->SetAsString("3"); });
  Add("RTRTOBAT", {{"id_RTRTOBA", 2}, {"КодОбъПрав", 7}, {"АтрибСуб", 2}});
  // Opened on its own, the card reads its right object itself.
  for (auto [key, enabled] : {std::pair{1, true}, {2, false}}) {
    Card card = Open("RTRTOBAT", ROW_VIEW, "id_RTRTOBA", key);
    auto* value = Part<TDBEditFrame>(card.form.get(), "DBEditFrame_Value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->Enabled(), enabled) << key;
    EXPECT_EQ(Part<TDBEdit>(card.form.get(), "Edit_RightObject")->Text(), "7");
    if (key == 1) {
      QImage drawn = Draw(card.form.get(), "attribute_value_card.png");
      EXPECT_TRUE(Inked(drawn, QRect(0, drawn.height() / 4, drawn.width(), drawn.height() / 2)));
    }
  }

  // From a right object's card the value's card leads with that card's
  // record, and its values may be edited there.
  Card rightObject = Open("RTRTOBJ", ROW_MODIFY, "КодОбъПрав", 7);
  TDataSet* values =
      Part<TTableBrowser>(rightObject.form.get(), "TableBrowser_Attributes")->GetDataSet();
  ASSERT_TRUE(values->Locate("id_RTRTOBA", {Variant(1)}, 0));
  Owned<TForm> valueCard(CreateForm(values, values, ROW_MODIFY));
  ASSERT_NE(valueCard, nullptr);
  EXPECT_EQ(Part<TDBEdit>(valueCard.get(), "Edit_RightObject")->DataSource(),
            As<tCommonViewEditForm>(rightObject.form.get())->DataSource);
  auto* value = Part<TDBEditFrame>(valueCard.get(), "DBEditFrame_Value");
  values->Edit();
  values->FieldByName("Знач.Атриб")->Clear();
  EXPECT_EQ(ErrorText<ESException>([&] { values->Post(); }), "Укажите значение атрибута.");
  // Another attribute that needs no value takes the value away.
  values->FieldByName("Знач.Атриб")->SetAsString("4");
  values->FieldByName("АтрибСуб")->SetAsInteger(2);
  EXPECT_FALSE(value->Enabled());
  EXPECT_TRUE(values->FieldByName("Знач.Атриб")->IsNull());
  EXPECT_NO_THROW(values->Post());
  valueCard.reset();
}

TEST_F(RightsCards, TheUserCardIsDrawnAndTakesTheLoginInCapitals) {
  // As the library's start declares them: the password hash is secret, so
  // the card neither shows nor edits it.
  DeclareSecretUserFields(db_.Connection()->DBMS()->Schema());
  Card card = Open("USERS", ROW_MODIFY);
  QImage user = Draw(card.form.get(), "user_card.png");
  EXPECT_TRUE(Inked(user, QRect(0, 0, user.width(), user.height() / 2)));
  TDBEditFrame* hash = nullptr;
  EXPECT_FALSE(TryFindEditFrameByFieldName(card.form.get(), "ХешПароль", card.record.get(), hash));
  // The login is typed in capitals.
  TDBEditFrame* login = FindEditFrameByFieldName(card.form.get(), "Логин", card.record.get());
  auto* edit = As<TEdit>(login->Controller()->Control());
  ASSERT_NE(edit, nullptr);
  edit->SetText("sidorov");
  EXPECT_EQ(edit->Text(), "SIDOROV");
}

// An authorization that grants every table and whose rights in force of a
// role are the role's own elementary rights.
class TOwnRightsAuthorization : public TCommonAuthorization {
  KALO_CLASS(TOwnRightsAuthorization, TCommonAuthorization)
 public:
  using TCommonAuthorization::TCommonAuthorization;
  bool GetTableRight(const std::string&, const std::string&, TTableRight*& Right) override {
    Right = nullptr;
    return true;
  }
  TDataSet* GetRoleElemRights(int32_t Role) override {
    return SelectByReqStr(Connection(), "RTELRIGT", GetSelectStr("Код роли", slEqual, Role));
  }
};

void GiveOwnRightsAuthorization(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CreateAuthorization*>(event.Data);
  data->Result = new TOwnRightsAuthorization(data->Connection);
}

TEST_F(RightsCards, TheRoleCardShowsTheRightsInForce) {
  Add("RTELRIGT", {{"КодЭлПрава", 2}, {"Код роли", 1}, {"КодОбъПрав", 6}, {"КодВидПрав", 2}});
  Add("RTELRIGT", {{"КодЭлПрава", 3}, {"Код роли", 4}, {"КодОбъПрав", 6}, {"КодВидПрав", 1}});
  const int attributeValues[][2] = {{1, 5}, {2, 5}, {3, 7}};  // key, right object
  for (auto [key, rightObject] : attributeValues)
    Add("RTRTOBAT", {{"id_RTRTOBA", key}, {"КодОбъПрав", rightObject}, {"АтрибСуб", key}});
  {
    // Without an authorization there is nobody to ask.
    Card card = Open("RTROLES", ROW_MODIFY, "Код роли", 1);
    EXPECT_THROW(Part<TButton>(card.form.get(), "Button_RightsList")->Click(), EError);
  }
  const TComEventHandler give = ProcToEventHandler(&GiveOwnRightsAuthorization);
  InstallAppEventHandler(kEvCreateAuthorization, give);
  db_.Connection()->Close();
  db_.Connection()->Open();
  RemoveAppEventHandler(kEvCreateAuthorization, give);

  Card card = Open("RTROLES", ROW_MODIFY, "Код роли", 1);
  int shownRows = -1, attributeRows = -1;
  ModalScript script({[&](TCustomForm* shown) {
    auto* rights = As<TTableBrowser>(TryFindComponentByName(shown, "RightsBrowser", true));
    auto* attributes = As<TTableBrowser>(TryFindComponentByName(shown, "AttrsBrowser", true));
    ASSERT_TRUE(rights != nullptr && attributes != nullptr);
    shownRows = rights->GetDataSet()->RecordCount();
    // The first right's right object 5 has two attribute values.
    attributeRows = attributes->GetDataSet()->RecordCount();
    QImage image = Draw(static_cast<TForm*>(shown), "role_rights.png");
    EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height() / 3)));
    shown->SetModalResult(mrCancel);
  }});
  Part<TButton>(card.form.get(), "Button_RightsList")->Click();
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(shownRows, 2);
  EXPECT_EQ(attributeRows, 2);
}

// A subject's object kind is fixed while objects are bound to it, and a
// kind that a bound object does not have is refused at the post; the
// objects' list is read-only on a view card.
TEST_F(RightsCards, AnActionSubjectKeepsTheKindOfItsBoundObjects) {
  Add("RTSUBJ", {{"СубъекДств", 1}, {"ВидОбДств", 2}});
  Add("RTSUBJ", {{"СубъекДств", 2}, {"ВидОбДств", 1}});
  Add("RTOBJ", {{"ВидОбДств", 2}});
  Owned<TMeridDB_Table> objects(db_.Connection()->OpenDataSet("RTOBJ", true));
  objects->Last();
  Add("RTOBJSBJ",
      {{"ОбъектДств", objects->FieldByName("ОбъектДств")->AsInteger()}, {"СубъекДств", 1}});
  struct Parts {
    TDBEditFrame* kind;
    TTableBrowser* objects;
  };
  auto attach = [](Card& card) {
    auto* kind = new TDBEditFrame(card.form.get());
    kind->SetName("DBEditFrame_ActionObjectType");
    auto* objects = new TTableBrowser(card.form.get());
    objects->SetName("TableBrowser_ActionObjects");
    new TFHActionSubject(As<tCommonViewEditForm>(card.form.get()));
    return Parts{kind, objects};
  };
  {
    Card bound = Open("RTSUBJ", ROW_MODIFY, "СубъекДств", 1);
    Parts parts = attach(bound);
    EXPECT_FALSE(parts.kind->Enabled());
    EXPECT_FALSE(parts.objects->ReadOnly());
    bound.record->Edit();
    bound.record->FieldByName("ВидОбДств")->SetAsInteger(1);
    EXPECT_EQ(ErrorText<ESException>([&] { bound.record->Post(); }), _SActionSubjectKindMismatch);
    bound.record->FieldByName("ВидОбДств")->SetAsInteger(2);
    EXPECT_NO_THROW(bound.record->Post());
  }
  {
    Card free = Open("RTSUBJ", ROW_MODIFY, "СубъекДств", 2);
    EXPECT_TRUE(attach(free).kind->Enabled());
  }
  Card view = Open("RTSUBJ", ROW_VIEW, "СубъекДств", 2);
  EXPECT_TRUE(attach(view).objects->ReadOnly());
}

}  // namespace
