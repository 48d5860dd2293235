// The content of addresses outside the classifier checked before a
// registration is saved, with the address card opened at the missing part
// (driven by the test).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

#include "app/cards/not_fias_address_validator.h"
#include "platform/widgets/qt_text.h"
#include "tests/app/cards/workspace_card_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/record_control.h"

using namespace cardtest;

namespace {

constexpr char kRegistrationFrame[] = "{TEST-REGISTRATION-ADDRESS}";
constexpr char kAddressFrame[] = "{TEST-ADDRESS-CARD}";

// The card of an address record: the program's wiring makes it from the
// card layouts; here from the test's frame.
void CreateAddressCard(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_RowCommandForm*>(Event.Data);
  data->Form = CreateFormByCommand(data->DataSet, data->NewDataSet, kAddressFrame, data->Command);
  Event.Handled = data->Form != nullptr;
}

struct Question {
  static inline bool fill = true;
  static inline std::vector<std::string> asked;
  static inline std::string focusedField;  // the card's frame in focus when asked
  static inline TCustomForm* card = nullptr;
  static std::string FocusedFrame() {
    QWidget* focus = card != nullptr ? card->Widget()->focusWidget() : nullptr;
    auto* frame = FindComponentOfClass<TDBEditFrame>(card, "DBEditFrame_Address");
    QWidget* edit = frame->GetControl()->Widget();
    return focus != nullptr && (focus == edit || edit->isAncestorOf(focus)) ? frame->Name() : "";
  }
  TFillAddressQuestion saved = AskFillAddressPart;
  explicit Question(bool Fill) {
    fill = Fill;
    asked.clear();
    AskFillAddressPart = [](const std::string& message) {
      asked.push_back(message);
      focusedField = FocusedFrame();
      return fill;
    };
  }
  ~Question() { AskFillAddressPart = saved; }
};

class NotFiasAddressTest : public WorkspaceCardTest {
 protected:
  void SetUp() override {
    WorkspaceCardTest::SetUp();
    AddFrame(kRegistrationFrame,
             "object Registration: TFrame\r\n  Width = 400\r\n  Height = 60\r\n"
             "  object DBEditFrame_Address: TDBEditFrame\r\n    Left = 4\r\n    Top = 4\r\n"
             "    Width = 380\r\n    Height = 40\r\n    Caption = 'Адрес регистрации'\r\n"
             "    DataSource = EXTERNAL.DataSource_Main\r\n    FieldName = 'АдрРегистр'\r\n"
             "    object Input_DBObjectChoice1: TInput_DBObjectChoice\r\n"
             "      TableName = 'ADDRESS'\r\n      KeyName = 'КодАдреса'\r\n    end\r\n"
             "  end\r\nend\r\n");
    AddFrame(kAddressFrame,
             "object AddressCard: TFrame\r\n  Width = 300\r\n  Height = 100\r\n"
             "  object DBEditFrame_City_NotFIAS: TDBEditFrame\r\n    Left = 4\r\n    Top = 4\r\n"
             "    Width = 280\r\n    Height = 40\r\n    Caption = 'Тип'\r\n"
             "    DataSource = EXTERNAL.DataSource_Main\r\n    FieldName = 'ТипАдреса'\r\n  end\r\n"
             "  object DBEditFrame_Region_NotFIAS: TDBEditFrame\r\n    Left = 4\r\n    Top = 50\r\n"
             "    Width = 280\r\n    Height = 40\r\n    Caption = 'Регион'\r\n"
             "    DataSource = EXTERNAL.DataSource_Main\r\n    FieldName = 'Регион'\r\n  end\r\n"
             "end\r\n");
    SetupAppEventHandler(kEvCreateRowCommandForm, ProcToEventHandler(&CreateAddressCard), true);
    Add("ADDRESS", {{"КодАдреса", 1}, {"ТипАдреса", 2}});
    Add("A_N_FIAS", {{"КодАНФ", 1}, {"КодАдреса", 1}, {"Город", "Москва"}});
    Add("ADDRESS", {{"КодАдреса", 2}, {"ТипАдреса", 2}});
    Add("ADDRESS", {{"КодАдреса", 3}, {"ТипАдреса", 2}, {"Регион", "77"}});
    Add("A_N_FIAS", {{"КодАНФ", 3}, {"КодАдреса", 3}});
    Add("ADDRESS", {{"КодАдреса", 4}, {"ТипАдреса", 1}});
    Add("REGISTRY", {{"Фамилия", "Иванов"}});
    card = OpenCard("REGISTRY", kRegistrationFrame, ROW_MODIFY);
    new TFVRegistryNotFIASAddressContent(GetRecordController(card.record.get()), card.form.get(),
                                         "адресе регистрации", "АдрРегистр");
    Question::card = card.form.get();
  }
  void TearDown() override {
    Question::card = nullptr;
    card = {};
    SetupAppEventHandler(kEvCreateRowCommandForm, ProcToEventHandler(&CreateAddressCard), false);
    WorkspaceCardTest::TearDown();
  }
  // The record check of the card with the address Key.
  void Validate(int32_t Key) {
    card.record->Edit();
    card->FieldByName("АдрРегистр")->SetAsInteger(Key);
    try {
      GetRecordController(card.record.get())->ValidateRecord();
    } catch (...) {
      card.record->Cancel();
      throw;
    }
    card.record->Cancel();
  }
  std::string Refusal(int32_t Key) {
    try {
      Validate(Key);
    } catch (const EAbortValidation& e) {
      return e.Message();
    }
    return "";
  }
  GuestCard card;
};

TEST_F(NotFiasAddressTest, WrongRowsAreRefusedWithTheirMessages) {
  Question question(false);
  ShownMessages shown;  // the refusal's error box
  EXPECT_EQ(Refusal(9), "Некорректное значение поля АдрРегистр = 9");
  EXPECT_EQ(Refusal(2), "Некорректная запись адреса не ФИАС");
  EXPECT_EQ(Refusal(4), "") << "an address of the classifier";
  EXPECT_TRUE(question.asked.empty());
  EXPECT_EQ(shown.texts.size(), 2u);
}

TEST_F(NotFiasAddressTest, AMissingPartDeclinedEndsThePostSilently) {
  Question question(false);
  ShownMessages shown;
  EXPECT_THROW(Validate(3), EAbort);
  EXPECT_THROW(Validate(1), EAbort);
  EXPECT_EQ(question.asked,
            (std::vector<std::string>{"В адресе регистрации не указан город или населённый пункт.",
                                      "В адресе регистрации не указан регион."}));
  EXPECT_TRUE(shown.texts.empty()) << "declined silently";
  EXPECT_EQ(Question::focusedField, "DBEditFrame_Address") << "the field is focused first";
}

TEST_F(NotFiasAddressTest, FillingOpensTheAddressCardAtTheMissingPart) {
  Question question(true);
  ShownMessages shown;
  std::string focused;
  ModalScript script({[&](TCustomForm* form) {
    auto* frame = FindComponentOfClass<TDBEditFrame>(form, kRegionFrameNotFias);
    QWidget* focus = form->Widget()->focusWidget();
    QWidget* edit = frame->GetControl()->Widget();
    if (focus != nullptr && (focus == edit || edit->isAncestorOf(focus))) focused = frame->Name();
    TDataSet* address = frame->get_DataSet();
    if (address->State() != dsEdit) address->Edit();
    address->FieldByName("Регион")->SetAsString("77");
    form->SetModalResult(mrOk);
  }});
  EXPECT_NO_THROW(Validate(1));
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(focused, kRegionFrameNotFias);
  ASSERT_EQ(question.asked.size(), 1u);
  Owned<TDataSet> rows(Connection()->OpenDataSet("ADDRESS", true));
  rows->First();
  EXPECT_EQ(rows->FieldByName("Регион")->AsString(), "77");
}

// The question itself: a warning box whose default button fills the part,
// drawn into the test's folder; Cancel declines.
TEST_F(NotFiasAddressTest, TheQuestionOffersFillingFirst) {
  const std::string message = "В адресе регистрации не указан регион.";
  TempDir pictures;
  for (bool fill : {true, false}) {
    SCOPED_TRACE(fill);
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->icon(), QMessageBox::Warning);
      EXPECT_TRUE(box->text() == ToQString(message));
      EXPECT_TRUE(box->informativeText() == ToQString(_SFillAddressPart));
      ASSERT_NE(box->defaultButton(), nullptr);
      EXPECT_TRUE(box->defaultButton()->text() == ToQString(_SFillAddressButton));
      if (fill) {
        const char* keep = std::getenv("KALO_PICTURES_DIR");
        const std::string path =
            (keep != nullptr ? std::string(keep) : pictures.path()) + "/fill_address_question.png";
        EXPECT_TRUE(box->grab().toImage().save(QString::fromStdString(path)));
        box->defaultButton()->click();
      } else {
        box->button(QMessageBox::Cancel)->click();
      }
    });
    EXPECT_EQ(AskFillAddressPart(message), fill);
  }
}

}  // namespace
