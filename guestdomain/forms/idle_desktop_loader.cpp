#include "guestdomain/forms/idle_desktop_loader.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "dblayer/records/table_utils.h"
#include "dbui/datasets/mdb_table.h"
#include "guestdomain/forms/desktop_file.h"
#include "platform/classes/custom_connection.h"
#include "platform/classes/dataset.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/layouts/load_form_by_layout.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/input/idle_action.h"

namespace {
constexpr char kDesktopFileAttr[] = "9RPMWJJYP_";
}

TIdleDesktopLoader::TIdleDesktopLoader(TCustomConnection* Connection, const std::string& FileName,
                                       const std::string& Title)
    : Connection(Connection), FileName(FileName), Title(Title) {
  action_ = new TIdleAvoidProcessMessages(
      TIdleAvoidProcessMessages::TCallback::Bind<&TIdleDesktopLoader::IdleLoadDesktop>(this), this);
  if (Connection != nullptr) {
    InstallEventHandler(Connection, kEvBeforeFree,
                        TComEventHandler::Bind<&TIdleDesktopLoader::hnd_ConnectionFree>(this));
  }
}

TIdleDesktopLoader::~TIdleDesktopLoader() {
  if (Connection != nullptr) {
    RemoveEventHandler(Connection, kEvBeforeFree,
                       TComEventHandler::Bind<&TIdleDesktopLoader::hnd_ConnectionFree>(this));
  }
}

void TIdleDesktopLoader::hnd_ConnectionFree(TComEvent&) { FreeObject(action_); }

void TIdleDesktopLoader::IdleLoadDesktop() { LoadDesktop(); }

namespace {

// Clears and frees every desktop of Container but Kept marked with the
// file's attribute.
void CloseDesktopsOfFile(TDesktopsContainer* Container, const std::string& Attr, TDesktop* Kept) {
  for (int i = Container->GetDesktopCount() - 1; i >= 0; --i) {
    TDesktop* desktop = Container->GetDesktops(i);
    if (desktop == Kept || desktop->get_Attr(Attr).IsNull()) continue;
    desktop->Clear();
    FreeObject(desktop);
  }
}

}  // namespace

TDesktop* TIdleDesktopLoader::LoadDesktop() {
  if (!Message.empty()) MessageBox(os::AnsiToOem(Message), kMbKindWarning | kMbOk);
  // The windows of a desktop file keep the names stored in it, so the
  // file's desktop open before goes first: two cannot live side by side.
  if (ClosePrevious) {
    CloseDesktopsOfFile(GetDesktopsContainer(),
                        kDesktopFileAttr + DesktopFilePath(Connection, FileName), nullptr);
  }
  TDesktop* desktop = LoadNewDesktopFromFile(Connection, FileName, Title);
  if (ClosePrevious) DoClosePrevious(GetDesktopsContainer(), desktop);
  return desktop;
}

void TIdleDesktopLoader::DoClosePrevious(TDesktopsContainer* Container, TDesktop* NewDesktop) {
  const std::string attr = kDesktopFileAttr + NewDesktop->FileName();
  CloseDesktopsOfFile(Container, attr, NewDesktop);
  NewDesktop->AddAttr(attr);
}

void PositionOnPhysicalRecord(TDataSet* DataSet, const std::string& RecordPosition) {
  const int32_t physical = StrToInt(RecordPosition);
  auto* table = As<TMeridDB_Table>(DataSet);
  Contract(table != nullptr, "PositionOnPhysicalRecord: не таблица базы данных");
  const int32_t logical = posPhysToLog(table->Selection(), physical);
  if (logical >= 1 && logical <= table->RecordCount()) table->SetRecNo(logical);
}

TDoPositionAfterOpen::TDoPositionAfterOpen(TDataSet* DataSet, const std::string& RecordPosition)
    : RecordPosition(RecordPosition), dataSet_(DataSet) {
  InstallEventHandler(DataSet, kEvAfterOpen,
                      TComEventHandler::Bind<&TDoPositionAfterOpen::hnd_AfterOpen>(this));
  InstallEventHandler(DataSet, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TDoPositionAfterOpen::~TDoPositionAfterOpen() {
  RemoveEventHandler(dataSet_, kEvAfterOpen,
                     TComEventHandler::Bind<&TDoPositionAfterOpen::hnd_AfterOpen>(this));
  RemoveEventHandler(dataSet_, kEvBeforeFree,
                     TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

void TDoPositionAfterOpen::hnd_AfterOpen(TComEvent& Event) {
  PassEvent(Event);
  // Freed also when the position is refused, so it never fires twice.
  Owned<TDoPositionAfterOpen> self(this);
  PositionOnPhysicalRecord(dataSet_, RecordPosition);
}

TIdleDesktopLoaderWithPositioningOnRecord::TIdleDesktopLoaderWithPositioningOnRecord(
    TCustomConnection* Connection, const std::string& FileName, const std::string& TableName,
    const std::string& RecordPosition, const std::string& Title)
    : TIdleDesktopLoader(Connection, FileName, Title),
      TableName(TableName),
      RecordPosition(RecordPosition) {}

TDesktop* TIdleDesktopLoaderWithPositioningOnRecord::LoadDesktop() {
  TDesktop* desktop = TIdleDesktopLoader::LoadDesktop();
  TTableBrowser* found = nullptr;
  for (TCustomForm* window : desktop->GetWindows()) {
    TTableBrowser* browser = GetBrowser(window);
    if (browser != nullptr && browser->TableName() == TableName) found = browser;
  }
  Contract(found != nullptr, Format("На рабочем столе нет списка таблицы %s", TableName.c_str()));
  TDataSet* dataSet = found->GetDataSet();
  if (dataSet->Active()) {
    PositionOnPhysicalRecord(dataSet, RecordPosition);
  } else {
    new TDoPositionAfterOpen(dataSet, RecordPosition);
  }
  return desktop;
}
