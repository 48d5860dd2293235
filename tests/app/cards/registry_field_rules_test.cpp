// The small rules of the registration card on a card drawn from the guest
// domain's registration frame: the crossing point and the migration card's
// number, the host side's documents, and the question about missing scans.
#include "app/cards/registry_field_rules.h"

#include <gtest/gtest.h>

#include "app/common/registrations.h"
#include "core/sys/message_box.h"
#include "dbui/settings/ks_settings.h"
#include "tests/app/records/lock_tables.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/table_rows.h"
#include "uiframework/input/record_control.h"

namespace {

using testsupport::AddRow;

constexpr char kRegistryFrame[] = "{07715E49-B875-40E6-ADAA-2BAF30A6059F}";

// Message boxes answered with Answer, counted.
struct Answering {
  static inline int answer = kMbResultOk;
  static inline int asked = 0;
  TMessageBoxWindowProc saved = MessageBoxWindowProc;
  explicit Answering(int Answer) {
    answer = Answer;
    asked = 0;
    MessageBoxWindowProc = [](const std::string& Text, int, int) {
      EXPECT_EQ(Text, MissingScansText(false));
      ++asked;
      return answer;
    };
  }
  ~Answering() { MessageBoxWindowProc = saved; }
};

class RegistryFieldRules : public GuestCardTest {
 protected:
  RegistryFieldRules() : GuestCardTest(DescribeLockTables) {}
  void TearDown() override {
    card_ = {};
    GuestCardTest::TearDown();
  }
  TField* F(const char* Name) { return card_.Field(Name); }

  GuestCard card_;
};

TEST_F(RegistryFieldRules, TheCrossingPointFollowsTheMigrationCardNumber) {
  AddRow(Connection(), "REGISTRY", {{"КодРегистр", 1}, {"МК_Номер", "1234"}, {"КодКПП", 7}});
  AddRow(Connection(), "REGISTRY", {{"КодРегистр", 2}, {"КодКПП", 9}});
  card_ = OpenCard("REGISTRY", kRegistryFrame, ROW_MODIFY);
  new TFHMigrationCardCrossingPoint(card_.form.get());
  EXPECT_TRUE(GetFieldEnabled(F("КодКПП")));
  // Emptied by the user: cleared and disabled.
  card_->Edit();
  F("МК_Номер")->Clear();
  EXPECT_TRUE(F("КодКПП")->IsNull());
  EXPECT_FALSE(GetFieldEnabled(F("КодКПП")));
  card_->Cancel();
  // A record loaded without a number keeps its crossing point, disabled.
  card_->Next();
  EXPECT_EQ(F("КодКПП")->AsInteger(), 9);
  EXPECT_FALSE(GetFieldEnabled(F("КодКПП")));
}

TEST_F(RegistryFieldRules, TheNumberIsRequiredWithASeries) {
  AddRow(Connection(), "REGISTRY", {{"КодРегистр", 1}});
  card_ = OpenCard("REGISTRY", kRegistryFrame, ROW_MODIFY);
  new TFHMigrationCardNumberRequired(card_.form.get());
  EXPECT_FALSE(IsFieldRequired(F("МК_Номер")));
  card_->Edit();
  F("МК_Серия")->SetAsString("АБ");
  EXPECT_TRUE(IsFieldRequired(F("МК_Номер")));
  F("МК_Серия")->Clear();
  EXPECT_FALSE(IsFieldRequired(F("МК_Номер")));
}

TEST_F(RegistryFieldRules, TheHostSidesDocumentsComeFromItsRow) {
  AddRow(Connection(), "HOSTSIDE", {{"КодПрСтор", 5}, {"КодДокум", 60}, {"ДокПодтПол", 61}});
  AddRow(Connection(), "HOSTSIDE", {{"КодПрСтор", 6}});
  AddRow(Connection(), "REGISTRY", {{"КодРегистр", 1}});
  card_ = OpenCard("REGISTRY", kRegistryFrame, ROW_MODIFY);
  new TFHRegistryHostSideDocuments(card_.form.get());
  EXPECT_FALSE(GetFieldEnabled(F("ДокПрСтор")));
  EXPECT_FALSE(GetFieldEnabled(F("ДокПодтПол")));
  card_->Edit();
  F("КодПрСтор")->SetAsInteger(5);
  EXPECT_EQ(F("ДокПрСтор")->AsInteger(), 60);
  EXPECT_EQ(F("ДокПодтПол")->AsInteger(), 61);
  F("КодПрСтор")->SetAsInteger(6);
  EXPECT_TRUE(F("ДокПрСтор")->IsNull());
  EXPECT_TRUE(F("ДокПодтПол")->IsNull());
}

// The question sends the clerk to the scans section only on a card that has
// it; this card has none.
TEST(RegistryScansQuestion, NamesTheSectionOnlyWhereTheCardHasIt) {
  EXPECT_EQ(MissingScansText(false).find(kScansSectionCaption), std::string::npos);
  EXPECT_NE(MissingScansText(false).find("Сохраните сканы следующих документов:\r\n  - документ"),
            std::string::npos);
  EXPECT_EQ(MissingScansText(true),
            "Сведения о данной регистрации не будут выгружены в МВД, так как отсутствуют сканы "
            "документов! В разделе данной карточки \"Сканы документов ИГ\" сохраните сканы "
            "следующих документов:\r\n  - документ, удостоверяющий личность (страница с "
            "установочными данными лица (ФИО, дата рождения, фото) и страница со сроком действия "
            "для документов, у которых эти данные расположены на отдельной странице);\r\n  - "
            "документ, подтверждающий право на пребывание (проживание) в РФ (для граждан стран с "
            "визовым порядком въезда в РФ).\r\n\r\nВнимание! В соответствие с Постановлением "
            "Правительства РФ от 15.01.2007 г. N 9 для постановки иностранного гражданина на учёт "
            "по месту пребывания требуется предоставление копий документов, на основании которых "
            "выполнена регистрация. Нарушения наказываются штрафом до пятисот тысяч рублей.");
}

TEST_F(RegistryFieldRules, MissingScansAreQuestionedBeforeTheUsersPost) {
  // A visa-regime guest with a passport (type 3) and a visa (type 2).
  AddRow(Connection(), "S_STATE", {{"КодГос-ва", 100}, {"КодВъезда", 1}});
  AddRow(Connection(), "PERSON", {{"КодЛица", 1}, {"КодГос-ва", 100}});
  AddRow(Connection(), "DOCUMENT", {{"КодДокум", 10}, {"КодВидДок", 3}});
  AddRow(Connection(), "REGISTRY",
         {{"КодРегистр", 1}, {"КодЛица", 1}, {"ДокумИГ", 10}, {"КодВидДок", 2}});
  card_ = OpenCard("REGISTRY", kRegistryFrame, ROW_MODIFY);
  new TFHDocumentScansControl(card_.form.get());
  auto post = [&](int Answer) {
    Answering answering(Answer);
    card_->Edit();
    F("Комната")->SetAsString("1" + std::to_string(Answering::asked + Answer));
    try {
      card_->Post();
    } catch (const EAbort&) {
      card_->Cancel();
      return std::pair{Answering::asked, false};
    }
    return std::pair{Answering::asked, true};
  };
  EXPECT_EQ(post(kMbResultCancel), std::pair(1, false));
  EXPECT_EQ(post(kMbResultOk), std::pair(1, true));
  // A card command's post is not asked about.
  card_->set_Attr(kCommandPostAttr, true);
  EXPECT_EQ(post(kMbResultCancel), std::pair(0, true));
  card_->DeleteAttr(kCommandPostAttr);
  // The identity document's scan alone is not enough for a visa regime.
  AddRow(Connection(), "REG_FILE", {{"КодФайла", 1}, {"КодРегистр", 1}, {"КодВидДок", 3}});
  EXPECT_EQ(post(kMbResultCancel), std::pair(1, false));
  AddRow(Connection(), "REG_FILE", {{"КодФайла", 2}, {"КодРегистр", 1}, {"КодВидДок", 2}});
  EXPECT_EQ(post(kMbResultCancel), std::pair(0, true));
  // The setting turns the question off.
  WriteBooleanSettingToDB(Connection(), "kalo.do_not_check_for_scans", true);
  Owned<TDataSet> scans(Connection()->OpenDataSet("REG_FILE", true));
  while (!scans->IsEmpty()) scans->Delete();
  EXPECT_EQ(post(kMbResultCancel), std::pair(0, true));
}

}  // namespace
