// Report buttons of a registration card: the files named when missing, the
// record saved before the report reads it, the card closed after a plain
// report and kept open after a template report, buttons made from their
// captions in the card's button panel, and the card drawn with two of them.
#include "guestdomain/forms/report_on_button.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/picture_ink.h"
#include "uiframework/forms/text_measure.h"
#include "uiframework/input/data_utils.h"

namespace {

constexpr char kReportCard[] = "{TEST-REPORT-ON-BUTTON}";
constexpr char kReportCardFrame[] =
    "object Frame_Registration: TFrame\r\n  Width = 420\r\n  Height = 110\r\n"
    "  object DBEditFrame_Card: TDBEditFrame\r\n    Left = 8\r\n    Top = 4\r\n"
    "    Width = 200\r\n    Height = 40\r\n    Caption = 'Номер миграционной карты'\r\n"
    "    DataSource = EXTERNAL.DataSource_Main\r\n    FieldName = 'МК_Номер'\r\n  end\r\n"
    "  object Panel_Buttons: TFlowPanel\r\n    Align = alBottom\r\n    Height = 34\r\n"
    "    BevelOuter = bvNone\r\n  end\r\nend\r\n";

// Reads the report's one-record dataset instead of running a report.
template <class Base>
class TReading : public Base {
 public:
  using Base::Base;
  std::vector<std::string> Read;

 protected:
  void DoExecute(TDataSet* DataSet) override {
    Read.push_back(DataSet->FieldByName("МК_Номер")->AsString());
  }
};
using TReadingReport = TReading<TFHExecuteReport>;
using TReadingTemplateReport = TReading<TFHExecuteReportByTemplate>;

class ReportOnButtonTest : public GuestTablesCardTest {
 protected:
  void SetUp() override {
    GuestTablesCardTest::SetUp();
    AddFrame(kReportCard, kReportCardFrame);
    SetupAppEventHandler(kEvGetStorageDir, ProcToEventHandler(this, &AnswerFolder), true);
    Add("REGISTRY", {{"N регистр", 7}, {"МК_Номер", "4515 0001"}});
    card = OpenCard("REGISTRY", kReportCard, ROW_MODIFY);
    card.form->Show();
  }
  void TearDown() override {
    SetupAppEventHandler(kEvGetStorageDir, ProcToEventHandler(this, &AnswerFolder), false);
    GuestTablesCardTest::TearDown();
  }
  static void AnswerFolder(void* Self, TComEvent& Event) {
    auto* data = static_cast<TEvent_GetStorageDir*>(Event.Data);
    if (data->Kind != "WRW") return;
    data->Dir = static_cast<ReportOnButtonTest*>(Self)->reports_.path();
    Event.Handled = true;
  }
  void Put(const std::string& Name) { std::ofstream(reports_ / Name) << "report"; }
  std::string Missing(TFHExecuteReport* Handler) {
    try {
      Handler->Execute();
    } catch (const EError& e) {
      return e.Message();
    }
    return {};
  }

  TempDir reports_;
};

}  // namespace

TEST_F(ReportOnButtonTest, MissingFilesStopTheRunBeforeAnythingIsSaved) {
  auto* plain = new TReadingReport(card.form.get(), "Уведомление", "NOTICE.rwf");
  auto* both =
      new TReadingTemplateReport(card.form.get(), "По шаблону", "LETTER.rwf", "LETTER.rtf");
  card->Edit();
  card.Field("МК_Номер")->SetAsString("4515 0002");
  const std::string tail = ".\r\nОбратитесь к администратору!";
  EXPECT_EQ(Missing(plain), "Невозможно выполнить отчёт, не найдены файлы: NOTICE.rwf" + tail);
  EXPECT_EQ(Missing(both),
            "Невозможно выполнить отчёт, не найдены файлы: LETTER.rwf, LETTER.rtf" + tail);
  Put("LETTER.rwf");
  EXPECT_EQ(Missing(both), "Невозможно выполнить отчёт, не найдены файлы: LETTER.rtf" + tail);
  EXPECT_TRUE(plain->Read.empty() && both->Read.empty());
  EXPECT_EQ(Stored("REGISTRY", 1, "МК_Номер").ToString(), "4515 0001");
  EXPECT_TRUE(card.form->Visible());
}

TEST_F(ReportOnButtonTest, TheRecordIsSavedFirstAndOnlyAPlainReportClosesTheCard) {
  Put("LETTER.rwf");
  Put("LETTER.rtf");
  Put("NOTICE.rwf");
  auto* letter = new TReadingTemplateReport(card.form.get(), "Письмо", "LETTER.rwf", "LETTER.rtf");
  card->Edit();
  card.Field("МК_Номер")->SetAsString("4515 0002");
  static_cast<TButton*>(letter->Button())->Click();
  EXPECT_EQ(letter->Read, std::vector<std::string>{"4515 0002"}) << "saved before it ran";
  EXPECT_EQ(Stored("REGISTRY", 1, "МК_Номер").ToString(), "4515 0002");
  EXPECT_TRUE(card.form->Visible()) << "a template report keeps the card";

  auto* notice = new TReadingReport(card.form.get(), "Уведомление", "NOTICE.rwf");
  static_cast<TButton*>(notice->Button())->Click();
  EXPECT_EQ(notice->Read, std::vector<std::string>{"4515 0002"});
  EXPECT_FALSE(card.form->Visible()) << "a plain report closes the card";
}

TEST_F(ReportOnButtonTest, ButtonsFromCaptionsStandInTheButtonPanel) {
  auto* notice = new TReadingReport(card.form.get(), "Уведомление о прибытии", "NOTICE.rwf");
  auto* letter = new TReadingTemplateReport(card.form.get(), "Письмо", "LETTER.rwf", "LETTER.rtf");
  auto* panel = As<TFlowPanel>(TryFindComponentByName(card.form.get(), kButtonsPanel, true));
  ASSERT_NE(panel, nullptr);
  for (TFHExecuteReport* handler :
       {static_cast<TFHExecuteReport*>(notice), static_cast<TFHExecuteReport*>(letter)}) {
    TControl* button = handler->Button();
    EXPECT_EQ(button->Parent(), panel);
    EXPECT_EQ(button->Width(), GetTextWidth(card.form.get(), button->Caption()) + 20);
    EXPECT_EQ(button->Height(), panel->ClientHeight());
    EXPECT_TRUE(button->Enabled());
  }
  EXPECT_GT(notice->Button()->Width(), letter->Button()->Width());
  letter->EnableButton(false);
  EXPECT_FALSE(letter->Button()->Enabled());
  letter->EnableButton(true);
  QImage image = Draw(card.form.get(), "registration_report_buttons.png");
  EXPECT_TRUE(Inked(image, QRect(0, image.height() - 40, image.width(), 40)));
}
