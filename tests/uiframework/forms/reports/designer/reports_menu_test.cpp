// The reports menu: its actions with and without a desk-menu storage and a
// logged-in user, opening from a file (cancelled and chosen) and from the
// storage (a plain report and a report kept with its template).
#include "uiframework/forms/reports/reports_menu.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "core/bus/bus.h"
#include "platform/classes/actions.h"
#include "platform/classes/component_text.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/widgets/menus.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/demo_root.h"
#include "tests/support/file_bytes.h"
#include "tests/support/tabbed_desktops.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/forms/reports/banded/ar_edit_rep.h"
#include "uiframework/forms/reports/designer/report_designer.h"
#include "uiframework/reports/report_storage.h"
#include "uiframework/reports/report_template_archive.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/desk_menu_storage.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

// A desk-menu storage that hands out one item.
struct Storage {
  // The handlers below are static functions with no object of their own, so they reach the
  // instance through this pointer. The reference lets the constructor and the destructor set it.
  // It holds one address, so two live Storage objects would not work: the later one replaces the
  // earlier, and whichever is destroyed first sets it to null.
  static Storage*& Current() {
    static Storage* current = nullptr;
    return current;
  }
  Storage() {
    Current() = this;
    // The answers last as long as the object does. A test therefore decides by the scope of its
    // Storage variable whether the menu finds a storage.
    InstallAppEventHandler(kEvDeskMenuStorageAvailable, ProcToEventHandler(&Available));
    InstallAppEventHandler(kEvDeskMenuGetDataFromStorage, ProcToEventHandler(&Get));
  }
  ~Storage() {
    // Removal has to name the same functions that were installed. It comes before Current() is
    // cleared because Get uses the pointer without a null check.
    RemoveAppEventHandler(kEvDeskMenuStorageAvailable, ProcToEventHandler(&Available));
    RemoveAppEventHandler(kEvDeskMenuGetDataFromStorage, ProcToEventHandler(&Get));
    Current() = nullptr;
  }
  // Data points to the sender's own bool, so the answer goes back through it and not through a
  // return value.
  static void Available(void*, TComEvent& e) {
    *static_cast<bool*>(e.Data) = true;
    e.Handled = true;
  }
  static void Get(void*, TComEvent& e) {
    auto* data = static_cast<TEvent_DeskMenu_GetDataFromStorage*>(e.Data);
    Storage* self = Current();
    // Nothing here deletes the stream. It is handed over through data->Stream and has to outlive
    // this call.
    auto* stream = new TMemoryStream();
    stream->Write(self->bytes.data(), static_cast<int32_t>(self->bytes.size()));
    // Writing leaves the position at the end; without the rewind the reader would find no bytes.
    stream->SetPosition(0);
    data->Stream = stream;
    // Kind and bytes are read when the event arrives, so a test can change them between two
    // openings with the same menu.
    data->ItemKind = self->kind;
    data->FileName = "ITEM.rwf";
    data->Title = "Из хранилища";
    e.Handled = true;
  }
  std::string bytes;
  // In the tests below 3 opens the bytes as a plain report, 4 as an archive of report and
  // template, and 7 opens no window.
  int32_t kind = 3;
};

// Builds a report of one line with one string field and returns its saved bytes. The field is the
// first of the first line, so the designer later shows the text in cell (0, 0).
std::string ReportStream(const std::string& text) {
  Owned<tFSCol> report(NewEmptyReport());
  auto* field = new tRFStr();
  field->StrData = text;
  field->VisLen = 5;
  report->AddLine(new tFFStr())->AddField(field);
  TMemoryStream stream;
  SaveReportToStream(report.get(), stream);
  // Read fills the string's own buffer, so the string must have its full length beforehand.
  std::string bytes(static_cast<size_t>(stream.Size()), '\0');
  stream.SetPosition(0);
  stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

// The dialog procedure is a global that the tests replace with their own lambdas. The fixture
// keeps the earlier one and restores it, so an answer set up in one test does not reach the next.
// Opened reports are counted as windows on the desktops the fixture opens and closes.
class ReportsMenu : public WidgetsTest, public TabbedDesktopsHost {
 protected:
  void SetUp() override {
    InstallReportFactoryAnswer();
    OpenDesktops();
    saved_ = OpenSaveDialogProc;
  }
  void TearDown() override {
    OpenSaveDialogProc = saved_;
    CloseDesktops();
  }
  // The connection decides which event is sent: a null one announces a logout. The tests log out
  // by sending the event themselves, because they want it to carry the connection being left.
  void LogIn(TCustomConnection* connection) {
    TEvent_AuthConnection data{connection};
    SendEvent(GetAppEventList(), connection ? kEvUserLoggedIn : kEvUserLoggedOut, &data);
  }
  bool Enabled(TReportsMenu* menu, const char* name) {
    TAction* action = menu->ActionOf(name);
    // The action is refreshed first, so that the result shows the login state of this moment. The
    // name must be one ActionOf knows, since the pointer is used unchecked.
    action->Update();
    return action->Enabled();
  }
  // Reports may land on different desktops, so the sum runs over all of them and not just the
  // active one.
  int Windows() {
    int n = 0;
    for (int i = 0; i < container_->GetDesktopCount(); ++i)
      n += container_->GetDesktops(i)->GetWindowCount();
    return n;
  }
  TOpenSaveDialogProc saved_;
};

// The inner block ends before the Storage is made, so its menu lives entirely without one. The
// second menu is made with the storage present and then follows login and logout as one object.
TEST_F(ReportsMenu, TheStorageItemNeedsAStorageAndTheActionsAUser) {
  {
    Owned<TReportsMenu> menu = MakeOwned<TReportsMenu>();
    EXPECT_EQ(menu->GetClassId(), "{7C76D477-A48F-4E97-AA61-6CD806FCF2D5}");
    // The list has a carriage return before the first name and after the last, so both ends count
    // in the comparison.
    EXPECT_EQ(menu->GetKnownActions(), "\rReports_RWF_Create\rReports_RWF_Open\r");
    // The action object can be fetched even while its name is absent from the known actions; it is
    // then hidden and disabled.
    TAction* storage = menu->ActionOf("Reports_RWF_OpenFromStorage");
    EXPECT_FALSE(storage->Visible());
    EXPECT_FALSE(storage->Enabled());
    EXPECT_EQ(GetEventInfo(storage, kEvActionExecute), nullptr) << "not a known action";
    EXPECT_FALSE(menu->DoActionExecute("Reports_RWF_OpenFromStorage"));
    // "Reports_Create" is executed although the list above does not name it, while DoActionUpdate
    // further down returns false for it. An unknown name gives false on execution.
    EXPECT_TRUE(menu->DoActionExecute("Reports_Create"));
    EXPECT_FALSE(menu->DoActionExecute("Reports_Other"));
  }
  Storage storage;
  Owned<TReportsMenu> menu = MakeOwned<TReportsMenu>();
  EXPECT_EQ(menu->GetKnownActions(),
            "\rReports_RWF_Create\rReports_RWF_Open\rReports_RWF_OpenFromStorage\r");
  EXPECT_TRUE(menu->ActionOf("Reports_RWF_OpenFromStorage")->Visible());
  const char* three[] = {"Reports_RWF_Create", "Reports_RWF_Open", "Reports_RWF_OpenFromStorage"};
  for (const char* name : three) EXPECT_FALSE(Enabled(menu.get(), name)) << "nobody logged in";
  reporttest::Hotel hotel;
  // The login road logs out before every login: heard while nobody is in.
  TEvent_AuthConnection before{&hotel.connection};
  EXPECT_NO_THROW(SendEvent(GetAppEventList(), kEvUserLoggedOut, &before));
  LogIn(&hotel.connection);
  for (const char* name : three) EXPECT_TRUE(Enabled(menu.get(), name)) << name;
  EXPECT_FALSE(menu->DoActionUpdate("Reports_Create"));
  TEvent_AuthConnection data{&hotel.connection};
  SendEvent(GetAppEventList(), kEvUserLoggedOut, &data);
  for (const char* name : three) EXPECT_FALSE(Enabled(menu.get(), name)) << "logged out";
}

TEST_F(ReportsMenu, ReportsOpenFromAFileAndFromTheStorage) {
  // Locals are destroyed in reverse order, so this early declaration makes the menu outlive the
  // storage, the hotel and the directory. It is filled only after the storage exists, so that the
  // storage action is available.
  Owned<TReportsMenu> menu;
  Storage storage;
  menu = MakeOwned<TReportsMenu>();
  reporttest::Hotel hotel;
  LogIn(&hotel.connection);
  TempDir dir;
  // Static locals can be used by a lambda that captures nothing. They keep their values if the
  // test is run again in the same process, hence the clearing below.
  static std::string answer;
  static std::vector<TOpenSaveDialog> asked;
  asked.clear();
  answer.clear();
  OpenSaveDialogProc = [](TOpenSaveDialog& d) {
    asked.push_back(d);
    // An empty answer plays the cancelled dialog; any other text is returned as the chosen file.
    if (answer.empty()) return false;
    d.FileName = answer;
    return true;
  };
  // The result is true although the dialog is cancelled: it tells that the action was recognised,
  // not that a report opened.
  EXPECT_TRUE(menu->DoActionExecute("Reports_RWF_Open"));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].DefaultExt, ".rwf");
  EXPECT_EQ(asked[0].Filter, "Файлы отчетов RWF|*.rwf");
  EXPECT_FALSE(asked[0].Save);
  EXPECT_EQ(Windows(), 0) << "a cancelled dialog opens nothing";

  // The test does not write NEW.rwf before choosing it, and a window still opens.
  answer = dir.path() + "/NEW.rwf";
  menu->DoActionExecute("Reports_RWF_Open");
  EXPECT_EQ(Windows(), 1);
  menu->DoActionExecute("Reports_RWF_Create");
  EXPECT_EQ(Windows(), 2);

  storage.bytes = ReportStream("Отчет");
  storage.kind = 3;
  menu->DoActionExecute("Reports_RWF_OpenFromStorage");
  ASSERT_EQ(Windows(), 3);
  // The newly opened window is expected on the active desktop, which is why it is looked up there.
  auto* form = dynamic_cast<TReportDesignerForm*>(container_->GetActiveDesktop()->GetWindows()[0]);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), "Редактор отчетов: \"Из хранилища\"");
  EXPECT_EQ(form->Designer->ReportFileName, "ITEM.rwf");
  EXPECT_EQ(form->Designer->EditGrid->Rep()->GetCell(0, 0)->Value(), "Отчет");

  // Kind 4: the archive; saving writes it again with the template.
  TReportWithTemplateContainer kept;
  TMemoryStream report, templ;
  const std::string r = ReportStream("Шаблонный");
  report.Write(r.data(), static_cast<int32_t>(r.size()));
  report.SetPosition(0);
  kept.LoadReportFromStream(&report);
  // Three bytes are enough, because the test only checks that the template comes back unchanged at
  // the end.
  templ.Write("XLS", 3);
  templ.SetPosition(0);
  kept.LoadTemplateFromStream(&templ, "T.xls");
  TMemoryStream archive;
  kept.SaveArchiveToStream(&archive);
  storage.bytes.assign(static_cast<size_t>(archive.Size()), '\0');
  archive.SetPosition(0);
  archive.Read(storage.bytes.data(), static_cast<int32_t>(storage.bytes.size()));
  storage.kind = 4;
  menu->DoActionExecute("Reports_RWF_OpenFromStorage");
  ASSERT_EQ(Windows(), 4);
  form = dynamic_cast<TReportDesignerForm*>(container_->GetActiveDesktop()->GetWindows()[0]);
  answer = dir.path() + "/KEPT.rwf";
  // The path comes from the dialog lambda above, which returns the new answer. The template has
  // now gone from the storage through the designer into a file.
  ASSERT_TRUE(form->Designer->SaveToFile());
  TFileStream saved(answer, fmOpenRead);
  EXPECT_TRUE(IsSevenZipArchive(saved));
  TReportWithTemplateContainer back(&saved);
  EXPECT_EQ(back.Template(), "XLS");

  // The bytes are still the archive that opened a moment ago, so only the kind can be the reason
  // that no window is added.
  storage.kind = 7;
  menu->DoActionExecute("Reports_RWF_OpenFromStorage");
  EXPECT_EQ(Windows(), 4) << "another kind opens nothing";
  // The menu outlives the hotel, so the user is logged out while the connection still exists.
  TEvent_AuthConnection out{&hotel.connection};
  SendEvent(GetAppEventList(), kEvUserLoggedOut, &out);
}

// A demo report (its stored text form) as the binary report file the
// program reads.
std::string DemoReportBytes(const std::string& Name) {
  // The resource is UTF-8 text and is converted to code page 1251 before it is parsed into the
  // binary form.
  const std::string form = os::Utf8ToCp1251(testsupport::ReadFile(
      std::string(KALO_RESOURCES_DIR) + "/kalo-app/DEMOWRW/" + Name + ".RWF.component"));
  TMemoryStream text, binary;
  text.Write(form.data(), static_cast<int32_t>(form.size()));
  text.SetPosition(0);
  ObjectTextToBinary(text, binary);
  std::string bytes(static_cast<size_t>(binary.Size()), '\0');
  binary.SetPosition(0);
  binary.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

// How many pixels of the grid's picture along the rectangle's left edge
// are the outline's grey.
int OutlinePixels(const QImage& Picture, const TRect& Cell) {
  int grey = 0;
  // The last row is left out: a cell from 10 to 30 is checked at rows 10 to 28. The caller passes
  // only cells that lie within the client area.
  for (int y = Cell.Top; y < Cell.Bottom - 1; ++y)
    if (Picture.pixelColor(Cell.Left, y) == QColor(0x80, 0x80, 0x80)) ++grey;
  return grey;
}

// The demo's reports through the menu, from a file and from the storage,
// over the demo database: a band for every print line, a cell for every
// field, and every cell outlined on the surface, though the cells have no
// frame lines.
TEST_F(ReportsMenu, TheDemosReportsShowTheirBandsAndFieldsFromAFileAndFromTheStorage) {
  Storage storage;
  Owned<TReportsMenu> menu = MakeOwned<TReportsMenu>();
  reporttest::TestDb demo(&DemoSchema);
  LogIn(&demo.connection);
  TempDir dir;
  static std::string answer;
  answer = dir.path() + "/SPIS_GR_IG.RWF";
  testsupport::WriteFile(answer, DemoReportBytes("SPIS_GR_IG"));
  OpenSaveDialogProc = [](TOpenSaveDialog& d) {
    d.FileName = answer;
    return true;
  };
  menu->DoActionExecute("Reports_RWF_Open");
  ASSERT_EQ(Windows(), 1);
  storage.bytes = DemoReportBytes("SPIS_GR_RF");
  storage.kind = 3;
  menu->DoActionExecute("Reports_RWF_OpenFromStorage");
  ASSERT_EQ(Windows(), 2);

  // The two reports are expected on separate desktops, so the loop takes the first window of each
  // desktop.
  for (int d = 0; d < container_->GetDesktopCount(); ++d) {
    auto* form = dynamic_cast<TReportDesignerForm*>(container_->GetDesktops(d)->GetWindows()[0]);
    ASSERT_NE(form, nullptr);
    container_->SetActiveDesktop(container_->GetDesktops(d));
    TAREditRep* grid = form->Designer->EditGrid;
    tFSCol* report = form->Designer->Report;
    SCOPED_TRACE(form->Caption());
    ASSERT_GT(report->Count(), 1);
    ASSERT_EQ(grid->GetBandCount(), report->Count());
    int fields = 0;
    for (int i = 0; i < report->Count(); ++i) {
      EXPECT_EQ(grid->Rep()->GetBand(i)->CellCount(), report->Line(i)->Count());
      fields += report->Line(i)->Count();
    }
    // Without a minimum, lines with no fields at all would pass the comparison above.
    EXPECT_GT(fields, 5);
    // A fixed size keeps the number of cells in sight from depending on the earlier layout.
    main_->SetBounds(0, 0, 1000, 600);
    // Resizing and layout can post further events, so the queue is processed several times before
    // the picture is taken.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const QImage picture = grid->Widget()->grab().toImage();
    const std::string png = dir / ("designer_" + std::to_string(d) + ".png");
    picture.save(QString::fromStdString(png));
    QImage window(main_->Widget()->size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before the window is drawn on it.
    window.fill(Qt::white);
    main_->Widget()->render(&window);
    window.save(QString::fromStdString(dir / ("designer_window_" + std::to_string(d) + ".png")));
    if (const char* out = std::getenv("KALO_PNG_DIR"))
      window.save(QString::fromStdString(std::string(out) + "/designer_window_" +
                                         std::to_string(d) + ".png"));
    // Every cell in sight is outlined.
    int seen = 0;
    for (int b = 0; b < grid->GetBandCount(); ++b)
      for (int c = 0; c < grid->Rep()->GetBand(b)->CellCount(); ++c) {
        const TRect cell = grid->CellRect(b, c);
        // Cells reaching the edge of the client area are skipped, as their outline may be cut off.
        // Below a height of 4 the quarter asked for next would round to 0 and prove nothing.
        if (cell.Right >= grid->ClientW() || cell.Bottom >= grid->ClientH() ||
            cell.Bottom - cell.Top < 4)
          continue;
        ++seen;
        // A quarter of the height is enough, which leaves room for a broken line: a cell 20 pixels
        // high needs 5 grey ones.
        EXPECT_GE(OutlinePixels(picture, cell), (cell.Bottom - cell.Top) / 4) << b << "/" << c;
      }
    // Guards against a pass in which nearly all cells were skipped.
    EXPECT_GT(seen, 5);
  }
  TEvent_AuthConnection out{&demo.connection};
  SendEvent(GetAppEventList(), kEvUserLoggedOut, &out);
}

}  // namespace
