// The cards of the library's system tables, made for a row command: a
// user's rights on a desk item ("RIGHTS"), a report form's content with its
// exports and objects ("RPT_MAIN") and an export with the form's content
// ("EXP_PRN"); none of them for other tables.
#include "dbui/forms/system_cards.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/schema/schema_def.h"
#include "platform/widgets/forms.h"
#include "tests/dbui/deskmenu/desk_menu_fixture.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/cards/default_card_handlers.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/forms/sections/request_sections.h"
#include "uiframework/forms/sections/section_list.h"

namespace {

// The desk-menu database whose RIGHTS has every right of a user on an item.
void Describe(TSchemaDef* d) {
  deskmenutest::Describe(d, true);
  TSubSchema* rights = d->FindSubSchemaAddr("RIGHTS");
  for (const char* name : {"Изменение", "ИзменЛичн", "УдалЛичн", "Удаление", "Выборки",
                           "ОтчетыОкна", "Ограничен.", "Визуализ.", "Слияние"})
    ksttest::demo::Use(rights, ksttest::demo::EnsureField(d, name, name, indBoolean, 1, kVisCenter),
                       kSfData);
  // A report form's content, its exports and its objects, linked by the
  // content's code.
  using ksttest::demo::AddTable;
  using ksttest::demo::Use;
  const auto field = [d](const char* Name, DataType Type, uint16_t Size) {
    return ksttest::demo::EnsureField(d, Name, Name, Type, Size, kVisLeft);
  };
  constexpr uint32_t kShown = kSfData | kSfCanInput | kSfCanEdit | kSfShowInGrid;
  tpSchemaField* content = field("КодСодерж.", indLongInt, 11);
  TSubSchema* reports = AddTable(d, "RPT_MAIN", "Содержимое форм", kSubKindEngine);
  Use(reports, content, kSfMain | kSfUnique | kSfAutoAssign);
  Use(reports, field("Text", indASCII, 60), kShown);
  Use(reports, field("ИмяИсточн", indASCII, 30), kShown);
  Use(reports, field("Тип файла", indASCII, 8), kShown);
  Use(reports, field("КодСеанса", indLongInt, 11), kShown);
  Use(reports, field("КодМенюОбс", indLongInt, 11), kShown);
  TSubSchema* exports = AddTable(d, "EXP_PRN", "Экспорт форм", kSubKindEngine);
  Use(exports, field("КодЭкспорт", indLongInt, 11), kSfMain | kSfUnique | kSfAutoAssign);
  Use(exports, content, kSfKey | kSfCanInput | kSfShowInGrid);
  Use(exports, field("ИмяПриемн", indASCII, 30), kShown);
  Use(exports, field("ВремяНач", indASCII, 20), kShown);
  Use(exports, field("Успех", indBoolean, 1), kShown);
  Use(exports, field("ТипЭкспорт", indByte, 3), kShown);
  TSubSchema* objects = AddTable(d, "RPT_OBJ", "Объекты форм", kSubKindEngine);
  Use(objects, field("КодОбъекта", indLongInt, 11), kSfMain | kSfUnique | kSfAutoAssign);
  Use(objects, content, kSfKey | kSfCanInput | kSfShowInGrid);
  Use(objects, field("ИмяОбъекта", indASCII, 30), kShown);
}

// Appends one row with the fields given (integers or texts).
void AddRow(TMeridDB_Connection* Connection, const char* Table,
            std::initializer_list<std::pair<const char*, Variant>> Fields) {
  Owned<TMeridDB_Table> table(Connection->OpenDataSet(Table, true));
  table->Append();
  for (const auto& [name, value] : Fields) table->FieldByName(name)->SetValue(value);
  table->Post();
}

void SavePng(TForm* Card, const TempDir& Dir, const char* Name) {
  Card->Show();
  QCoreApplication::processEvents();
  const QImage shot = Card->Widget()->grab().toImage();
  EXPECT_TRUE(shot.save(QString::fromStdString(Dir.File(Name))));
  if (const char* keep = getenv("KALO_KEEP_PNG_DIR"))
    shot.save(QString::fromStdString(std::string(keep) + "/" + Name));
}

// Each field's edit frame on the card with its caption.
void ExpectCaptions(TForm* Card, TDataSet* DataSet,
                    std::initializer_list<std::pair<const char*, const char*>> Frames) {
  for (const auto& [field, caption] : Frames) {
    TDBEditFrame* frame = FindEditFrameByFieldName(Card, field, DataSet);
    ASSERT_NE(frame, nullptr) << field;
    EXPECT_EQ(frame->Caption(), caption);
  }
}

std::vector<std::string> SectionsOf(TForm* Card) {
  std::vector<std::string> found;
  auto* list = As<TSectionList>(TryFindComponentByName(Card, "SectionList", true));
  if (list == nullptr) return found;
  for (TSection* s : list->Sections()) {
    auto* r = As<TSection_RequestLimited>(s);
    if (r == nullptr) continue;
    found.push_back(s->Caption() + " " + r->TableName() +
                    (As<TSection_LinkedRecord>(s) != nullptr ? " record" : " browser"));
  }
  return found;
}

int SectionRows(TForm* Card, const std::string& Table) {
  auto* list = As<TSectionList>(TryFindComponentByName(Card, "SectionList", true));
  for (TSection* s : list->Sections()) {
    auto* r = As<TSection_RequestLimited>(s);
    if (r == nullptr || r->TableName() != Table) continue;
    Owned<TDataSet> rows(r->OpenDataSet(nullptr, true));
    return rows->RecordCount();
  }
  return -1;
}

class SystemCards : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  void SetUp() override {
    StartComponentLoader();
    InstallFormsLibrary(true);
    InstallDefaultCardHandlers(true);
    InstallSystemCards(true);
    Owned<TMeridDB_Table> rights(db_.Connection()->OpenDataSet("RIGHTS", true));
    rights->Append();
    rights->FieldByName("ЛичныйКод")->SetAsInteger(11);
    rights->FieldByName("Просмотр")->SetAsBoolean(true);
    rights->FieldByName("Слияние")->SetAsBoolean(true);
    rights->Post();
  }
  void TearDown() override {
    InstallSystemCards(false);
    InstallDefaultCardHandlers(false);
    InstallFormsLibrary(false);
  }

  EngineConnection db_{&Describe};
  TempDir dir_;
};

TEST_F(SystemCards, AReportFormsContentAndItsExports) {
  TMeridDB_Connection* c = db_.Connection();
  AddRow(c, "RPT_MAIN", {{"КодСодерж.", Variant(5)}, {"Text", Variant("Список гостей")},
                         {"ИмяИсточн", Variant("GUESTS")}, {"Тип файла", Variant("RWF")}});
  AddRow(c, "RPT_MAIN", {{"КодСодерж.", Variant(6)}, {"Text", Variant("Другая форма")}});
  for (int n = 1; n <= 3; ++n)
    AddRow(c, "EXP_PRN", {{"КодЭкспорт", Variant(n)}, {"КодСодерж.", Variant(n < 3 ? 5 : 6)},
                          {"ИмяПриемн", Variant("Почта " + std::to_string(n))}});
  AddRow(c, "RPT_OBJ", {{"КодОбъекта", Variant(1)}, {"КодСодерж.", Variant(5)},
                        {"ИмяОбъекта", Variant("GUESTS")}});

  Owned<TMeridDB_Table> reports(c->OpenDataSet("RPT_MAIN", true));
  reports->First();
  ASSERT_EQ(reports->FieldByName("КодСодерж.")->AsInteger(), 5);
  Owned<TForm> card(CreateForm(reports.get(), reports.get(), ROW_MODIFY));
  ASSERT_NE(card, nullptr);
  EXPECT_NE(TryFindComponentByName(card.get(), "Frame_RPT_MAIN", true), nullptr);
  ExpectCaptions(card.get(), reports.get(),
                 {{"Text", "&Содержимое формы"},
                  {"ИмяИсточн", "&Имя источника"},
                  {"Тип файла", "&Тип файла"},
                  {"КодСеанса", "&Код сеанса"},
                  {"КодМенюОбс", "&Элемент меню"}});
  EXPECT_EQ(SectionsOf(card.get()),
            (std::vector<std::string>{"Экспорт EXP_PRN browser", "Объекты RPT_OBJ browser"}));
  EXPECT_EQ(SectionRows(card.get(), "EXP_PRN"), 2) << "the exports of this content only";
  EXPECT_EQ(SectionRows(card.get(), "RPT_OBJ"), 1);
  SavePng(card.get(), dir_, "rpt_main_card.png");
  card.reset();

  Owned<TMeridDB_Table> exports(c->OpenDataSet("EXP_PRN", true));
  exports->Last();
  Owned<TForm> exportCard(CreateForm(exports.get(), exports.get(), ROW_MODIFY));
  ASSERT_NE(exportCard, nullptr);
  EXPECT_NE(TryFindComponentByName(exportCard.get(), "Frame_EXP_PRN", true), nullptr);
  ExpectCaptions(exportCard.get(), exports.get(),
                 {{"ИмяПриемн", "Имя приемника"},
                  {"ВремяНач", "Время начала"},
                  {"Успех", "Успех"},
                  {"ТипЭкспорт", "Тип экспорта"}});
  EXPECT_EQ(SectionsOf(exportCard.get()),
            std::vector<std::string>{"Содержимое формы RPT_MAIN record"});
  EXPECT_EQ(SectionRows(exportCard.get(), "RPT_MAIN"), 1) << "the content of this export";
  SavePng(exportCard.get(), dir_, "exp_prn_card.png");
}

TEST_F(SystemCards, TheRightsOfAUserOnADeskItem) {
  Owned<TMeridDB_Table> list(db_.Connection()->OpenDataSet("RIGHTS", true));
  Owned<TForm> card(CreateForm(list.get(), list.get(), ROW_MODIFY));
  ASSERT_NE(card, nullptr);
  EXPECT_NE(TryFindComponentByName(card.get(), "Frame_RIGHTS", true), nullptr);
  const std::pair<const char*, const char*> frames[] = {
      {"ЛичныйКод", "Права п&ользователя"},
      {"Ограничен.", "Право на выход в панель о&граничений "},
      {"Слияние", "Право с&ливать таблицы"},
      {"КодМеню", "На &элемент меню"},
  };
  for (const auto& [field, caption] : frames) {
    TDBEditFrame* frame = FindEditFrameByFieldName(card.get(), field, list.get());
    ASSERT_NE(frame, nullptr) << field;
    EXPECT_EQ(frame->Caption(), caption);
  }
  card->Show();
  QCoreApplication::processEvents();
  const QImage shot = card->Widget()->grab().toImage();
  EXPECT_TRUE(shot.save(QString::fromStdString(dir_.File("rights_card.png"))));
  if (const char* keep = getenv("KALO_KEEP_PNG_DIR"))
    shot.save(QString::fromStdString(std::string(keep) + "/rights_card.png"));
  card.reset();

  // Another table's card is left to the framework.
  Owned<TMeridDB_Table> users(db_.Connection()->OpenDataSet("USERS", true));
  Owned<TForm> other(CreateForm(users.get(), users.get(), ROW_INSERT));
  if (other != nullptr)
    EXPECT_EQ(TryFindComponentByName(other.get(), "Frame_RIGHTS", true), nullptr);
}

}  // namespace
