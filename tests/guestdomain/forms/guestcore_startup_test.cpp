// The guest-domain library's start and stop as a whole: the order of its
// units, a second start that only counts, and nothing of the library left
// on the application list afterwards.
#include "guestdomain/forms/guestcore_startup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dbui/backup/db_archiver.h"
#include "dbui/forms/browsing/grid_incr_search.h"
#include "descriptions/python/py_engine.h"
#include "tests/support/handler_counts.h"
#include "uiframework/forms/row_command_forms.h"

namespace {

std::vector<std::string> gReached;
void Record(std::string_view Name, bool Start) {
  gReached.push_back((Start ? "+" : "-") + std::string(Name));
}

const std::vector<std::string> kOrder = {"AbstractReminder",
                                         "GuestcoreConst",
                                         "gstDBC",
                                         "GuestcoreDBC",
                                         "GuestcoreUtils",
                                         "LogWriter",
                                         "Base64Utils",
                                         "ImportXMLUtils",
                                         "ImportXMLAnswer",
                                         "AnswerReminder",
                                         "ChangeActualityPlugin",
                                         "uCheckINN",
                                         "FieldValidatorUtils",
                                         "GuestcoreFormH",
                                         "SwitchFieldsByVirtualFlag",
                                         "DocumentIssuedBy",
                                         "LogCollector",
                                         "QRNLogCollector",
                                         "ExportDicts",
                                         "BackupExclusion",
                                         "GuestcoreKSCnstr",
                                         "GuestcorePythonUtils",
                                         "CHKDTTM",
                                         "AddrObjUtils",
                                         "OKATOUtils",
                                         "GstAddressUtils",
                                         "GstFieldValidatorsCommon",
                                         "GstDataSetH",
                                         "GstConst",
                                         "GstFormH_AddressCommon",
                                         "GuestcoreFormH_Address",
                                         "CommonStrUtils",
                                         "GuestcoreFormH_Company",
                                         "GuestcoreFormH_Document",
                                         "GuestcoreFormH_ForeignAddress",
                                         "SexByPatronymic",
                                         "GuestcoreFormH_HostSide",
                                         "GuestcoreFormH_LegRepr",
                                         "Translit",
                                         "GuestcoreFormH_Person",
                                         "GuestcoreFormH_PersRF",
                                         "PersonDocumentIsEntered",
                                         "GuestcoreFormH_Registry",
                                         "GuestcoreFormH_RegRF",
                                         "uCheckSNILS",
                                         "uRequeryOnFieldChange",
                                         "GuestcoreFormH_SNILS",
                                         "ObjectDescriptionUtils",
                                         "GuestcoreObjectDescriptions",
                                         "ApplicationTriggersCommon",
                                         "GuestcoreTerritoryIds",
                                         "GuestcoreTriggers",
                                         "GuestcoreCnstr",
                                         "GuestcoreExport_Checkers",
                                         "SignerConfigConst",
                                         "LockUtilsCommon",
                                         "LockUtilsExport",
                                         "GuestcoreExport_Territory",
                                         "GuestcoreExport_Packager",
                                         "GuestcoreExport_UI",
                                         "LogCollectorMenu",
                                         "ReportOnButton"};

int Count(const std::map<std::string, int>& Counts, std::string_view Id) {
  auto it = Counts.find(std::string(Id));
  return it == Counts.end() ? 0 : it->second;
}

}  // namespace

TEST(GuestcoreStartup, UnitsStartInOrderOnceAndStopInReverseAtTheLastStop) {
  ASSERT_FALSE(pyEngineExists());
  GuestcoreUnitObserver = &Record;
  gReached.clear();
  const std::map<std::string, int> before = AppHandlerCounts();

  GuestcoreStartup(true);
  std::vector<std::string> starts;
  for (const std::string& name : kOrder) starts.push_back("+" + name);
  EXPECT_EQ(gReached, starts);
  const std::map<std::string, int> started = AppHandlerCounts();
  EXPECT_EQ(Count(started, kEvDBArchiverGetExcludedTables),
            Count(before, kEvDBArchiverGetExcludedTables) + 1);
  EXPECT_EQ(Count(started, kEvCreateRowCommandForm), Count(before, kEvCreateRowCommandForm) + 1);
  EXPECT_EQ(Count(started, kEvCreateGridIncrSearch), Count(before, kEvCreateGridIncrSearch) + 1);
  EXPECT_TRUE(pyEngineExists());

  GuestcoreStartup(true);
  EXPECT_EQ(AppHandlerCounts(), started) << "a second start only counts";
  gReached.clear();
  GuestcoreStartup(false);
  EXPECT_EQ(AppHandlerCounts(), started) << "the first stop only counts";
  std::vector<std::string> stops;
  for (auto it = kOrder.rbegin(); it != kOrder.rend(); ++it) stops.push_back("-" + *it);
  EXPECT_EQ(gReached, stops);

  GuestcoreStartup(false);
  EXPECT_EQ(AppHandlerCounts(), before) << "no handler of the library is left";
  EXPECT_FALSE(pyEngineExists());
  GuestcoreStartup(false);
  EXPECT_EQ(AppHandlerCounts(), before) << "a stop without a start";
  GuestcoreUnitObserver = nullptr;
}
