// The reports menu: its actions with and without a desk-menu storage and a
// logged-in user, opening from a file (cancelled and chosen) and from the
// storage (a plain report and a report kept with its template).
#include "uiframework/forms/reports/reports_menu.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "core/bus/bus.h"
#include "platform/classes/actions.h"
#include "platform/classes/memory_stream.h"
#include "platform/widgets/menus.h"
#include "tests/platform/widgets/widgets_fixture.h"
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
  static Storage*& Current() {
    static Storage* current = nullptr;
    return current;
  }
  Storage() {
    Current() = this;
    InstallAppEventHandler(kEvDeskMenuStorageAvailable, ProcToEventHandler(&Available));
    InstallAppEventHandler(kEvDeskMenuGetDataFromStorage, ProcToEventHandler(&Get));
  }
  ~Storage() {
    RemoveAppEventHandler(kEvDeskMenuStorageAvailable, ProcToEventHandler(&Available));
    RemoveAppEventHandler(kEvDeskMenuGetDataFromStorage, ProcToEventHandler(&Get));
    Current() = nullptr;
  }
  static void Available(void*, TComEvent& e) {
    *static_cast<bool*>(e.Data) = true;
    e.Handled = true;
  }
  static void Get(void*, TComEvent& e) {
    auto* data = static_cast<TEvent_DeskMenu_GetDataFromStorage*>(e.Data);
    Storage* self = Current();
    auto* stream = new TMemoryStream();
    stream->Write(self->bytes.data(), static_cast<int32_t>(self->bytes.size()));
    stream->SetPosition(0);
    data->Stream = stream;
    data->ItemKind = self->kind;
    data->FileName = "ITEM.rwf";
    data->Title = "Из хранилища";
    e.Handled = true;
  }
  std::string bytes;
  int32_t kind = 3;
};

std::string ReportStream(const std::string& text) {
  Owned<tFSCol> report(NewEmptyReport());
  auto* field = new tRFStr();
  field->StrData = text;
  field->VisLen = 5;
  report->AddLine(new tFFStr())->AddField(field);
  TMemoryStream stream;
  SaveReportToStream(report.get(), stream);
  std::string bytes(static_cast<size_t>(stream.Size()), '\0');
  stream.SetPosition(0);
  stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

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
  void LogIn(TCustomConnection* connection) {
    TEvent_AuthConnection data{connection};
    SendEvent(GetAppEventList(), connection ? kEvUserLoggedIn : kEvUserLoggedOut, &data);
  }
  bool Enabled(TReportsMenu* menu, const char* name) {
    TAction* action = menu->ActionOf(name);
    action->Update();
    return action->Enabled();
  }
  int Windows() {
    int n = 0;
    for (int i = 0; i < container_->GetDesktopCount(); ++i)
      n += container_->GetDesktops(i)->GetWindowCount();
    return n;
  }
  TOpenSaveDialogProc saved_;
};

TEST_F(ReportsMenu, TheStorageItemNeedsAStorageAndTheActionsAUser) {
  {
    Owned<TReportsMenu> menu = MakeOwned<TReportsMenu>();
    EXPECT_EQ(menu->GetClassId(), "{7C76D477-A48F-4E97-AA61-6CD806FCF2D5}");
    EXPECT_EQ(menu->GetKnownActions(), "\rReports_RWF_Create\rReports_RWF_Open\r");
    TAction* storage = menu->ActionOf("Reports_RWF_OpenFromStorage");
    EXPECT_FALSE(storage->Visible());
    EXPECT_FALSE(storage->Enabled());
    EXPECT_EQ(GetEventInfo(storage, kEvActionExecute), nullptr) << "not a known action";
    EXPECT_FALSE(menu->DoActionExecute("Reports_RWF_OpenFromStorage"));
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
  Owned<TReportsMenu> menu;
  Storage storage;
  menu = MakeOwned<TReportsMenu>();
  reporttest::Hotel hotel;
  LogIn(&hotel.connection);
  TempDir dir;
  static std::string answer;
  static std::vector<TOpenSaveDialog> asked;
  asked.clear();
  answer.clear();
  OpenSaveDialogProc = [](TOpenSaveDialog& d) {
    asked.push_back(d);
    if (answer.empty()) return false;
    d.FileName = answer;
    return true;
  };
  EXPECT_TRUE(menu->DoActionExecute("Reports_RWF_Open"));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].DefaultExt, ".rwf");
  EXPECT_EQ(asked[0].Filter, "Файлы отчетов RWF|*.rwf");
  EXPECT_FALSE(asked[0].Save);
  EXPECT_EQ(Windows(), 0) << "a cancelled dialog opens nothing";

  answer = dir.path() + "/NEW.rwf";
  menu->DoActionExecute("Reports_RWF_Open");
  EXPECT_EQ(Windows(), 1);
  menu->DoActionExecute("Reports_RWF_Create");
  EXPECT_EQ(Windows(), 2);

  storage.bytes = ReportStream("Отчет");
  storage.kind = 3;
  menu->DoActionExecute("Reports_RWF_OpenFromStorage");
  ASSERT_EQ(Windows(), 3);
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
  ASSERT_TRUE(form->Designer->SaveToFile());
  TFileStream saved(answer, fmOpenRead);
  EXPECT_TRUE(IsSevenZipArchive(saved));
  TReportWithTemplateContainer back(&saved);
  EXPECT_EQ(back.Template(), "XLS");

  storage.kind = 7;
  menu->DoActionExecute("Reports_RWF_OpenFromStorage");
  EXPECT_EQ(Windows(), 4) << "another kind opens nothing";
  TEvent_AuthConnection out{&hotel.connection};
  SendEvent(GetAppEventList(), kEvUserLoggedOut, &out);
}

}  // namespace
