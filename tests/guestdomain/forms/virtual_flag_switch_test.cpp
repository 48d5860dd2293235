// Field switching by a virtual flag on real cards over engine tables: the
// issuing authority of a document (typed or chosen, forced typed for group
// 49, its two validators), the address of a Russian citizen (foreign only
// for documents of group 51), the legal representative, and "Вписан".
#include "guestdomain/forms/virtual_flag_switch.h"

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "guestdomain/forms/form_context.h"
#include "guestdomain/forms/is_entered_flag.h"
#include "guestdomain/forms/issued_by_switch.h"
#include "guestdomain/forms/legal_representative_switch.h"
#include "guestdomain/forms/russian_address_switch.h"
#include "platform/widgets/comctrls.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/sections/request_sections.h"
#include "uiframework/forms/sections/section_list.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"

namespace {

// The tables with only the fields the switches read.
void DescribeTables(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  auto table = [&](const char* name, std::initializer_list<tpSchemaField*> fields) {
    TSubSchema* t = dbtest::AddTable(d, name, name, kSubKindEngine);
    uint32_t flags = kSfMain | kSfUnique;
    for (tpSchemaField* f : fields) {
      dbtest::Use(t, f, flags);
      flags = kSfData | kSfCanInput | kSfCanEdit;
    }
  };
  auto* type = field("КодВидДок", indByte, 3);
  auto* text = field("КемВыдан", indASCII, 100);
  auto* code = field("КодОргФМС", indLongInt, 11);
  auto* document = field("КодДокум", indLongInt, 11);
  table("DOCUMENT", {document, type, text, code});
  table("GR_DOC", {field("Код", indLongInt, 11), type, field("КодГруппы", indLongInt, 11)});
  table("REG_RF", {field("КодРегРФ", indLongInt, 11), field("ДокумРФ", indLongInt, 11),
                   field("КодАдреса", indLongInt, 11), field("КодИнАдрес", indLongInt, 11)});
  auto* representative = field("КодЗакПред", indLongInt, 11);
  table("LEG_REPR", {representative, field("КодЛица", indLongInt, 11),
                     field("КодЛицаРФ", indLongInt, 11), document});
  table("REGISTRY", {field("КодРег", indLongInt, 11), field("СвязьИГ", indByte, 3), type, text,
                     code, representative});
}

// A card frame with the document type and a holder of the issuing-authority
// panel; the same for a registration, and one holding the "Вписан" panel.
constexpr char kDocumentFrame[] = "{TEST-DOCUMENT}";
constexpr char kEnteredFrame[] = "{TEST-ENTERED}";
constexpr char kRegRFFrame[] = "{TEST-REG_RF}";

std::string EditFrame(const char* name, const char* source, const char* field, int top,
                      const char* extra = "") {
  return std::string("  object ") + name +
         ": TDBEditFrame\r\n    Left = 8\r\n    Top = " + std::to_string(top) +
         "\r\n    Width = 440\r\n    Height = 40\r\n    DataSource = " + source +
         "\r\n    FieldName = '" + field + "'\r\n" + extra + "  end\r\n";
}
// A control loader of the shared panel Frame, loading inside itself.
std::string Loader(const char* name, const char* frame, int top) {
  return std::string("  object ") + name +
         ": TControlLoader\r\n    Left = 8\r\n    Top = " + std::to_string(top) +
         "\r\n    Width = 444\r\n    Height = 48\r\n    Id = '" + frame +
         "'\r\n    LoadInside = True\r\n    Active = True\r\n  end\r\n";
}
constexpr char kCheckBox[] =
    "    object BooleanControllerFactory: TBooleanControllerFactory\r\n"
    "      ControllerType = bctCheckBox\r\n    end\r\n";

class SwitchesTest : public GuestCardTest {
 protected:
  SwitchesTest() : GuestCardTest(DescribeTables) {}
  void SetUp() override {
    GuestCardTest::SetUp();
    AddFrame(kDocumentFrame,
             "object Frame_DOCUMENT: TFrame\r\n  Width = 460\r\n  Height = 110\r\n" +
                 EditFrame("DBEditFrame_DocType", "EXTERNAL.DataSource_Main", "КодВидДок", 4) +
                 Loader("ControlLoader_DocumentIssuedBy", kDocumentIssuedByFrame, 50) + "end\r\n");
    AddFrame(kEnteredFrame, "object Frame_Entered: TFrame\r\n  Width = 460\r\n  Height = 60\r\n" +
                                Loader("ControlLoader_IsEntered", kIsEnteredFrame, 4) + "end\r\n");
    AddFrame(
        kRegRFFrame,
        "object Frame_REG_RF: TFrame\r\n  Width = 460\r\n  Height = 200\r\n"
        "  object MemoryDataSet_IsRussianAddress: TMemoryDataSet\r\n    Active = True\r\n"
        "    object TableSpecFactory: TTableSpecFactory\r\n      TableName = 'V'\r\n"
        "      object FieldSpecFactory0: TFieldSpecFactory\r\n"
        "        DomainName = 'АдресРФ'\r\n        TypeId = indBoolean\r\n"
        "        DisplayWidth = 1\r\n        CanInput = True\r\n        CanEdit = True\r\n"
        "      end\r\n    end\r\n  end\r\n"
        "  object DataSource_IsRussianAddress: TDataSource\r\n"
        "    DataSet = MemoryDataSet_IsRussianAddress\r\n  end\r\n"
        "  object VirtualFieldsLink_IsRussianAddress: TVirtualFieldsLink\r\n"
        "    MasterDataSource = EXTERNAL.DataSource_Main\r\n"
        "    VirtualFieldsDataSource = DataSource_IsRussianAddress\r\n  end\r\n" +
            EditFrame("DBEditFrame_Document", "EXTERNAL.DataSource_Main", "ДокумРФ", 4) +
            EditFrame("DBEditFrame_IsRussianAddress", "DataSource_IsRussianAddress", "АдресРФ", 48,
                      kCheckBox) +
            EditFrame("DBEditFrame_Address", "EXTERNAL.DataSource_Main", "КодАдреса", 92) +
            EditFrame("DBEditFrame_ForeignAddress", "EXTERNAL.DataSource_Main", "КодИнАдрес", 92) +
            "end\r\n");
    Add("GR_DOC", {{"Код", 1}, {"КодВидДок", 21}, {"КодГруппы", 49}});
    Add("GR_DOC", {{"Код", 2}, {"КодВидДок", 30}, {"КодГруппы", 51}});
  }

  // A document or registration card with the issuing authority switched.
  TFHSwitchFieldsByVirtualFlag* IssuedBy(GuestCard& Card, TDocumentIssuedByValidatorClass Validator,
                                         bool Required) {
    return InstallDocumentIssuedByVirtualFields(
        Card.form.get(), "ControlLoader_DocumentIssuedBy",
        SwitchClass<TFHSwitchFieldsByVirtualFlag_IssuedBy>, Validator, Required,
        GetFieldSwitcherByVirtualFlagFieldNames(kIssuedByCodeField, kIssuedByTextField));
  }
  GuestCard Document(int RecNo, TRowCommand Command = ROW_MODIFY) {
    return OpenCard("DOCUMENT", kDocumentFrame, Command, RecNo);
  }
};

// The frames the switch shows, and the flag.
struct Shown {
  bool flag;
  bool trueShown;
  bool falseShown;
  bool operator==(const Shown&) const = default;
};
Shown Of(TFHSwitchFieldsByVirtualFlag* s) {
  return {s->Flag(), s->TrueFrame()->Visible(), s->FalseFrame()->Visible()};
}
void PrintTo(const Shown& s, std::ostream* os) {
  *os << "{flag " << s.flag << ", true shown " << s.trueShown << ", false shown " << s.falseShown
      << "}";
}

TEST_F(SwitchesTest, TheFlagFollowsTheFieldThatHoldsAValue) {
  // Stored records: the issuing authority's default is the dictionary
  // choice (false), the representative's a foreign person (true).
  Add("DOCUMENT", {{"КодДокум", 1}, {"КодВидДок", 5}, {"КемВыдан", "ОВД района"}});
  Add("DOCUMENT", {{"КодДокум", 2}, {"КодВидДок", 5}, {"КодОргФМС", 7}});
  Add("DOCUMENT", {{"КодДокум", 3}, {"КодВидДок", 5}});
  Add("LEG_REPR", {{"КодЗакПред", 1}, {"КодЛица", 4}});
  Add("LEG_REPR", {{"КодЗакПред", 2}, {"КодЛицаРФ", 4}});
  Add("LEG_REPR", {{"КодЗакПред", 3}});
  struct Case {
    const char* what;
    const char* table;
    int row;
    Shown shown;
  };
  for (const Case& c : {Case{"typed authority", "DOCUMENT", 1, {true, true, false}},
                        Case{"chosen authority", "DOCUMENT", 2, {false, false, true}},
                        Case{"no authority: default", "DOCUMENT", 3, {false, false, true}},
                        Case{"foreign person", "LEG_REPR", 1, {true, true, false}},
                        Case{"Russian citizen", "LEG_REPR", 2, {false, false, true}},
                        Case{"nobody: default", "LEG_REPR", 3, {true, true, false}}}) {
    SCOPED_TRACE(c.what);
    const bool document = std::string(c.table) == "DOCUMENT";
    GuestCard card =
        OpenCard(c.table, document ? kDocumentFrame : kLegalRepresentativeFrame, ROW_MODIFY, c.row);
    TFHSwitchFieldsByVirtualFlag* s = document
                                          ? IssuedBy(card, nullptr, true)
                                          : InstallGuestcoreFormHandlers_LegRepr(card.form.get());
    EXPECT_EQ(Of(s), c.shown);
  }
}

TEST_F(SwitchesTest, TypingChoosesTheSideAndBothValuesKeepTheFlag) {
  Add("LEG_REPR", {{"КодЗакПред", 1}});
  GuestCard card = OpenCard("LEG_REPR", kLegalRepresentativeFrame, ROW_MODIFY);
  TFHSwitchFieldsByVirtualFlag* s = InstallGuestcoreFormHandlers_LegRepr(card.form.get());
  card->Edit();
  struct Step {
    const char* field;
    Variant value;
    Shown shown;
  };
  for (const Step& step : {Step{"КодЛицаРФ", 4, {false, false, true}},
                           Step{"КодЛица", 5, {false, false, true}},  // both: kept
                           Step{"КодЛицаРФ", Null(), {true, true, false}},
                           Step{"КодЛицаРФ", 6, {true, true, false}},  // both again
                           Step{"КодЛица", Null(), {false, false, true}}}) {
    card.Field(step.field)->SetAsVariant(step.value);
    EXPECT_EQ(Of(s), step.shown) << step.field;
    // The chosen person is required, the other one not.
    EXPECT_EQ(IsFieldRequired(card.Field("КодЛица")), step.shown.flag);
    EXPECT_EQ(IsFieldRequired(card.Field("КодЛицаРФ")), !step.shown.flag);
  }
}

TEST_F(SwitchesTest, PostingClearsTheFieldThatIsNotChosen) {
  for (int row : {1, 2, 3})
    Add("DOCUMENT",
        {{"КодДокум", row}, {"КодВидДок", 5}, {"КемВыдан", "ОВД района"}, {"КодОргФМС", 7}});
  struct Case {
    int row;
    bool flag;
    bool active;
    bool textKept;
    bool codeKept;
  };
  // A switch that is not active hides both and keeps neither.
  for (const Case& c : {Case{1, true, true, true, false}, Case{2, false, true, false, true},
                        Case{3, true, false, false, false}}) {
    SCOPED_TRACE(c.row);
    {
      GuestCard card = Document(c.row);
      TFHSwitchFieldsByVirtualFlag* s = IssuedBy(card, nullptr, true);
      card->Edit();
      s->SetFlag(c.flag);
      s->SetActive(c.active);
      EXPECT_EQ(s->TrueFrame()->Visible(), c.active && c.flag);
      EXPECT_EQ(s->FalseFrame()->Visible(), c.active && !c.flag);
      card->Post();
    }
    EXPECT_EQ(!Stored("DOCUMENT", c.row, "КемВыдан").IsNull(), c.textKept);
    EXPECT_EQ(!Stored("DOCUMENT", c.row, "КодОргФМС").IsNull(), c.codeKept);
  }
}

TEST_F(SwitchesTest, DocumentsOfGroupFortyNineHaveATypedAuthorityOnly) {
  Add("DOCUMENT", {{"КодДокум", 1}, {"КодВидДок", 21}, {"КодОргФМС", 7}});
  Add("DOCUMENT", {{"КодДокум", 2}, {"КодВидДок", 5}});
  {
    // A stored record of the type: the box goes, the text shows.
    GuestCard card = Document(1);
    TFHSwitchFieldsByVirtualFlag* s = IssuedBy(card, nullptr, true);
    EXPECT_EQ(Of(s), (Shown{true, true, false}));
    EXPECT_FALSE(s->FlagFrame()->Visible());
    // Another type brings the box back and keeps the choice made.
    card->Edit();
    card.Field("КодВидДок")->SetAsInteger(5);
    EXPECT_TRUE(s->FlagFrame()->Visible());
    EXPECT_EQ(Of(s), (Shown{true, true, false}));
  }
  GuestCard card = Document(2);
  TFHSwitchFieldsByVirtualFlag* s = IssuedBy(card, nullptr, true);
  EXPECT_EQ(Of(s), (Shown{false, false, true}));
  card->Edit();
  card.Field("КодВидДок")->SetAsInteger(21);
  EXPECT_EQ(Of(s), (Shown{true, true, false}));
  EXPECT_FALSE(s->FlagFrame()->Visible());
}

TEST_F(SwitchesTest, DocumentsOfGroupFiftyOneHaveAForeignAddressOnly) {
  Add("DOCUMENT", {{"КодДокум", 100}, {"КодВидДок", 30}});
  Add("DOCUMENT", {{"КодДокум", 101}, {"КодВидДок", 1}});
  Add("REG_RF", {{"КодРегРФ", 1}, {"ДокумРФ", 100}});
  Add("REG_RF", {{"КодРегРФ", 2}, {"ДокумРФ", 101}});
  const auto check = [](GuestCard& card, TFHSwitchFieldsByVirtualFlag* s, bool russian) {
    GetIdleManager(card.form.get())->Perform();  // the frames follow at idle time
    EXPECT_EQ(Of(s), (Shown{russian, russian, !russian}));
    EXPECT_EQ(IsFieldEnabled(s->FlagField()), russian);
  };
  {
    GuestCard card = OpenCard("REG_RF", kRegRFFrame, ROW_MODIFY, 1);
    check(card, InstallGuestcoreFormHandlers_RegRF(card.form.get()), false);
  }
  GuestCard card = OpenCard("REG_RF", kRegRFFrame, ROW_MODIFY, 2);
  TFHSwitchFieldsByVirtualFlag* s = InstallGuestcoreFormHandlers_RegRF(card.form.get());
  check(card, s, true);
  card->Edit();
  card.Field("ДокумРФ")->SetAsInteger(100);
  check(card, s, false);
  // Another document frees the box; with no address the default is back.
  card.Field("ДокумРФ")->SetAsInteger(101);
  check(card, s, true);
}

TEST_F(SwitchesTest, ACommitReevaluatesTheAddressOnlyWhileADocumentCardIsOpen) {
  Add("DOCUMENT", {{"КодДокум", 101}, {"КодВидДок", 1}});
  Add("REG_RF", {{"КодРегРФ", 1}, {"ДокумРФ", 101}});
  GuestCard card = OpenCard("REG_RF", kRegRFFrame, ROW_MODIFY);
  TFHSwitchFieldsByVirtualFlag* s = InstallGuestcoreFormHandlers_RegRF(card.form.get());
  // The document's type changes elsewhere, as a document card would save it.
  const auto retype = [&](int type) {
    Owned<TDataSet> documents(Connection()->OpenDataSet("DOCUMENT", true));
    documents->Edit();
    documents->FieldByName("КодВидДок")->SetAsInteger(type);
    documents->Post();
    GetIdleManager(card.form.get())->Perform();
  };
  retype(30);
  EXPECT_TRUE(s->Flag()) << "no document card is open";
  EXPECT_TRUE(IsFieldEnabled(s->FlagField()));
  Owned<TForm> documentCard = MakeOwned<TForm>();
  CreateApplicationFormContext(documentCard.get(), kDocumentCardContext);
  retype(30);
  EXPECT_EQ(Of(s), (Shown{false, false, true}));
  EXPECT_FALSE(IsFieldEnabled(s->FlagField()));
}

TEST_F(SwitchesTest, EnteredStoresTwoOrOneAndOtherStatesShowUnticked) {
  Add("REGISTRY", {{"КодРег", 1}, {"СвязьИГ", 2}});
  Add("REGISTRY", {{"КодРег", 2}, {"СвязьИГ", 1}});
  Add("REGISTRY", {{"КодРег", 3}, {"СвязьИГ", 0}});
  Add("REGISTRY", {{"КодРег", 4}});
  struct Case {
    int row;
    bool shown;
    bool tick;
    int stored;
  };
  for (const Case& c : {Case{1, true, false, 1}, Case{2, false, true, 2}, Case{3, false, true, 2},
                        Case{4, false, true, 2}}) {
    SCOPED_TRACE(c.row);
    {
      GuestCard card = OpenCard("REGISTRY", kEnteredFrame, ROW_MODIFY, c.row);
      InstallIsEnteredVirtualField(card.form.get(), "СвязьИГ");
      TDataSet* flags =
          FindComponentOfClass<TVirtualFieldsLink>(card.form.get(), "VirtualFieldsLink_IsEntered")
              ->VirtualFieldsDataSet();
      TField* entered = flags->FieldByName(kIsEnteredFlag);
      EXPECT_EQ(!entered->IsNull() && entered->AsBoolean(), c.shown);
      flags->Edit();
      entered->SetAsBoolean(c.tick);
      EXPECT_EQ(card.Field("СвязьИГ")->AsInteger(), c.stored);
      card->Post();
    }
    EXPECT_EQ(Stored("REGISTRY", c.row, "СвязьИГ").ToInteger(), c.stored);
  }
}

TEST_F(SwitchesTest, ACardThatMayNotChangeShowsTheBoxesReadOnly) {
  Add("DOCUMENT", {{"КодДокум", 1}, {"КодВидДок", 5}});
  Add("LEG_REPR", {{"КодЗакПред", 1}});
  Add("REGISTRY", {{"КодРег", 1}, {"СвязьИГ", 2}});
  for (TRowCommand command : {ROW_MODIFY, ROW_VIEW}) {
    SCOPED_TRACE(int(command));
    const bool editable = command == ROW_MODIFY;
    GuestCard document = Document(1, command);
    EXPECT_EQ(IsFieldEnabled(IssuedBy(document, nullptr, true)->FlagField()), editable);
    GuestCard representative = OpenCard("LEG_REPR", kLegalRepresentativeFrame, command);
    EXPECT_EQ(IsFieldEnabled(
                  InstallGuestcoreFormHandlers_LegRepr(representative.form.get())->FlagField()),
              editable);
    GuestCard registration = OpenCard("REGISTRY", kEnteredFrame, command);
    InstallIsEnteredVirtualField(registration.form.get(), "СвязьИГ");
    TDataSet* flags = FindComponentOfClass<TVirtualFieldsLink>(registration.form.get(),
                                                               "VirtualFieldsLink_IsEntered")
                          ->VirtualFieldsDataSet();
    EXPECT_EQ(IsFieldEnabled(flags->FieldByName(kIsEnteredFlag)), editable);
  }
}

TEST_F(SwitchesTest, TheValidatorsAskForTheAuthorityWhereItIsDemanded) {
  Add("DOCUMENT", {{"КодДокум", 1}, {"КодВидДок", 5}});
  Add("DOCUMENT", {{"КодДокум", 2}, {"КодВидДок", 5}, {"КемВыдан", "ОВД района"}});
  Add("REGISTRY", {{"КодРег", 1}, {"КодВидДок", 13}});
  Add("REGISTRY", {{"КодРег", 2}, {"КодВидДок", 39}});
  Add("REGISTRY", {{"КодРег", 3}, {"КодВидДок", 2}});
  struct Case {
    const char* table;
    int row;
    TDocumentIssuedByValidatorClass validator;
    bool required;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"DOCUMENT", 1, ValidatorClass<TFVDocumentIssuedBy>, true, _SDocumentIssuedByRequired},
      {"DOCUMENT", 2, ValidatorClass<TFVDocumentIssuedBy>, true, ""},
      {"REGISTRY", 1, ValidatorClass<TFVRegistryConfirmingDocumentIssuedBy>, false,
       _SConfirmingDocumentIssuedByRequired},
      {"REGISTRY", 2, ValidatorClass<TFVRegistryConfirmingDocumentIssuedBy>, false, ""},
      {"REGISTRY", 3, ValidatorClass<TFVRegistryConfirmingDocumentIssuedBy>, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.row));
    GuestCard card = OpenCard(c.table, kDocumentFrame, ROW_MODIFY, c.row);
    IssuedBy(card, c.validator, c.required);
    ShownMessages shown;
    const bool refused = [&] {
      try {
        GetRecordController(card.record.get())->ValidateRecord();
      } catch (const EAbort&) {
        return true;
      }
      return false;
    }();
    EXPECT_EQ(refused, !c.refusal.empty());
    EXPECT_EQ(shown.texts,
              c.refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.refusal});
  }
}

TEST_F(SwitchesTest, TheIssuingAuthorityPanelOnACard) {
  Add("DOCUMENT", {{"КодДокум", 1}, {"КодВидДок", 5}, {"КемВыдан", "ОВД района Хамовники"}});
  GuestCard card = Document(1);
  TFHSwitchFieldsByVirtualFlag* s = IssuedBy(card, nullptr, true);
  card.form->Show();
  const QImage shot = card.form->Widget()->grab().toImage();
  TempDir dir;
  EXPECT_TRUE(shot.save(QString::fromStdString(dir / "issued_by.png")));
  // The box stands left of the shown text field, inside the panel.
  EXPECT_LT(s->FlagFrame()->Left() + s->FlagFrame()->Width(), s->TrueFrame()->Left() + 1);
  card.form->Close();
}

// The representative's card lists the registrations of the foreign guests
// he represents in its section "Регистрация ИГ": counted for his record
// only, and shown in a tab with their number.
TEST_F(SwitchesTest, TheRepresentativesCardShowsTheRegistrationsHeRepresents) {
  Add("LEG_REPR", {{"КодЗакПред", 1}, {"КодЛица", 4}});
  Add("LEG_REPR", {{"КодЗакПред", 2}, {"КодЛицаРФ", 4}});
  Add("LEG_REPR", {{"КодЗакПред", 3}, {"КодЛица", 5}});
  for (int row : {1, 2, 3})
    Add("REGISTRY", {{"КодРег", row}, {"КодЗакПред", row == 3 ? 2 : 1}});
  Add("REGISTRY", {{"КодРег", 4}});
  GuestCard card = OpenCard("LEG_REPR", kLegalRepresentativeFrame, ROW_MODIFY);
  InstallGuestcoreFormHandlers_LegRepr(card.form.get());
  TSectionList* list = FindSectionList(card.form.get(), 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(FindSectionList(card.form.get(), 1), nullptr);
  ASSERT_EQ(list->Sections().size(), 1u);
  auto* registrations = As<TSection_Browser>(list->Sections()[0]);
  ASSERT_NE(registrations, nullptr);
  EXPECT_EQ(registrations->Caption(), "Регистрация ИГ");
  EXPECT_EQ(registrations->TableName(), "REGISTRY");
  EXPECT_EQ(registrations->Connection(), Connection());
  ASSERT_NE(registrations->Request(), nullptr);
  EXPECT_NE(registrations->ClickControl(), nullptr) << "the button stands in the list";
  card.form->Show();
  registrations->SetShowInTab(true);
  ASSERT_NE(registrations->Sheet(), nullptr);
  struct Case {
    int row;
    bool found;
    const char* tab;
  };
  for (Case c : {Case{3, false, "Регистрация ИГ"}, Case{2, true, "Регистрация ИГ (1)"},
                 Case{1, true, "Регистрация ИГ (2)"}}) {
    card.list->SetRecNo(c.row);
    card->SetRecNo(c.row);
    EXPECT_EQ(registrations->DataExists(true), c.found) << c.row;
    list->ForceRefreshAll();
    EXPECT_EQ(registrations->Status(), c.found ? SECTION_CHECKED : SECTION_UNCHECKED) << c.row;
    EXPECT_EQ(registrations->Sheet()->Caption(), c.tab);
  }
  Draw(card.form.get(), "legal_representative_card.png");
  registrations->SetShowInTab(false);
}

}  // namespace
