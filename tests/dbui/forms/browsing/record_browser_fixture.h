// Record browsers over a real engine table: GUESTS with three guests, an
// open master dataset and its data source, the application's database
// connection answered, the user's inactivity on a test clock, and pictures
// saved into the test's folder (and into KALO_KEEP_PNG_DIR when set).
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <cstdlib>
#include <string>

#include "core/bus/bus.h"
#include "dbui/datasets/mdb_table.h"
#include "platform/classes/dataset.h"
#include "platform/os/ticks.h"
#include "platform/widgets/forms.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/input/idle_vcl.h"

namespace recordbrowsertest {

inline void Describe(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* t = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  // Of the four fields, SECRET alone lacks kSfShowInDetails, so tests can check that such a field
  // stays out of the details.
  dbtest::Use(t, field("ID", indLongInt, 11), kSfMain | kSfUnique | kSfShowInDetails);
  dbtest::Use(t, field("NAME", indASCII, 30), kSfData | kSfShowInDetails);
  dbtest::Use(t, field("SECRET", indASCII, 10), kSfData);
  dbtest::Use(t, field("ROOM", indASCII, 6), kSfData | kSfShowInDetails);
}

struct Guest {
  int Id;
  const char* Name;
  const char* Room;
};
inline constexpr Guest kGuests[] = {
    {1, "Иванов Пётр", "204"}, {2, "Смирнова Анна", "310"}, {3, "Кузнецов Олег", "115"}};

class RecordBrowserTest : public WidgetsTest {
 protected:
  RecordBrowserTest() {
    // The handler refers to this object, so the destructor has to remove it again.
    InstallAppEventHandler(kEvGetDataBaseConnection, Answer());
    {
      // The table used for writing is closed at the end of this block, before master opens and
      // finds the three guests in place.
      Owned<TMeridDB_Table> guests(db.Connection()->OpenDataSet("GUESTS", true));
      for (const Guest& g : kGuests) {
        guests->Append();
        guests->FieldByName("ID")->SetAsInteger(g.Id);
        guests->FieldByName("NAME")->SetAsString(g.Name);
        guests->FieldByName("SECRET")->SetAsString("тайна");
        guests->FieldByName("ROOM")->SetAsString(g.Room);
        guests->Post();
      }
    }
    master.reset(db.Connection()->OpenDataSet("GUESTS", true));
    master->SetName("Guests");
    source->SetName("GuestsSource");
    source->SetDataSet(master.get());
  }
  ~RecordBrowserTest() override {
    // Detaches the source from master before the members are destroyed. The check lets a test give
    // up the source earlier.
    if (source != nullptr) source->SetDataSet(nullptr);
    RemoveAppEventHandler(kEvGetDataBaseConnection, Answer());
  }
  // Builds the same handler on each call, from one function without captures and this object. That
  // is what lets the destructor remove the handler the constructor installed without keeping a
  // copy.
  TComEventHandler Answer() {
    return ProcToEventHandler(this, [](void* self, TComEvent& event) {
      static_cast<TEvent_GetDataBaseConnection*>(event.Data)->Connection =
          static_cast<RecordBrowserTest*>(self)->db.Connection();
      // Marks the request as answered, with this fixture's connection as the application's.
      event.Handled = true;
    });
  }
  // The user acted now; then the clock runs on by Ms and one idle pass runs.
  void Typed() { NoteUserActivity(); }
  // Moves the test clock without waiting. Typed() followed by After(500) gives one idle pass that
  // sees the user inactive for 500 milliseconds.
  void After(uint64_t Ms) {
    ticks.Advance(Ms);
    GetIdleManager(nullptr)->Perform();
  }
  void Save(TWinControl* Control, const std::string& Name) {
    // Lets waiting layout and paint events run first, so the picture shows the control's current
    // state.
    QCoreApplication::processEvents();
    const QImage image = Control->Widget()->grab().toImage();
    EXPECT_TRUE(image.save(QString::fromStdString(dir / Name)));
    // The second copy is optional: with the variable unset nothing more is written, and a failure
    // to save it does not fail the test.
    if (const char* keep = std::getenv("KALO_KEEP_PNG_DIR"))
      image.save(QString::fromStdString(std::string(keep) + "/" + Name));
  }

  os::ManualClock ticks;
  os::ScopedClock scopedTicks{&ticks};
  EngineConnection db{&Describe};
  // Declared after db, so the open table is destroyed before the connection it came from.
  Owned<TMeridDB_Table> master;
  Owned<TDataSource> source = MakeOwned<TDataSource>(nullptr);
  TempDir dir;
};

}  // namespace recordbrowsertest
