#include "guestdomain/forms/address/address_card.h"

#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "core/text/strings.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/common/record_rules.h"
#include "guestdomain/forms/address/address_kind.h"
#include "guestdomain/forms/address/fias_choices.h"
#include "guestdomain/forms/address/modifiers.h"
#include "guestdomain/forms/address/street_requirement.h"
#include "platform/widgets/controls.h"
#include "tests/guestdomain/address/fias_fixture.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/picture_ink.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/table_data_source.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/choice/db_object_choice_controller.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/meaning_edit.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/input/record_control.h"
#include "uiframework/requests/request_list.h"

namespace {

class AddressCard : public WidgetsTest {
 protected:
  void SetUp() override {
    StartComponentLoader();
    TarqCommon_Registration(true);
    InstallFormsLibrary(true);
    db_.WithGuestTriggers();
    db_.Add("TP_MD_HS", {{"ТипМодфДом", 1}, {"КорНазв", "корп"}});
    db_.Add("TP_MD_HS", {{"ТипМодфДом", 2}, {"КорНазв", "стр"}});
  }
  void TearDown() override {
    card_.reset();
    record_.reset();
    InstallFormsLibrary(false);
    TarqCommon_Registration(false);
    StopComponentLoader();
  }
  // The card of a new address of Type (or of the stored address Key).
  void Open(int Type, int32_t Key = 0) {
    record_.reset(db_.C()->OpenDataSet("ADDRESS", true));
    if (Key != 0) {
      record_->Locate("КодАдреса", {Variant(Key)}, 0);
    } else {
      record_->Append();
      record_->FieldByName("ТипАдреса")->SetAsInteger(Type);
    }
    Build();
  }
  void Build() {
    card_.reset(CreateDataChangeForm(nullptr, record_.get(), kAddressCardFrame));
    new TFHAddress(card_.get());
  }
  TDataSet* Pairs() {
    return As<TDataSource>(FindComponentByName(card_.get(), kModifiersDataSourceName, true))
        ->DataSet();
  }
  bool Shown(const char* part) {
    return As<TControl>(FindComponentByName(card_.get(), part, true))->Visible();
  }
  std::string Text(const char* field) { return TrimSp(record_->FieldByName(field)->AsString()); }
  void Set(const char* field, const std::string& value) {
    record_->FieldByName(field)->SetAsString(value);
  }
  // The card drawn into a PNG of the test's folder; its picture.
  QImage Picture(const std::string& name) {
    card_->SetBounds(0, 0, 560, 480);
    card_->Show();
    Application()->ProcessMessages();
    QImage picture = card_->Widget()->grab().toImage();
    picture.save(QString::fromStdString(out_ / name));
    return picture;
  }

  fias::Database db_;
  TempDir out_;
  Owned<TMeridDB_Table> record_;
  Owned<tDataChangeForm> card_;
};

TEST_F(AddressCard, AFiasAddressAndAFreeTextAddressEachShowTheirPart) {
  Open(1);
  Set("Улица", "tvs-a");
  Pairs()->Edit();
  Pairs()->FieldByName("ТипМодфДом")->SetAsInteger(1);
  Pairs()->FieldByName("Модификат")->SetAsString("2");
  EXPECT_TRUE(Shown(kFiasPartName));
  EXPECT_FALSE(Shown(kFreeTextPartName));
  QImage fias = Picture("address_fias.png");
  EXPECT_TRUE(Inked(fias, QRect(0, 0, fias.width(), fias.height() / 3)));

  Open(2);
  EXPECT_FALSE(Shown(kFiasPartName));
  EXPECT_TRUE(Shown(kFreeTextPartName));
  // Its region is chosen from the register unless the flag says it is typed.
  EXPECT_TRUE(Shown("DBEditFrame_Region_NotFIAS"));
  EXPECT_FALSE(Shown("DBEditFrame_Region"));
  TDataSet* flag =
      As<TDataSource>(FindComponentByName(card_.get(), "DataSource_IsFIAS", true))->DataSet();
  flag->Edit();
  flag->FieldByName("ФИАС")->SetAsBoolean(false);
  EXPECT_FALSE(Shown("DBEditFrame_Region_NotFIAS"));
  EXPECT_TRUE(Shown("DBEditFrame_Region"));
  QImage freeText = Picture("address_free_text.png");
  EXPECT_TRUE(Inked(freeText, QRect(0, 0, freeText.width(), freeText.height() / 3)));
}

TEST_F(AddressCard, LeavingTheFreeTextKindDropsTheUnsavedFreeTextPart) {
  Open(2);
  TDataSet* part =
      As<TTableDataSource>(FindComponentByName(card_.get(), kFreeTextSourceName, true))->DataSet();
  ASSERT_NE(part, nullptr);
  part->Append();
  part->FieldByName("Город")->SetAsString("Бобруйск");
  record_->FieldByName("ТипАдреса")->SetAsInteger(1);
  EXPECT_EQ(part->State(), dsBrowse);
  EXPECT_TRUE(Shown(kFiasPartName));
  EXPECT_FALSE(Shown(kFreeTextPartName));
}

TEST_F(AddressCard, AFreeTextAddressIsSavedWithItsFreeTextPartAndShowsIt) {
  Open(2);
  auto part = [&] {
    return As<TTableDataSource>(FindComponentByName(card_.get(), kFreeTextSourceName, true))
        ->DataSet();
  };
  ASSERT_NE(part(), nullptr);
  Set("Регион", "t-a");
  part()->Edit();
  part()->FieldByName("Город")->SetAsString("Бобруйск");
  part()->FieldByName("Улица")->SetAsString("Пушкина");
  GetRecordController(record_.get())->ValidateRecord();
  record_->Post();
  EXPECT_EQ(part()->State(), dsBrowse);
  const int32_t key = record_->FieldByName("КодАдреса")->AsInteger();
  Owned<TDataSet> rows(
      SelectByReqStr(db_.C(), "A_N_FIAS", GetSelectStr("КодАдреса", slEqual, key)));
  ASSERT_EQ(rows->RecordCount(), 1);
  EXPECT_EQ(TrimSp(rows->FieldByName("Город")->AsString()), "Бобруйск");

  // The card of the stored address shows its part, and a change of it is
  // written with the address.
  card_.reset();
  record_.reset();
  Open(0, key);
  EXPECT_EQ(TrimSp(part()->FieldByName("Улица")->AsString()), "Пушкина");
  record_->Edit();
  part()->Edit();
  part()->FieldByName("Улица")->SetAsString("Лермонтова");
  record_->Post();
  rows.reset(SelectByReqStr(db_.C(), "A_N_FIAS", GetSelectStr("КодАдреса", slEqual, key)));
  ASSERT_EQ(rows->RecordCount(), 1);
  EXPECT_EQ(TrimSp(rows->FieldByName("Улица")->AsString()), "Лермонтова");
}

TEST_F(AddressCard, SettlementRegionAndStreetKeepEachOtherConsistent) {
  Open(1);
  Set("НаселПункт", "tv-a");
  EXPECT_EQ(Text("Регион"), "t-a");
  // A street of another settlement brings its own.
  Set("Улица", "tvml-a");
  EXPECT_EQ(Text("НаселПункт"), "tvm-a");
  EXPECT_EQ(Text("Регион"), "t-a");
  // Another region: the settlement and the street outside it go.
  Set("Регион", "m-a");
  EXPECT_EQ(Text("НаселПункт"), "");
  EXPECT_EQ(Text("Улица"), "");
  // A street of a federal city: the city is its settlement and region.
  Set("Улица", "mtv-a");
  EXPECT_EQ(Text("НаселПункт"), "m-a");
  EXPECT_EQ(record_->FieldByName("КодГрРайон")->AsInteger(), 5);
}

TEST_F(AddressCard, TheRegisterChoicesOfferWhatLiesBelowTheirChosenParents) {
  Open(1);
  auto choice = [&](const char* frame) {
    TWinControl* control = nullptr;
    EXPECT_TRUE(
        As<TDBEditFrame>(FindComponentByName(card_.get(), frame, true))->TryGetControl(control));
    return As<TDBObjectChoice>(control);
  };
  // The objects a choice offers under its request Name; {"*"} without one.
  auto offered = [&](TDBObjectChoice* c, const char* name) {
    const int at = c->RequestList()->IndexOf(name);
    if (at < 0) return std::set<std::string>{"*"};
    Owned<TDataSet> rows(SelectByRequest(db_.C(), "ADDROBJ",
                                         static_cast<tRootReq*>(c->RequestList()->GetObject(at))));
    std::set<std::string> aoids;
    for (rows->First(); !rows->Eof(); rows->Next())
      aoids.insert(TrimSp(rows->FieldByName("AOID")->AsString()));
    return aoids;
  };
  TDBObjectChoice* region = choice("DBEditFrame_Region_FIAS");
  TDBObjectChoice* town = choice("DBEditFrame_Town");
  TDBObjectChoice* street = choice("DBEditFrame_Street");
  ASSERT_TRUE(region != nullptr && town != nullptr && street != nullptr);
  for (TDBObjectChoice* c : {region, town, street}) {
    IMeaningFieldControl* meaning = c->MeaningEdit();
    ASSERT_NE(meaning, nullptr);
    EXPECT_EQ(meaning->GetListFieldName(), "ПолнНазвОб");
    EXPECT_EQ(meaning->GetListWidth(), kFiasSearchListWidth);
    EXPECT_EQ(meaning->GetInputDelay(), kFiasSearchDelayMs);
    EXPECT_EQ(meaning->GetRefreshDelay(), kFiasSearchDelayMs);
  }
  EXPECT_EQ(street->MeaningEdit()->GetSearchMask(), "*%s*");
  // What each offers at all: actual regions; actual cities, settlements and
  // the like, and federal cities; actual streets.
  EXPECT_EQ(offered(region, kControllerRequestName), (std::set<std::string>{"m-a", "t-a"}));
  EXPECT_EQ(offered(town, kControllerRequestName), (std::set<std::string>{"m-a", "tv-a", "tvm-a"}));
  EXPECT_EQ(offered(street, kControllerRequestName),
            (std::set<std::string>{"mtv-a", "mzp-a", "tp-a", "tvs-a", "tvml-a"}));
  EXPECT_EQ(offered(town, kTownRequestName), std::set<std::string>{"*"});

  // A federal city offers itself and what lies below it as settlements.
  Set("Регион", "m-a");
  EXPECT_EQ(offered(town, kTownRequestName),
            (std::set<std::string>{"m-a", "mtv-a", "mz-a", "mzp-a"}));
  EXPECT_EQ(offered(street, kStreetRequestName), (std::set<std::string>{"mtv-a", "mz-a", "mzp-a"}));
  // A settlement narrows the streets to its own.
  Set("Регион", "t-a");
  Set("НаселПункт", "tvm-a");
  EXPECT_EQ(offered(street, kStreetRequestName), std::set<std::string>{"tvml-a"});
}

TEST_F(AddressCard, ModifiersMakeTheCompositeTextAndOneTypeComesOnce) {
  Open(1);
  TDataSet* pairs = Pairs();
  pairs->Edit();
  pairs->FieldByName("ТипМодфДом")->SetAsInteger(1);
  pairs->FieldByName("Модификат")->SetAsString("2");
  pairs->FieldByName("ТипМодфДом2")->SetAsInteger(2);
  pairs->FieldByName("Модификат2")->SetAsString("1");
  EXPECT_EQ(Text("ДопАтрибут"), "корп. 2, стр. 1");

  // A refusal of the whole record is shown and ends the check.
  ShownMessages shown;
  TDataSetRecordController* controller = GetRecordController(pairs);
  pairs->FieldByName("ТипМодфДом2")->SetAsInteger(1);
  EXPECT_THROW(controller->ValidateRecord(), EAbort);
  pairs->FieldByName("ТипМодфДом2")->Clear();
  EXPECT_THROW(controller->ValidateRecord(), EAbort);
  EXPECT_EQ(shown.texts,
            (std::vector<std::string>{SModifierTypeRepeated, SModifierValueWithoutType}));
}

TEST_F(AddressCard, ACopyShowsTheModifiersOfItsSourceBeforeItIsSaved) {
  Open(1);
  Set("Улица", "tvs-a");
  Pairs()->Edit();
  Pairs()->FieldByName("ТипМодфДом")->SetAsInteger(2);
  Pairs()->FieldByName("Модификат")->SetAsString("5");
  // The house number is typed as one text and stored as number and letter.
  TDataSet* house =
      As<TDataSource>(FindComponentByName(card_.get(), "DataSource_HouseNumber", true))->DataSet();
  house->Edit();
  house->FieldByName("НомерДома")->SetAsString("0012 а");
  record_->Post();
  EXPECT_EQ(record_->FieldByName("НомерДома")->AsInteger(), 12);
  EXPECT_EQ(Text("ЛитераДома"), "а");
  const int32_t source = record_->FieldByName("КодАдреса")->AsInteger();
  EXPECT_EQ(Text("ДопАтрибут"), "стр. 5");
  {
    Owned<TDataSet> rows(OpenTable(db_.C(), "MDF_ADDR"));
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(rows->FieldByName("КодАдреса")->AsInteger(), source);
  }
  card_.reset();

  record_->Append();
  record_->FieldByName("ТипАдреса")->SetAsInteger(1);
  AccObjectDoubling_SetSourceObjectCode(record_.get(), source);
  Build();
  EXPECT_EQ(Pairs()->FieldByName("ТипМодфДом")->AsInteger(), 2);
  EXPECT_EQ(TrimSp(Pairs()->FieldByName("Модификат")->AsString()), "5");
}

TEST_F(AddressCard, AnAddressWithoutItsStreetIsSavedOnlyAfterYes) {
  static int asked = 0;
  static bool answer = false;
  TStreetQuestionProc saved = AskSaveWithoutStreet;
  AskSaveWithoutStreet = [](const std::string& name) {
    ++asked;
    EXPECT_EQ(name, "Тверь");
    return answer;
  };
  Open(1);
  Set("НаселПункт", "tv-a");
  EXPECT_THROW(GetRecordController(record_.get())->ValidateRecord(), EAbort);
  answer = true;
  GetRecordController(record_.get())->ValidateRecord();
  EXPECT_EQ(asked, 2);
  AskSaveWithoutStreet = saved;
}

}  // namespace
