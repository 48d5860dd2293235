// The document card on the demo database: the expiry date of documents
// that have none, and the document types offered by the field from which
// the card was opened.
#include "guestdomain/forms/document_card.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/bus/bus.h"
#include "dblayer/requests/requests.h"
#include "guestdomain/forms/issued_by_switch.h"
#include "platform/widgets/forms.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/picture_ink.h"
#include "tests/support/shown_messages.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/record_control.h"
#include "uiframework/requests/request_list.h"

namespace {

TDateTime Day(int Y, int M, int D) {
  TDateTime day = 0;
  TryEncodeDate(Y, M, D, day);
  return day;
}

// The guest domain's handlers on a document card.
void AttachDocumentHandlers(tCommonViewEditForm* Card) { new TFHDocument(Card); }

class DocumentCardTest : public GuestTablesCardTest {
 protected:
  void SetUp() override {
    GuestTablesCardTest::SetUp();
    // Type 10 has no expiry; types 11 to 16 stand for the groups of the
    // opening fields, 12 in two of them; 17 is in no group.
    for (int type = 10; type <= 17; ++type)
      Add("S_DOCUM", {{"КодВидДок", type}, {"ВидДокум", "Вид " + std::to_string(type)}});
    for (auto [type, group] :
         {std::pair{10, 57}, {11, 1}, {12, 2}, {12, 5}, {14, 5}, {15, 60}, {16, 35}})
      Add("GR_DOC", {{"КодВидДок", type}, {"КодГруппы", group}});
  }
  // A document card with its handlers, the document of the type and expiry
  // given.
  void OpenDocumentCard(int Type, const Variant& Expiry) {
    Add("DOCUMENT", {{"КодВидДок", Type},
                     {"НомерДокум", "123456"},
                     {"КемВыдан", "ОВД Тверского района"},
                     {"СрокДейств", Expiry}});
    card = OpenCard("DOCUMENT", kDocumentFrame, ROW_MODIFY);
    card->Edit();
    AttachDocumentHandlers(card.form.get());
  }
  bool ExpiryEnabled() { return IsFieldEnabled(F("СрокДейств")); }
  // The types the card's type choice offers when a choice of Field on a
  // dataset of Table opened the list of documents (with Context held by the
  // application when given); every type when the choice keeps its request.
  std::set<int> OfferedTypes(const char* Table, const char* Field, const char* Context) {
    TCustomConnection* Connection = this->Connection();
    Owned<TDataSet> origin(OpenTable(Connection, Table));
    TDataSource source;
    source.SetDataSet(origin.get());
    Owned<TDBObjectChoice> opener(new TDBObjectChoice(nullptr));
    opener->SetDataSource(&source);
    opener->SetFieldName(Field);
    TContext* held = Context != nullptr ? AddContext(Application(), Context) : nullptr;

    Owned<TDataSet> list(OpenTable(Connection, "DOCUMENT"));
    CreateBegetter(opener.get(), list.get(), BegetterRelation_Other);
    Owned<TDataSet> record(OpenTable(Connection, "DOCUMENT"));
    GetRecordController(list.get())->set_Editing(GetRecordController(record.get()));
    GetRecordController(record.get())->set_Scrolling(GetRecordController(list.get()));
    Owned<tCommonViewEditForm> form(
        CreateFormByCommand(list.get(), record.get(), kDocumentFrame, ROW_MODIFY));
    AttachDocumentHandlers(form.get());
    if (held != nullptr) FreeObject(held);

    auto* frame = FindComponentOfClass<TDBEditFrame>(form.get(), "DBEditFrame_DocType");
    // The framework's chooser of the type, as the schema links the field.
    auto* choice = As<TDBObjectChoice>(frame->GetControl());
    EXPECT_NE(choice, nullptr);
    if (choice == nullptr) return {};
    std::set<int> offered;
    const int at = choice->RequestList()->IndexOf(kDocumentTypeGroupsRequest);
    Owned<TDataSet> types(
        at < 0 ? OpenTable(Connection, "S_DOCUM")
               : SelectByRequest(Connection, "S_DOCUM",
                                 static_cast<tRootReq*>(choice->RequestList()->GetObject(at))));
    for (types->First(); !types->Eof(); types->Next())
      offered.insert(types->FieldByName("КодВидДок")->AsInteger());
    return offered;
  }
};

TEST_F(DocumentCardTest, ADocumentWithoutExpiryLosesItsDateWhenChosenOrPosted) {
  const TDateTime expiry = Day(2031, 1, 1);
  OpenDocumentCard(10, expiry);
  EXPECT_FALSE(ExpiryEnabled());
  EXPECT_EQ(F("СрокДейств")->AsDateTime(), expiry) << "opening keeps the stored date";
  F("КодВидДок")->SetAsInteger(11);
  EXPECT_TRUE(ExpiryEnabled());
  EXPECT_EQ(F("СрокДейств")->AsDateTime(), expiry) << "a type with an expiry keeps it";
  F("КодВидДок")->SetAsInteger(10);
  EXPECT_FALSE(ExpiryEnabled());
  EXPECT_TRUE(F("СрокДейств")->IsNull()) << "choosing a type without expiry clears it";

  card->Cancel();
  card->Edit();
  EXPECT_EQ(F("СрокДейств")->AsDateTime(), expiry);
  {
    ShownMessages shown;
    card->Post();
    EXPECT_TRUE(shown.texts.empty()) << shown.texts.front();
  }
  EXPECT_TRUE(Stored("DOCUMENT", 1, "СрокДейств").IsNull()) << "the post clears it";
}

TEST_F(DocumentCardTest, TheCardIsDrawn) {
  OpenDocumentCard(11, Day(2031, 1, 1));
  QImage image = Draw(card.form.get(), "document_card.png");
  EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height() / 2)));
}

TEST_F(DocumentCardTest, TheTypesOfferedFollowTheOpeningField) {
  Add("DOCUMENT", {{"КодВидДок", 17}});
  const std::set<int> every = {10, 11, 12, 13, 14, 15, 16, 17};
  struct Case {
    const char* table;
    const char* field;
    const char* context;
    std::set<int> offered;
  };
  const Case cases[] = {
      {"REGISTRY", "ДокумИГ", kForeignIdentityDocumentContext, {12}},
      {"REGISTRY", "ДокумИГ", kStatelessIdentityDocumentContext, {12, 14}},
      {"REGISTRY", "ДокумИГ", nullptr, every},
      {"REGISTRY", "ДокПрСтор", nullptr, {11, 12}},
      {"HOSTSIDE", "КодДокум", nullptr, {11, 12}},
      {"REGISTRY", "ДокПодтПол", nullptr, {15}},
      {"HOSTSIDE", "ДокПодтПол", nullptr, {15}},
      {"REG_RF", "ДокумРФ", nullptr, {16}},
      {"REG_RF", "КодАдреса", nullptr, every},
      {"LEG_REPR", "КодДокум", nullptr, every},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OfferedTypes(c.table, c.field, c.context), c.offered)
        << c.table << " " << c.field << " " << (c.context != nullptr ? c.context : "");
  }
}

TEST(DocumentTypeGroupsTest, TheTableIsComparedWithoutCaseTheFieldExactly) {
  EXPECT_EQ(GetDocumentTypeGroupsByOrigin("hostside", "КодДокум"), (std::vector<uint16_t>{1, 2}));
  EXPECT_TRUE(GetDocumentTypeGroupsByOrigin("HOSTSIDE", "кодДокум").empty());
}

}  // namespace
