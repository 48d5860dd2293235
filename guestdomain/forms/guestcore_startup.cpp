#include "guestdomain/forms/guestcore_startup.h"

#include <array>

#include "guestdomain/forms/guest_incr_search.h"
#include "guestdomain/forms/guestcore_cnstr.h"
#include "guestdomain/forms/log_opener.h"
#include "guestdomain/tools/backup_exclusion.h"

TGuestcoreUnitObserver GuestcoreUnitObserver = nullptr;

namespace {

// The address and authority searches' unit; its backup exclusion is a unit
// of its own too, started here as well and counted there.
void GuestcoreKSCnstr(bool Install) {
  InstallGuestIncrSearches(Install);
  InstallBackupExclusion(Install);
}

constexpr TGuestcoreUnit kUnits[] = {
    {"AbstractReminder", nullptr},
    {"GuestcoreConst", nullptr},
    {"gstDBC", nullptr},  // its name map is a constant table
    {"GuestcoreDBC", nullptr},
    {"GuestcoreUtils", nullptr},
    {"LogWriter", &InstallLogOpener},
    {"Base64Utils", nullptr},
    {"ImportXMLUtils", nullptr},
    {"ImportXMLAnswer", nullptr},
    {"AnswerReminder", nullptr},
    {"ChangeActualityPlugin", nullptr},
    {"uCheckINN", nullptr},
    {"FieldValidatorUtils", nullptr},
    {"GuestcoreFormH", nullptr},
    {"SwitchFieldsByVirtualFlag", nullptr},
    {"DocumentIssuedBy", nullptr},
    {"LogCollector", nullptr},
    {"QRNLogCollector", nullptr},
    {"ExportDicts", nullptr},
    {"BackupExclusion", nullptr},
    {"GuestcoreKSCnstr", &GuestcoreKSCnstr},
    {"GuestcorePythonUtils", nullptr},
    {"CHKDTTM", nullptr},
    {"AddrObjUtils", nullptr},
    {"OKATOUtils", nullptr},
    {"GstAddressUtils", nullptr},
    {"GstFieldValidatorsCommon", nullptr},
    {"GstDataSetH", nullptr},
    {"GstConst", nullptr},
    {"GstFormH_AddressCommon", nullptr},
    {"GuestcoreFormH_Address", nullptr},
    {"CommonStrUtils", nullptr},
    {"GuestcoreFormH_Company", nullptr},
    {"GuestcoreFormH_Document", nullptr},
    {"GuestcoreFormH_ForeignAddress", nullptr},
    {"SexByPatronymic", nullptr},
    {"GuestcoreFormH_HostSide", nullptr},
    {"GuestcoreFormH_LegRepr", nullptr},
    {"Translit", nullptr},
    {"GuestcoreFormH_Person", nullptr},
    {"GuestcoreFormH_PersRF", nullptr},
    {"PersonDocumentIsEntered", nullptr},
    {"GuestcoreFormH_Registry", nullptr},
    {"GuestcoreFormH_RegRF", nullptr},
    {"uCheckSNILS", nullptr},
    {"uRequeryOnFieldChange", nullptr},
    {"GuestcoreFormH_SNILS", nullptr},
    {"ObjectDescriptionUtils", nullptr},
    {"GuestcoreObjectDescriptions", nullptr},
    {"ApplicationTriggersCommon", nullptr},
    {"GuestcoreTerritoryIds", nullptr},
    {"GuestcoreTriggers", nullptr},
    {"GuestcoreCnstr", &GuestcoreCnstr},  // counts its own starts too
    {"GuestcoreExport_Checkers", nullptr},
    {"SignerConfigConst", nullptr},
    {"LockUtilsCommon", nullptr},
    {"LockUtilsExport", nullptr},
    {"GuestcoreExport_Territory", nullptr},
    // The packager's station name is set by its program's start.
    {"GuestcoreExport_Packager", nullptr},
    {"GuestcoreExport_UI", nullptr},
    {"LogCollectorMenu", nullptr},
    {"ReportOnButton", nullptr},
};
constexpr size_t kUnitCount = std::size(kUnits);

std::array<int, kUnitCount> gStarts{};

void StartUnit(size_t I) {
  if (GuestcoreUnitObserver != nullptr) GuestcoreUnitObserver(kUnits[I].Name, true);
  if (gStarts[I]++ == 0 && kUnits[I].Setup != nullptr) kUnits[I].Setup(true);
}

void StopUnit(size_t I) {
  if (GuestcoreUnitObserver != nullptr) GuestcoreUnitObserver(kUnits[I].Name, false);
  if (gStarts[I] == 0 || --gStarts[I] != 0) return;
  if (kUnits[I].Setup != nullptr) kUnits[I].Setup(false);
}

}  // namespace

std::span<const TGuestcoreUnit> GuestcoreUnits() { return kUnits; }

void GuestcoreStartup(bool Start) {
  if (Start) {
    for (size_t i = 0; i < kUnitCount; ++i) StartUnit(i);
  } else {
    for (size_t i = kUnitCount; i-- > 0;) StopUnit(i);
  }
}
