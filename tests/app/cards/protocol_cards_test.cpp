// The cards of protocol rows with the load errors of their answers, and the
// export history of the registration cards, whose tabs take the colour of
// the last sending of each kind (drawn into the test's folder).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <algorithm>

#include "app/cards/export_history.h"
#include "app/cards/kalo_registry.h"
#include "app/cards/load_results.h"
#include "app/program_hooks.h"
#include "app/workspace/card_layouts.h"
#include "app/workspace/kalo_config.h"
#include "app/workspace/workspace_attach.h"
#include "app/workspace/workspace_slots.h"
#include "core/idle/idle.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/widgets/comctrls.h"
#include "tests/app/cards/protocol_cards_fixture.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/forms/controls/spage_control.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"

using namespace cardtest;

namespace {

constexpr char kProtocolCard[] = "{TEST-REG_PROT-CARD}";
constexpr char kHistoryCard[] = "{TEST-REGISTRY-HISTORY}";
constexpr double kTenOClock = 10.0 / 24;

class ProtocolCardsTest : public ProtocolCardTest {
 protected:
  void SetUp() override {
    ProtocolCardTest::SetUp();
    AddFrame(kProtocolCard,
             "object ProtocolCard: TFrame\r\n  Width = 420\r\n  Height = 150\r\n"
             "  object MemoryDataSet_LoadResults: TMemoryDataSet\r\n"
             "    object TableSpecFactory: TTableSpecFactory\r\n"
             "      TableName = 'LoadResults'\r\n"
             "      object FieldSpecFactory0: TFieldSpecFactory\r\n"
             "        DomainName = 'Ошибки загрузки в Тер-ю ИГ'\r\n"
             "        Description = 'Ошибки загрузки'\r\n"
             "        TypeId = indASCII\r\n        CharLength = 250\r\n"
             "      end\r\n    end\r\n  end\r\n"
             "  object DataSource_LoadResults: TDataSource\r\n"
             "    DataSet = MemoryDataSet_LoadResults\r\n  end\r\n"
             "  object DBEditFrame_Date: TDBEditFrame\r\n    Left = 4\r\n    Top = 4\r\n"
             "    Width = 200\r\n    Height = 40\r\n    Caption = 'Дата обработки'\r\n"
             "    DataSource = EXTERNAL.DataSource_Main\r\n    FieldName = 'ДатаОбраб'\r\n"
             "  end\r\n"
             "  object DBEditFrame_Errors: TDBEditFrame\r\n    Left = 4\r\n    Top = 50\r\n"
             "    Width = 410\r\n    Height = 40\r\n    Caption = 'Ошибки загрузки'\r\n"
             "    DataSource = DataSource_LoadResults\r\n"
             "    FieldName = 'Ошибки загрузки в Тер-ю ИГ'\r\n"
             "  end\r\nend\r\n");
    std::string sheets;
    for (const char* name :
         {"TabSheet_RegistryHistory", "TabSheet_UnregHistory", "TabSheet_CorrectionHistory"}) {
      sheets += std::string("    object ") + name + ": TSTabSheet\r\n      Caption = '" + name +
                "'\r\n    end\r\n";
    }
    AddFrame(kHistoryCard,
             "object HistoryCard: TFrame\r\n  Width = 520\r\n  Height = 120\r\n"
             "  object PageControl_ExportHistory: TSPageControl\r\n    Left = 4\r\n"
             "    Top = 4\r\n    Width = 510\r\n    Height = 110\r\n    Visible = False\r\n" +
                 sheets + "  end\r\nend\r\n");
  }
  void SetAnswerWait(int32_t Days) { SetDefaults(kCfgAnswerWait, &Days); }
  // The history's tabs after the idle turn of a record preparation.
  struct Tab {
    std::string name;
    TColor color;
    bool operator==(const Tab&) const = default;
  };
  std::vector<Tab> Tabs(TFHExportHistory* History) {
    GetRecordController(card.record.get())->SendPrepareRecord();
    EXPECT_TRUE(History->IdleClient()->Enabled);
    History->IdleClient()->Execute();
    EXPECT_FALSE(History->IdleClient()->Enabled);
    std::vector<Tab> tabs;
    TPageControl* pages = History->PageControl();
    for (int i = 0; i < pages->PageCount(); ++i) {
      TTabSheet* sheet = pages->Pages(i);
      if (sheet->TabVisible()) tabs.push_back({sheet->Name(), History->GetTabColor(sheet)});
    }
    return tabs;
  }
};

TEST_F(ProtocolCardsTest, TheCardShowsTheLoadErrorsOfItsAnswers) {
  const int32_t send = AddSend(2, Day(2025, 6, 9), kTenOClock);
  const int32_t refused = AddRow("REG_PROT", "КодЗаписи", {{"КодПроток", send}});
  const int32_t clean = AddRow("REG_PROT", "КодЗаписи", {{"КодПроток", send}});
  // Two answers to the first row, one of them with two errors; the other
  // row's answer has none.
  const int32_t first = AddRow("TER_ANSW", "КодОтвИГ", {{"КодЗаписи", refused}, {"КодЗагруз", 2}});
  const int32_t second = AddRow("TER_ANSW", "КодОтвИГ", {{"КодЗаписи", refused}, {"КодЗагруз", 2}});
  AddRow("TER_ANSW", "КодОтвИГ", {{"КодЗаписи", clean}, {"КодЗагруз", 1}});
  AddRow("T_ERR_IG", "КодОшОтвИГ", {{"КодОтвИГ", first}, {"Text", "Не указан документ"}});
  AddRow("T_ERR_IG", "КодОшОтвИГ", {{"КодОтвИГ", first}, {"Text", "Неверная дата въезда"}});
  AddRow("T_ERR_IG", "КодОшОтвИГ", {{"КодОтвИГ", second}, {"Text", "Дубликат"}});

  card = OpenCard("REG_PROT", kProtocolCard, ROW_MODIFY);
  auto* handler = new TFHREG_PROT_LoadResults(card.form.get());
  (void)handler;
  TDataSet* results =
      As<TDataSet>(TryFindComponentByName(card.form.get(), kLoadResultsDataSet, true));
  TField* errors = results->FieldByName("Ошибки загрузки в Тер-ю ИГ");
  EXPECT_EQ(results->RecordCount(), 1);
  EXPECT_EQ(errors->AsString(), "Не указан документ;\r\nНеверная дата въезда;\r\nДубликат");
  const QImage image = Draw(card.form.get(), "protocol_card.png");
  EXPECT_FALSE(image.isNull());

  card.record->Next();
  GetRecordController(card.record.get())->SendPrepareRecord();
  EXPECT_EQ(results->RecordCount(), 1);
  EXPECT_EQ(errors->AsString(), "");
}

TEST_F(ProtocolCardsTest, RussianAnswersHaveTheirOwnErrorTable) {
  const int32_t send = AddSend(6, Day(2025, 6, 9), kTenOClock);
  const int32_t row = AddRow("REGPR_RF", "КодЗаписРФ", {{"КодПроток", send}});
  const int32_t answer = AddRow("ANSW_RF", "КодОтвРФ", {{"КодЗаписРФ", row}, {"КодЗагруз", 2}});
  AddRow("T_ERR_RF", "КодОшОтвРФ", {{"КодОтвРФ", answer}, {"Text", "Нет адреса"}});
  // Errors of a foreign guest's answer with the same key are not this row's.
  AddRow("T_ERR_IG", "КодОшОтвИГ", {{"КодОтвИГ", answer}, {"Text", "Чужая ошибка"}});
  const TLoadResultsTables russian = {"ANSW_RF", "КодОтвРФ", "T_ERR_RF", "КодЗаписРФ",
                                      "Ошибки загрузки в Тер-ю гр. РФ"};
  EXPECT_EQ(LoadErrorsText(Connection(), russian, row), "Нет адреса");
  EXPECT_EQ(LoadErrorsText(Connection(), russian, row + 1), "");
}

TEST(ExportHistoryColours, OldMeansBeforeTheWaitingPeriodEnded) {
  const TDateTime now = Day(2025, 6, 10) + kTenOClock;
  struct Case {
    TDateTime date;
    double time;
    int32_t wait;
    bool old;
  } cases[] = {
      {Day(2025, 6, 9), kTenOClock, 1, true},                 // exactly a day ago
      {Day(2025, 6, 9), kTenOClock + 1.0 / 86400, 1, false},  // a second later
      {Day(2025, 6, 8), 23.0 / 24, 1, true},
      {Day(2025, 6, 9), 0, 3, false},
      {Day(2025, 6, 7), 0, 3, true},
      {Day(2025, 6, 10), 0, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsSendingOld(c.date, c.time, now, c.wait), c.old) << c.date << " " << c.wait;
}

TEST(ExportHistoryColours, RefusedOrOverdueIsRedAwaitedIsYellow) {
  const TSendingState refused{true, true, true, false};
  const TSendingState overdue{false, false, false, true};
  const TSendingState overdueProcessed{false, false, true, true};
  const TSendingState awaited{false, false, false, false};
  const TSendingState answered{true, false, true, true};
  EXPECT_EQ(SendingsColor({refused}, false), kExportRefusedColor);
  EXPECT_EQ(SendingsColor({awaited, overdue}, false), kExportRefusedColor);
  EXPECT_EQ(SendingsColor({overdueProcessed}, false), kExportRefusedColor);
  // Russian sendings that were processed wait for nothing.
  EXPECT_EQ(SendingsColor({overdueProcessed}, true), clBtnFace);
  EXPECT_EQ(SendingsColor({answered, awaited}, true), kExportAwaitedColor);
  EXPECT_EQ(SendingsColor({answered}, false), clBtnFace);
  EXPECT_EQ(SendingsColor({}, false), clBtnFace);
}

TEST_F(ProtocolCardsTest, HistoryTabsTakeTheColourOfTheLastSending) {
  SetAnswerWait(3);
  const int32_t registration = AddRow("REGISTRY", "КодРегистр", {{"ДатаРегист", Day(2025, 6, 9)}});
  // Sent yesterday, not yet answered; an earlier refused sending is no
  // longer the last.
  const int32_t yesterday = AddSend(2, Day(2025, 6, 9), kTenOClock);
  const int32_t before = AddSend(2, Day(2025, 6, 1), kTenOClock);
  AddRow("REG_PROT", "КодЗаписи",
         {{"КодПроток", yesterday}, {"КодРегистр", registration}, {"ПослВыгр", true}});
  const int32_t old =
      AddRow("REG_PROT", "КодЗаписи",
             {{"КодПроток", before}, {"КодРегистр", registration}, {"ПослВыгр", false}});
  AddRow("TER_ANSW", "КодОтвИГ", {{"КодЗаписи", old}, {"КодЗагруз", 2}});

  card = OpenCard("REGISTRY", kHistoryCard, ROW_MODIFY);
  auto* history = new TFHRegistryExportHistory(card.form.get());
  EXPECT_FALSE(history->PageControl()->Visible());
  EXPECT_EQ(Tabs(history), (std::vector<Tab>{{"TabSheet_RegistryHistory", kExportAwaitedColor}}));
  EXPECT_TRUE(history->PageControl()->Visible());

  // Three days without an answer.
  clock_.permitted = true;
  ASSERT_EQ(clock_.Set(NoonNs(2025, 6, 13)), 0);
  EXPECT_EQ(Tabs(history), (std::vector<Tab>{{"TabSheet_RegistryHistory", kExportRefusedColor}}));
}

TEST_F(ProtocolCardsTest, DepartureRefusedAndRegisteredRegistrations) {
  SetAnswerWait(3);
  const int32_t registration = AddRow("REGISTRY", "КодРегистр", {{"ДатаРегист", Day(2025, 6, 9)}});
  const int32_t arrival = AddSend(2, Day(2025, 6, 10), kTenOClock);
  const int32_t departure = AddSend(3, Day(2025, 6, 10), kTenOClock);
  AddRow("REG_PROT", "КодЗаписи",
         {{"КодПроток", arrival}, {"КодРегистр", registration}, {"ПослВыгр", true}});
  const int32_t left =
      AddRow("REG_PROT", "КодЗаписи",
             {{"КодПроток", departure}, {"КодРегистр", registration}, {"ПослВыгр", true}});
  AddRow("TER_ANSW", "КодОтвИГ", {{"КодЗаписи", left}, {"КодЗагруз", 2}});

  card = OpenCard("REGISTRY", kHistoryCard, ROW_MODIFY);
  auto* history = new TFHRegistryExportHistory(card.form.get());
  // A refused answer colours its tab at once; no correction was sent.
  EXPECT_EQ(Tabs(history), (std::vector<Tab>{{"TabSheet_RegistryHistory", kExportAwaitedColor},
                                             {"TabSheet_UnregHistory", kExportRefusedColor}}));
  history->PageControl()->SetActivePageIndex(1);
  const QImage image = Draw(card.form.get(), "registry_history_tabs.png");
  // The inactive registration tab is light yellow, the active one light red.
  const TRect yellow = history->PageControl()->TabRect(0);
  const TRect red = history->PageControl()->TabRect(1);
  const QPoint at = history->PageControl()->Widget()->mapTo(card.form->Widget(), QPoint(0, 0));
  EXPECT_EQ(image.pixelColor(at.x() + yellow.Left + 1, at.y() + yellow.Bottom - 2),
            QColor(255, 255, 197));
  EXPECT_EQ(image.pixelColor(at.x() + red.Right - 3, at.y() + red.Bottom - 2),
            QColor(255, 175, 175));

  // Once registered by the state system the registration tab is plain.
  card.record->Edit();
  card.Field("КодРегТер")->SetAsString("REG-1");
  card.record->Post();
  EXPECT_EQ(Tabs(history), (std::vector<Tab>{{"TabSheet_RegistryHistory", clBtnFace},
                                             {"TabSheet_UnregHistory", kExportRefusedColor}}));
  // Nothing is coloured after the guest left.
  card.record->Edit();
  card.Field("КодУбытТер")->SetAsString("UNREG-1");
  card.record->Post();
  EXPECT_EQ(Tabs(history), (std::vector<Tab>{{"TabSheet_RegistryHistory", clBtnFace},
                                             {"TabSheet_UnregHistory", clBtnFace}}));
}

}  // namespace

namespace {

// Every slot that the attach routines of the cards, the browsers, the
// checkers and the record controllers ask for, for every table with a
// stored card, is registered by the program's libraries alone: the
// foreign guest's card asks for its file and scan sections among them.
TEST(ProtocolCardsWiring, EveryNameTheWiringUsesIsRegistered) {
  std::vector<std::string> tables;
  for (size_t i = 0; i + 1 < CardLayoutMap.size(); i += 2) tables.push_back(CardLayoutMap[i]);
  const std::vector<TAskedSlot> asked = AskedSlots(tables);
  for (const char* name : {"TFHRegistryExportHistory", "TFHRegRFExportHistory",
                           kRegistryFileSectionSlot, kRegistryScanSectionSlot}) {
    EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [name](const TAskedSlot& Slot) {
      return Slot.Name == name;
    })) << name;
  }
  // The tool bar's commands are registered by the program's start.
  std::vector<std::string> missing;
  for (const std::string& slot : UnregisteredSlots(tables))
    if (slot.find("(tool bar)") == std::string::npos) missing.push_back(slot);
  EXPECT_EQ(missing, std::vector<std::string>{});
}

}  // namespace
