// A table browser on a shown form over engine tables through the test
// connection: the registration cards of the card tests (REGCARDS, whose
// room number КОМНАТА is summable here), "stations" left empty. The
// framework's defaults are installed (record cards, the row-command
// performer); message boxes are answered OK and remembered.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "tests/uiframework/forms/cards/card_schema.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/row_command_forms.h"

namespace browsertest {

inline TSchemaDef* BrowserSchema(const std::string& folder) {
  TSchemaDef* d = cardtest::CardSchema(folder);
  d->FindFieldAddr("КОМНАТА")->PutFieldVisual(kVisRight | kVisSummable);
  return d;
}

// Adds registration card `n` (room 100 + n, surname "Гость n").
inline void AddCard(dbtest::EngineDb& db, int32_t n) {
  const std::string surname = os::AnsiToOem("Гость " + std::to_string(n));
  dbtest::EngineDb::Add(db.Table("REGCARDS"), {{"НОМЕР", n}, {"КОМНАТА", 100 + n}},
                        {{"ФАМИЛИЯ", surname.c_str()}});
}

class BrowserTest : public WidgetsTest {
 protected:
  void SetUp() override {
    StartComponentLoader();
    InstallFormsLibrary(true);
    InstallAppEventHandler(kEvPrepareRowCommandForm, noteCard_);
    card = nullptr;
    saved_ = MessageBoxWindowProc;
    shown.clear();
    MessageBoxWindowProc = [](const std::string& text, int, int) {
      shown.push_back(text);
      return kMbResultOk;
    };
  }
  void TearDown() override {
    form.reset();
    MessageBoxWindowProc = saved_;
    RemoveAppEventHandler(kEvPrepareRowCommandForm, noteCard_);
    InstallFormsLibrary(false);
    StopComponentLoader();
  }

  // A browser on a shown form over Table of `connection`, opened.
  TTableBrowser* Open(TCustomConnection* Connection, const std::string& Table) {
    form = MakeOwned<TForm>();
    form->SetBounds(0, 0, 640, 420);
    browser = new TTableBrowser(form.get());
    browser->SetParent(form.get());
    browser->SetAlign(alClient);
    browser->SetConnection(Connection);
    browser->SetTableName(Table);
    form->Show();
    browser->GetDataSet()->Open();
    QCoreApplication::processEvents();
    return browser;
  }

  // Runs Act once the next modal loop (or any event loop) runs.
  static void Soon(const std::function<void()>& Act) { QTimer::singleShot(0, Act); }

  static inline std::vector<std::string> shown;
  // The last record card a row command made.
  static inline TForm* card = nullptr;
  Owned<TForm> form;
  TTableBrowser* browser = nullptr;

 private:
  TMessageBoxWindowProc saved_ = nullptr;
  const TComEventHandler noteCard_ = ProcToEventHandler([](void*, TComEvent& event) {
    card = static_cast<TEvent_RowCommandForm*>(event.Data)->Form;
  });
};

}  // namespace browsertest
