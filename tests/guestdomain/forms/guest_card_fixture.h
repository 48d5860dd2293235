// Record cards of the guest domain on the demo database: the framework
// started as the program starts it, rows written through engine table
// datasets, a card built from its frame for a row command, and the card
// drawn off screen into the test's folder (or KALO_PICTURES_DIR) for a look.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>

#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/fields.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/demo_root.h"
#include "tests/support/engine_connection.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/input/record_control.h"

class GuestCardTest : public WidgetsTest {
 protected:
  void SetUp() override {
    StartComponentLoader();
    StartTarqCommon();
    // Stored frames reach the database as the program's main form offers it.
    GlobalNameSpace()->Add(db.Connection(), "DBC");
  }
  void TearDown() override {
    card.reset();
    record.reset();
    list.reset();
    GlobalNameSpace()->Delete(db.Connection());
    StopTarqCommon();
    StopComponentLoader();
  }

  // A new row of Table with the values given.
  void Add(const char* Table, std::initializer_list<std::pair<const char*, Variant>> Values) {
    Owned<TMeridDB_Table> t(db.Connection()->OpenDataSet(Table, true));
    t->Append();
    for (const auto& [name, value] : Values) t->FieldByName(name)->SetAsVariant(value);
    t->Post();
  }
  // The document types and their groups.
  void AddTypeGroups(std::initializer_list<std::pair<int, int>> TypeGroups) {
    for (const auto& [type, group] : TypeGroups)
      Add("GR_DOC", {{"КодВидДок", type}, {"КодГруппы", group}});
  }

  // The card of Frame for the first row of Table, its record in edit (or,
  // for ROW_INSERT, a new one), shown.
  tCommonViewEditForm* OpenCard(const char* Table, const char* Frame,
                                TRowCommand Command = ROW_MODIFY) {
    list.reset(OpenTable(db.Connection(), Table));
    record.reset(OpenTable(db.Connection(), Table));
    if (Command == ROW_INSERT) {
      record->Append();
    } else {
      record->Edit();
    }
    card.reset(CreateFormByCommand(list.get(), record.get(), Frame, Command));
    return card.get();
  }
  void Show() {
    card->Show();
    QCoreApplication::processEvents();
  }
  TField* F(const char* Name) { return record->FieldByName(Name); }

  // The card drawn into Name; the image is returned for checks.
  QImage Draw(const std::string& Name) {
    Show();
    QImage image = card->Widget()->grab().toImage();
    const char* keep = std::getenv("KALO_PICTURES_DIR");
    const std::string path = (keep != nullptr ? std::string(keep) : dir.path()) + "/" + Name;
    EXPECT_TRUE(image.save(QString::fromStdString(path))) << path;
    return image;
  }

  TempDir dir;
  EngineConnection db{DemoRoot(dir), [](TSchemaDef*) {}, "ST1"};
  Owned<TDataSet> list;
  Owned<TDataSet> record;
  Owned<tCommonViewEditForm> card;
};
