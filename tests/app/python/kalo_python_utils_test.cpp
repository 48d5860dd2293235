// The module "KaloPythonUtils" as the export package calls it: scripts run
// by the embedded interpreter over a demo database.
#include "app/python/kalo_python_utils.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "core/dates/sdate.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/settings/ks_settings.h"
#include "descriptions/python/py_engine.h"
#include "guestdomain/common/program_settings.h"
#include "platform/classes/fields.h"
#include "tests/support/demo_root.h"
#include "tests/support/engine_connection.h"
#include "uiframework/datasets/request_datasets.h"

namespace {

class KaloPythonUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterKaloPythonUtils();
    pyCreateEngine();
    context_ = std::make_unique<TPEContext>(true);
    context_->ExecString("import KaloPythonUtils\n");
  }
  void TearDown() override {
    PyDict_Clear(context_->GlobalVars());
    PyDict_Clear(context_->LocalVars());
    context_.reset();
  }
  // The text of the error that Source raises ("<no error>" when none).
  std::string Error(const std::string& source) {
    context_->ExecString("try:\n  " + source + "\n  r = '<no error>'\nexcept Exception as e:\n" +
                         "  r = str(e)\n");
    return context_->EvalStringAsStr("r");
  }
  // A new registration of that code.
  int32_t AddRegistration(int32_t code, const std::string& number) {
    Owned<TMeridDB_Table> t(C()->OpenDataSet("REGISTRY", true));
    t->Append();
    t->FieldByName("КодРегистр")->SetAsInteger(code);
    t->FieldByName("N регистр")->SetAsInteger(code);
    t->FieldByName("N уведомл")->SetAsString(number);
    t->Post();
    return t->FieldByName("КодРегистр")->AsInteger();
  }
  // A registration of that code in Table (its key field Key) with the dates
  // given (day, month of 2026; 0: none) and the texts of Texts.
  void AddStay(const char* table, const char* key, int32_t code, int registered, int leaving,
               const std::map<std::string, std::string>& texts = {}) {
    Owned<TMeridDB_Table> t(C()->OpenDataSet(table, true));
    t->Append();
    t->FieldByName(key)->SetAsInteger(code);
    t->FieldByName("N регистр")->SetAsInteger(code);
    TDateTime date = 0;
    TryEncodeDate(2026, registered / 100, registered % 100, date);
    t->FieldByName("ДатаРегист")->SetAsDateTime(date);
    if (leaving != 0) {
      TryEncodeDate(2026, leaving / 100, leaving % 100, date);
      t->FieldByName("ДатаУбытия")->SetAsDateTime(date);
    }
    for (const auto& [field, text] : texts) t->FieldByName(field)->SetAsString(text);
    t->Post();
  }
  // The codes of the table that Call gives, in ascending order.
  std::string Codes(const std::string& call, const char* key) {
    context_->ExecString("t = " + call +
                         "\nr = []\nfor i in range(1, t.Count + 1):\n  t.ItemGet(i)\n"
                         "  r.append(t.Rec.FieldByName('" +
                         key + "').AsInteger)\nr = sorted(r)\n");
    return context_->EvalStringAsStr("repr(r)");
  }
  std::map<int32_t, std::string> Numbers() {
    std::map<int32_t, std::string> numbers;
    Owned<TDataSet> t(OpenTable(C(), "REGISTRY"));
    for (t->First(); !t->Eof(); t->Next())
      numbers[t->FieldByName("КодРегистр")->AsInteger()] = t->FieldByName("N уведомл")->AsString();
    return numbers;
  }
  TMeridDB_Connection* C() const { return db_.Connection(); }

  TempDir dir_;
  EngineConnection db_{DemoRoot(dir_), [](TSchemaDef*) {}, "ST1"};
  std::unique_ptr<TPEContext> context_;
};

TEST_F(KaloPythonUtilsTest, AWrongArgumentListFailsWithTheFunctionsPrefix) {
  const struct {
    const char* call;
    const char* prefix;
  } cases[] = {
      {"KaloPythonUtils.SelectFromRegistryForExport(2, 1, 2, 3)", "SelectFromRegistryForExport: "},
      {"KaloPythonUtils.SelectFromRegistryForExport(2, 1, 2, 3, 'x')",
       "SelectFromRegistryForExport: "},
      {"KaloPythonUtils.SetRegistryNotificationNumber('1', '2')",
       "SetRegistryNotificationNumber: "},
      {"KaloPythonUtils.SetRegistryNotificationNumber(1)", "SetRegistryNotificationNumber: "},
      {"KaloPythonUtils.SelectFromRegRFForExport(1, 2, 3)", "SelectFromRegRFForExport: "},
      {"KaloPythonUtils.GetRegistryScansFromDataBase(None, 'x', 1, 2)",
       "GetRegistryScansFromDataBase: "},
      {"KaloPythonUtils.GetRegistryScansFromDataBase(None, 'x', 'a', 2, '/tmp')",
       "GetRegistryScansFromDataBase: "},
  };
  for (const auto& c : cases) {
    const std::string error = Error(c.call);
    EXPECT_EQ(error.rfind(c.prefix, 0), 0u) << c.call << " -> " << error;
  }
}

TEST_F(KaloPythonUtilsTest, AnUnknownExportTypeIsRefusedWithItsNumber) {
  EXPECT_EQ(Error("KaloPythonUtils.SelectFromRegistryForExport(4, 1, 0, 2, 0)"),
            "SelectFromRegistryForExport: DoSelectFromRegistryForExport(4).GetReqId: неизвестный "
            "тип выгрузки.");
}

TEST_F(KaloPythonUtilsTest, OnlyImportModeTwoPicksTheSecondDepartureRequest) {
  const struct {
    const char* setting;
    const char* request;
  } cases[] = {{"", kExportDeparturesRequest},
               {"1", kExportDeparturesRequest},
               {"2", kExportDeparturesMode2Request},
               {"3", kExportDeparturesRequest}};
  for (const auto& c : cases) {
    // The settings are read once a session: a new one sees the change.
    WriteStringSettingToDB(C(), kDefaultImportModeKey, c.setting);
    C()->Close();
    C()->Open();
    EXPECT_EQ(RegistryExportRequestId(C(), 3), c.request) << c.setting;
    EXPECT_EQ(RegistryExportRequestId(C(), 2), kExportRegistrationsRequest);
    EXPECT_EQ(RegistryExportRequestId(C(), 5), kExportCorrectionsRequest);
  }
}

TEST_F(KaloPythonUtilsTest, TheNotificationNumberReachesOnlyItsRegistration) {
  const int32_t first = AddRegistration(101, "");
  const int32_t second = AddRegistration(102, "77-0001");
  context_->ExecString("r = KaloPythonUtils.SetRegistryNotificationNumber(" +
                       std::to_string(first) + ", '77-Ф123')");
  EXPECT_EQ(context_->EvalStringAsStr("repr(r)"), "None");
  std::map<int32_t, std::string> expected = {{first, "77-Ф123"}, {second, "77-0001"}};
  EXPECT_EQ(Numbers(), expected);
  // A code that no registration has changes nothing.
  context_->ExecString("r = KaloPythonUtils.SetRegistryNotificationNumber(999999, '1')");
  EXPECT_EQ(context_->EvalStringAsStr("repr(r)"), "None");
  EXPECT_EQ(Numbers(), expected);
}

TEST_F(KaloPythonUtilsTest, EachTypeSelectsItsRegistrationsOfThePeriod) {
  // Registrations (month * 100 + day of 2026): registered, leaving.
  AddStay("REGISTRY", "КодРегистр", 201, 305, 0);
  AddStay("REGISTRY", "КодРегистр", 202, 320, 325, {{"N уведомл", "77-1"}});
  AddStay("REGISTRY", "КодРегистр", 203, 402, 310);
  AddStay("REGISTRY", "КодРегистр", 204, 301, 0, {{"ПричинаИзм", "Опечатка"}});
  AddStay("REGISTRY", "КодРегистр", 205, 401, 0);
  AddStay("REG_RF", "КодРегРФ", 301, 331, 0);
  AddStay("REG_RF", "КодРегРФ", 302, 228, 0);
  const std::string period = std::to_string(DMYtoDate(1, 3, 2026)) + ", 0, " +
                             std::to_string(DMYtoDate(31, 3, 2026)) + ", 86399";
  auto registry = [&](int type) {
    return Codes(
        "KaloPythonUtils.SelectFromRegistryForExport(" + std::to_string(type) + ", " + period + ")",
        "КодРегистр");
  };
  // Both ends of the period belong to it.
  EXPECT_EQ(registry(2), "[201, 202, 204]");
  EXPECT_EQ(registry(3), "[202, 203]");
  EXPECT_EQ(registry(5), "[204]");
  EXPECT_EQ(Codes("KaloPythonUtils.SelectFromRegRFForExport(" + period + ")", "КодРегРФ"), "[301]");
  // In import mode 2 only departures the state system has numbered go.
  WriteStringSettingToDB(C(), kDefaultImportModeKey, "2");
  C()->Close();
  C()->Open();
  EXPECT_EQ(registry(3), "[202]");
}

}  // namespace
