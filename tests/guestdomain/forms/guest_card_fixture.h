// Guest-domain record cards in tests: engine tables of a schema the test
// describes, cards built with CreateFormByCommand on a stored frame (the
// library's own or one the test gives by id), and the framework started as
// the program starts it. Until the package wiring attaches the guest
// handlers to real cards, tests attach them to these cards themselves.
// Cards can be drawn off screen into the test's folder (or
// KALO_PICTURES_DIR) for a look.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

#include "core/bus/bus.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/forms/guestcore_cnstr.h"
#include "guestdomain/forms/is_entered_flag.h"
#include "guestdomain/forms/issued_by_switch.h"
#include "platform/rtl/variant.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/forms/row_command_forms.h"

// The guest tables as the demo database describes them.
inline void DescribeGuestTables(TSchemaDef* d) {
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
}

// A card with the datasets it shows: the list it scrolls through and the
// record's own dataset (freed after the card).
struct GuestCard {
  Owned<TDataSet> list;
  Owned<TDataSet> record;
  Owned<tCommonViewEditForm> form;
  TDataSet* operator->() const { return record.get(); }
  TField* Field(const std::string& Name) const { return record->FieldByName(Name); }
};

class GuestCardTest : public WidgetsTest {
 protected:
  // Features: the database features of the connection ("DBFeatures").
  explicit GuestCardTest(const EngineConnection::Describe& Describe,
                         const std::string& Features = "")
      : db_(dbRoot_.path(), Describe, "ST1", Features) {}

  void SetUp() override {
    StartComponentLoader();
    StartTarqCommon();
    InstallAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerFrame));
    // Stored frames reach the database as the program's main form offers it.
    GlobalNameSpace()->Add(db_.Connection(), "DBC");
  }
  void TearDown() override {
    GlobalNameSpace()->Delete(db_.Connection());
    RemoveAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerFrame));
    frames_.clear();
    StopTarqCommon();
    StopComponentLoader();
  }

  // A stored frame of the test, in text form, under Id.
  static void AddFrame(const std::string& Id, const std::string& Text) { frames_[Id] = Text; }

  void Add(const char* Table, std::initializer_list<std::pair<const char*, Variant>> Values) {
    Owned<TDataSet> t(db_.Connection()->OpenDataSet(Table, true));
    t->Append();
    for (const auto& [name, value] : Values) t->FieldByName(name)->SetAsVariant(value);
    t->Post();
  }
  // The card of Command on row RecNo (from 1) of Table; ROW_INSERT appends a
  // new record instead.
  GuestCard OpenCard(const char* Table, const std::string& Frame, TRowCommand Command,
                     int RecNo = 1) {
    GuestCard card;
    card.list.reset(db_.Connection()->OpenDataSet(Table, true));
    card.record.reset(db_.Connection()->OpenDataSet(Table, true));
    if (Command == ROW_INSERT) {
      card.record->Append();
    } else {
      card.list->SetRecNo(RecNo);
      card.record->SetRecNo(RecNo);
    }
    card.form.reset(CreateFormByCommand(card.list.get(), card.record.get(), Frame, Command));
    return card;
  }
  // A fresh read of a stored value; Null for an empty one.
  Variant Stored(const char* Table, int RecNo, const char* Field) {
    Owned<TDataSet> t(db_.Connection()->OpenDataSet(Table, true));
    t->SetRecNo(RecNo);
    TField* field = t->FieldByName(Field);
    return field->IsNull() ? Null() : field->AsVariant();
  }
  TMeridDB_Connection* Connection() const { return db_.Connection(); }

  // The guest domain's wiring.
  static void WireGuestcore(bool Install) { SetupGuestcoreHandlers(Install); }
  // A shown form of Width x Height filled by a browser of Table, opened;
  // Browser is the form's.
  Owned<TForm> BrowserForm(const char* Table, int Width, int Height, TTableBrowser*& Browser) {
    auto form = MakeOwned<TForm>();
    form->SetBounds(0, 0, Width, Height);
    Browser = new TTableBrowser(form.get());
    Browser->SetParent(form.get());
    Browser->SetAlign(alClient);
    Browser->SetConnection(db_.Connection());
    Browser->SetTableName(Table);
    form->Show();
    Browser->GetDataSet()->Open();
    return form;
  }
  // The card shown and drawn into Name; the image is returned for checks.
  QImage Draw(TForm* Form, const std::string& Name) {
    Form->Show();
    QCoreApplication::processEvents();
    QImage image = Form->Widget()->grab().toImage();
    const char* keep = std::getenv("KALO_PICTURES_DIR");
    const std::string path = (keep != nullptr ? std::string(keep) : pictures_.path()) + "/" + Name;
    EXPECT_TRUE(image.save(QString::fromStdString(path))) << path;
    return image;
  }

 private:
  static void AnswerFrame(void*, TComEvent& event) {
    auto* data = static_cast<TEvent_GetComponentStream*>(event.Data);
    auto found = frames_.find(data->LayoutId);
    if (found == frames_.end()) return;
    data->Result = FormStream(found->second).release();
    event.Handled = true;
  }

  static inline std::map<std::string, std::string> frames_;
  TempDir dbRoot_;
  EngineConnection db_;
  TempDir pictures_;
};

// Cards over the guest tables of the demo database, one card at a time.
class GuestTablesCardTest : public GuestCardTest {
 protected:
  GuestTablesCardTest() : GuestCardTest(DescribeGuestTables) {}
  void TearDown() override {
    card = {};
    GuestCardTest::TearDown();
  }
  TField* F(const char* Name) { return card.Field(Name); }

  GuestCard card;
};
