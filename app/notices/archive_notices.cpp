/*
 * Decides which backup notices to show and lets each one follow its matter. ShowArchiveNotices,
 * registered as a connection slot, asks whether a backup is due and whether the settings have a
 * problem, and gives each finding a content frame in a bar of its own. The frames listen for
 * application events from constructor to destructor, so a backup or a settings change begun
 * elsewhere also closes or updates them. A click on a link only starts the work; it is the event
 * that ends the notice.
 */
#include "app/notices/archive_notices.h"

#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "dbui/backup/archive_options.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/forms/backup/archive_utils.h"
#include "descriptions/db_const.h"
#include "platform/rtl/format.h"
#include "uiframework/input/idle_action.h"

namespace {

// Below this access level users may run backups and edit their settings.
constexpr int32_t kArchiveRightsLevel = 2;

// The cast is unchecked. It holds because both constructors accept only a TMeridDB_Connection for
// the Connection they store.
TMeridDB_Connection* Database(TCustomConnection* Connection) {
  return static_cast<TMeridDB_Connection*>(Connection);
}

}  // namespace

TArchiveNotification::TArchiveNotification(TMeridDB_Connection* ConnectionObject)
    : TNotificationContent(ConnectionObject, kArchiveNotificationLayout) {
  // Level 1 sees the link; level 2 and above see the label that points to the administrator.
  ShowLinkOrCallToAdm("LabelStartArchivation", UserAccessLevel < kArchiveRightsLevel);
  Part<TControl>("LabelStartArchivation")
      ->SetOnClick(TNotifyEvent::Bind<&TArchiveNotification::LinkClick>(this));
  InstallAppEventHandler(
      kEvArchivationStarted,
      TComEventHandler::Bind<&TArchiveNotification::hnd_ArchivationStarted>(this));
}

TArchiveNotification::~TArchiveNotification() {
  // The handler and object must be the same as in the constructor, or events would go on being
  // sent to a destroyed frame.
  RemoveAppEventHandler(
      kEvArchivationStarted,
      TComEventHandler::Bind<&TArchiveNotification::hnd_ArchivationStarted>(this));
}

void TArchiveNotification::LinkClick(TObject*) {
  // Frees itself after the call.
  new TIdleAvoidProcessMessages(
      TIdleAvoidProcessMessages::TCallback::Bind<&TArchiveNotification::StartArchivation>(this),
      nullptr);
}

void TArchiveNotification::StartArchivation() { StartBackGroundArchivation(Database(Connection)); }

void TArchiveNotification::hnd_ArchivationStarted(TComEvent& Event) {
  PassEvent(Event);
  // CloseBar only marks the bar for freeing, so this frame still exists while the handler returns.
  CloseBar();
}

TArchiveSettingsNotification::TArchiveSettingsNotification(TMeridDB_Connection* ConnectionObject,
                                                           const std::string& Problem)
    : TNotificationContent(ConnectionObject, kArchiveSettingsNotificationLayout) {
  Part<TControl>("PanelMessage")->SetCaption(Problem);
  ShowLinkOrCallToAdm("LabelEditSettings", UserAccessLevel < kArchiveRightsLevel);
  Part<TControl>("LabelEditSettings")
      ->SetOnClick(TNotifyEvent::Bind<&TArchiveSettingsNotification::LinkClick>(this));
  InstallAppEventHandler(
      kEvArchivationEditDefaults,
      TComEventHandler::Bind<&TArchiveSettingsNotification::hnd_EditDefaults>(this));
}

TArchiveSettingsNotification::~TArchiveSettingsNotification() {
  RemoveAppEventHandler(
      kEvArchivationEditDefaults,
      TComEventHandler::Bind<&TArchiveSettingsNotification::hnd_EditDefaults>(this));
}

void TArchiveSettingsNotification::LinkClick(TObject*) {
  EditDefaultArchivationOptions(Database(Connection));
}

void TArchiveSettingsNotification::hnd_EditDefaults(TComEvent& Event) {
  PassEvent(Event);
  if (!static_cast<TEvent_Archivation_EditDefaults*>(Event.Data)->Accepted) return;
  // The settings are checked anew, not taken as repaired: a user who had no directory set and
  // picks one that does not exist gets the text for that case, and the bar stays.
  const std::string problem = GetArchiveSettingsProblem(Database(Connection));
  if (problem.empty()) {
    CloseBar();
  } else {
    Part<TControl>("PanelMessage")->SetCaption(problem);
  }
}

std::string GetArchiveSettingsProblem(TMeridDB_Connection* Connection) {
  switch (GetArchivationSettingsCheckStatus(Connection)) {
    case ascNormal:
      return "";
    case ascNoDefaultDir:
      return "Не указан каталог резервных копий";
    case ascInvalidDefaultDir:
      return Format("Каталог \"%s\" не существует или недоступен",
                    GetDefaultArchivePath(Connection).c_str());
    case ascNoFreeSpace:
      return Format("На диске с каталогом резервных копий \"%s\" мало свободного места",
                    GetDefaultArchivePath(Connection).c_str());
  }
  // Reached by a status that has no case above. The text is not empty, so such a status still
  // brings up a notice.
  return "Неизвестная ошибка";
}

void ShowArchiveNotices(TCustomConnection* Connection, TDateTime Now) {
  // The result is null for a null connection as well as for one of another type.
  auto* database = dynamic_cast<TMeridDB_Connection*>(Connection);
  if (database == nullptr) return;
  if (IsArchivationNeededNow(database, Now))
    ShowNotificationContent(new TArchiveNotification(database));
  // This check does not depend on the one before, so both notices may appear.
  const std::string problem = GetArchiveSettingsProblem(database);
  if (!problem.empty())
    ShowNotificationContent(new TArchiveSettingsNotification(database, problem));
}

namespace {
// A function pointer carries no default arguments, so a lambda makes the call with one argument;
// ::Now() is then taken anew at each run.
const bool kRegistered =
    (RegisterConnectionSlot("ShowArchiveNotices",
                            [](TCustomConnection* c) { ShowArchiveNotices(c); }),
     true);
}  // namespace
