// Linked texts: the tables whose text a browser's table reaches through a
// key of the same field class, the list the user picks from and the text
// that opens.
#include "uiframework/forms/browser/text_link.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "dblayer/bindata/bindata_fields.h"
#include "dblayer/bindata/tbd_names.h"
#include "platform/classes/actions.h"
#include "platform/widgets/dbgrids.h"
#include "tests/uiframework/forms/browser/browser_fixture.h"

namespace {

// The registration cards with two more tables: STAYS, whose НОМЕР is a key
// field of the card number's class, and CARDNOTE, which keeps a memo per
// card number (its unique key), and CARDTEXT (below).
TSchemaDef* NotesSchema(const std::string& folder) {
  TSchemaDef* d = browsertest::BrowserSchema(folder);
  tpSchemaField* number = d->FindFieldAddr("НОМЕР");
  tpSchemaField* memo =
      dbtest::AddSchemaField(d, new tpSchemaField(d), "ЗАМЕТКИ", "Заметки", indMemo, 10);
  TSubSchema* stays = dbtest::AddTable(d, "STAYS", "Проживание", kSubKindEngine);
  dbtest::Use(stays, number, kSfKey);
  dbtest::Use(stays, d->FindFieldAddr("КОМНАТА"), kSfData);
  TSubSchema* notes = dbtest::AddTable(d, "CARDNOTE", "Заметки к картам", kSubKindEngine);
  dbtest::Use(notes, number, kSfUnique);
  dbtest::Use(notes, memo, kSfData);
  // CARDTEXT keeps a text per card number in its binary data: a text table.
  TSubSchema* texts = dbtest::AddTable(d, "CARDTEXT", "Тексты к картам", kSubKindEngine);
  dbtest::Use(texts, number, kSfUnique);
  for (const char* name : {kBinDataStartField, kBinDataStoredSizeField, kBinDataCrcField}) {
    tpSchemaField* f = dbtest::AddSchemaField(d, new tpSchemaField(d), name, name, indLongInt, 4);
    dbtest::Use(texts, f, kSfData, name == kBinDataStartField ? kTextIdAlias : "");
  }
  return d;
}

class TextLink : public browsertest::BrowserTest {
 protected:
  dbtest::EngineDb db{&NotesSchema};
  TDBSelectConnection connection{db.db};
};

TEST_F(TextLink, AMemoOfAnotherTableWithAKeyOfTheSameClassIsOffered) {
  Open(&connection, "STAYS");
  std::vector<TLinkedText> texts = FindLinkedTexts(browser);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].Field, "НОМЕР");
  EXPECT_EQ(texts[0].Title, "Заметки к картам");
  EXPECT_EQ(texts[0].Table, "CARDNOTE");
  EXPECT_EQ(texts[0].TextField, "ЗАМЕТКИ");
  EXPECT_EQ(texts[0].KeyField, "НОМЕР");
  // A text table offers its virtual text field under the name its datasets
  // and requests know it by.
  EXPECT_EQ(texts[1].Table, "CARDTEXT");
  EXPECT_EQ(texts[1].TextField, "Текст");
  EXPECT_EQ(texts[1].KeyField, "НОМЕР");
  Open(&connection, "REGCARDS");
  EXPECT_TRUE(FindLinkedTexts(browser).empty()) << "its card number is no key field";
}

TEST_F(TextLink, TheChosenTextOpens) {
  Open(&connection, "STAYS");
  browser->Action(tbcTextLink)->Update();
  EXPECT_FALSE(browser->Action(tbcTextLink)->Enabled()) << "not on a desktop";
  static TEvent_OpenLinkedText opened;
  opened = {};
  const TComEventHandler open = ProcToEventHandler([](void*, TComEvent& event) {
    opened = *static_cast<TEvent_OpenLinkedText*>(event.Data);
    event.Handled = true;
  });
  InstallAppEventHandler(kEvOpenLinkedText, open);
  struct Case {
    const char *table, *textField;
  };
  for (const Case& c : {Case{"CARDNOTE", "ЗАМЕТКИ"}, Case{"CARDTEXT", "Текст"}}) {
    opened = {};
    std::string caption;
    Soon([&] {
      for (int i = 0; i < Screen()->FormCount(); ++i) {
        TCustomForm* list = Screen()->Forms(i);
        if (!list->Modal()) continue;
        caption = list->Caption();
        TDataSet* rows =
            As<TDBGrid>(FindComponentByName(list, "Grid", true))->DataSource()->DataSet();
        for (rows->First(); !rows->Eof(); rows->Next())
          if (rows->FieldByName("Таблица")->AsString() == c.table) break;
        list->SetModalResult(mrOk);
      }
    });
    ShowTextLink(browser);
    EXPECT_EQ(caption, _STextFieldsListCaption);
    EXPECT_EQ(opened.Browser, browser);
    EXPECT_EQ(opened.Table, c.table);
    EXPECT_EQ(opened.TextField, c.textField);
    EXPECT_EQ(opened.KeyField, "НОМЕР");
    EXPECT_EQ(opened.BrowserField, "НОМЕР");
  }
  RemoveAppEventHandler(kEvOpenLinkedText, open);
}

}  // namespace
