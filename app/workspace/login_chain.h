// What the program does when a user logs in ("DYAKC87Y2"), in this order:
// the installation's operation secret read from the database folder (an
// administrator is warned while the built-in one is in use), the start-up
// maintenance (packing the registrations' journals once they
// have grown), the rest of the login's handlers (menus, desk menu,
// sessions), the checks for downloaded updates and for a working update
// downloader, and then the start tasks, run one per idle pass so the main
// window is usable at once.
//
// Every step that another part of the program carries out is a connection
// routine of the slot registry under the name below; a name nobody
// registered is skipped.
#pragma once

#include <array>

#include "core/bus/event.h"

class TCustomConnection;

inline constexpr char kCheckDownloadedUpdatesSlot[] = "CheckDownloadedUpdates";
inline constexpr char kStartDownloaderWorkCheckSlot[] = "StartDownloaderWorkCheck";

// The idle start tasks in their order.
inline constexpr std::array<const char*, 7> kLoginIdleTasks = {
    "CheckForSignerExists",     "CheckRequiredConfigFields",          "ShowArchiveNotices",
    "CheckScansCleanerOnLogin", "OpenUnansweredRegistrationsDesktop", "StartAnswerReminder",
    "StartUnregReminder",
};

inline constexpr char _SMaintenanceWarning[] =
    "Сейчас в программе будут выполнены регламентные работы. По окончании процесса введите "
    "пароль и продолжите работу.";

inline constexpr char _SDefaultOperationSecret[] =
    "Пароли операций защищенных таблиц вычисляются по встроенному секрету, известному всем. "
    "Создайте секрет установки в файле \"%s\", изменять который может только администратор.";

// On a connection to an engine database whose registrations' journals need
// packing: the warning, the backup offer (cancelling it leaves the
// database unpacked until the next login), the packing. The packing's
// failures pass on.
void RunStartupMaintenance(TCustomConnection* Connection);

void hnd_UserLoggedIn(void*, TComEvent& Event);
