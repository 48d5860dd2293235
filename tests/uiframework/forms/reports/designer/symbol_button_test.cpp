// The special symbol button of the field editor over a print-commands table
// of engine tables: only the special symbols are offered, the chosen one is
// inserted between "#" signs, and an empty choice shows the error and the
// window again.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/os/codepage.h"
#include "platform/widgets/message_dialog.h"
#include "platform/widgets/stdctrls.h"
#include "tests/support/modal_script.h"
#include "tests/support/window_shot.h"
#include "tests/uiframework/forms/browser/browser_fixture.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/reports/designer/insert_buttons.h"

namespace {

// Builds a small print-commands table in the engine and plays the button's whole dialogue over it.
// The fixture creates the database from this schema, AddCommand fills the rows, and a handler
// joins the button to an edit box and the connection. A click opens modal windows, which the
// ModalScript steps answer in turn: they pick a row or confirm an error. The result is read from
// the edit's text once Click returns.
TSchemaDef* CommandsSchema(const std::string& folder) {
  auto* d = new TSchemaDef;
  d->PutDataBaseName("REPORTS");
  d->PutDataBasePath(folder);
  const auto field = [&](const char* name, const char* title, DataType type, uint16_t size) {
    return dbtest::AddSchemaField(d, new tpSchemaField(d), name, title, type, size);
  };
  TSubSchema* commands = dbtest::AddTable(d, "PCMDS", "Команды печати", kSubKindEngine);
  dbtest::Use(commands, field("КодКоманды", "Код", indLongInt, 11), kSfMain | kSfUnique);
  constexpr uint32_t kShown = kSfData | kSfShowInGrid;
  dbtest::Use(commands, field("Название", "Название", indASCII, 30), kShown);
  dbtest::Use(commands, field("СимвКоманд", "Символы", indASCII, 10), kShown);
  dbtest::Use(commands, field("Спецсимвол", "Спецсимвол", indBoolean, 1), kShown);
  return d;
}

class SpecSymbolButton : public browsertest::BrowserTest {
 protected:
  void AddCommand(int32_t code, const char* title, const char* symbols, bool special) {
    // The table object and its record are shared between calls, so a row is filled in completely
    // before it is added.
    tTabSelect* t = db.Table("PCMDS");
    t->ClearDomain();
    t->Record()->SetField(t->Record()->FieldFromName("КодКоманды"), &code);
    // Texts are kept in the OEM code page.
    for (auto [name, value] : {std::pair{"Название", title}, {"СимвКоманд", symbols}}) {
      const int16_t n = t->Record()->FieldFromName(name);
      const std::string oem = os::AnsiToOem(value);
      // The buffer has the field's full length and starts as zeros. At most one byte less is
      // copied, so a longer text is cut and a closing zero remains.
      std::string text(t->Record()->FieldLen(n), '\0');
      std::copy_n(oem.begin(), std::min(text.size() - 1, oem.size()), text.begin());
      t->Record()->SetField(n, text.data());
    }
    // SetField receives only an address, so the variable must have the width of the stored value:
    // one byte here, four for the code.
    const uint8_t flag = special ? 1 : 0;
    t->Record()->SetField(t->Record()->FieldFromName("Спецсимвол"), &flag);
    t->AddDomain();
  }
  // The connection is built from db.db, so db must be declared first; it is then also destroyed
  // last.
  dbtest::EngineDb db{&CommandsSchema};
  TDBSelectConnection connection{db.db};
};

TEST_F(SpecSymbolButton, OffersTheSpecialSymbolsAndInsertsTheChosenOne) {
  // The three rows cover the cases: a special symbol, an ordinary one that must not be offered,
  // and a special one with no symbols, which leads to the error.
  AddCommand(1, "Жирный", "B", true);
  AddCommand(2, "Сброс", "R", false);
  AddCommand(3, "Пустой", "", true);
  TButton* button = new TButton();
  Owned<TEdit> edit = MakeOwned<TEdit>();
  edit->SetText("ab");
  // Puts the caret between "a" and "b", so that the result shows where the text goes in.
  edit->SetSelStart(1);
  new tSpecSymbButtonHandler(button, edit.get(), &connection);
  std::vector<std::string> offered;
  std::string caption;
  int selectedColumn = -1;
  bool errorShown = false;
  auto grid = [](TCustomForm* form) {
    return As<TTableBrowserForm>(form)->Browser()->Grid();
  };
  auto dataSet = [](TCustomForm* form) {
    return As<TTableBrowserForm>(form)->Browser()->GetDataSet();
  };
  // Leaves the data set on the first matching row, which is the row that OK then takes. If none
  // matches, the test fails but the script goes on and closes the window.
  auto moveTo = [&](TCustomForm* form, const std::string& symbols) {
    TDataSet* ds = dataSet(form);
    for (ds->First(); !ds->Eof(); ds->Next())
      if (ds->FieldByName("СимвКоманд")->AsString() == symbols) return;
    ADD_FAILURE() << symbols;
  };
  // One click runs all three steps: the choice, the error box, and the choice shown again.
  ModalScript script({[&](TCustomForm* form) {
                        caption = form->Caption();
                        selectedColumn = grid(form)->SelectedIndex();
                        TDataSet* ds = dataSet(form);
                        // This walk ends past the last row, so a row has to be selected afterwards
                        // before OK.
                        for (ds->First(); !ds->Eof(); ds->Next())
                          offered.push_back(ds->FieldByName("Название")->AsString());
                        WindowShot(form, "spec_symbol_choice.png");
                        moveTo(form, "");
                        form->SetModalResult(mrOk);
                      },
                      [&](TCustomForm* box) {
                        errorShown = true;
                        box->SetModalResult(mrOk);
                      },
                      [&](TCustomForm* form) {
                        moveTo(form, "B");
                        form->SetModalResult(mrOk);
                      }});
  button->Click();
  EXPECT_EQ(caption, "Справочник команд печати");
  EXPECT_EQ(selectedColumn, 1);
  EXPECT_EQ(offered, (std::vector<std::string>{"Жирный", "Пустой"}));
  EXPECT_TRUE(errorShown);
  // "#B#" was inserted at position 1 and both letters stayed. The refused empty choice left no
  // "##" behind.
  EXPECT_EQ(edit->Text(), "a#B#b");

  // Cancelling the choice must leave the text as it was, with no error box: the script has a step
  // for just one window.
  ModalScript cancel({[&](TCustomForm* form) { form->SetModalResult(mrCancel); }});
  button->Click();
  EXPECT_EQ(edit->Text(), "a#B#b");
  // The button is a plain pointer, unlike the edit, and is deleted while the edit and the
  // connection still exist.
  delete button;
}

}  // namespace
