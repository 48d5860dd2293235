// Scripts over a small engine database: GUESTS (ID the main key, NAME a key,
// ROOM, the access category) with five guests, and PHOTOS. Stored texts
// are in the engine's OEM code page, so the guests have Latin names. The modules of
// the database scripts are built; each test runs scripts in its own
// dictionary, which it empties before the database goes.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dblayer/tables/database_base.h"
#include "dbui/python/script_db.h"
#include "dbui/python/script_db_modules.h"
#include "descriptions/python/py_engine.h"
#include "descriptions/schema/ks_descr.h"
#include "tests/dbui/datasets/guests_schema.h"
#include "tests/support/engine_connection.h"

namespace scriptdbtest {

class ScriptDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dbuitest::AddGuests(db_.Connection(), 1, {"Anna", "Boris", "Vera", "Galina", "Dmitry"});
    RegisterDbScriptModules();
    pyCreateEngine();
    context_ = std::make_unique<TPEContext>(true);
    // names(table): the NAME of each record of the table's selection.
    context_->ExecString(
        "import MeridDB, MeridDBC\n"
        "from MeridDBC import *\n"
        "def names(table):\n"
        "  out = []\n"
        "  for i in range(1, table.Count + 1):\n"
        "    table.ItemGet(i)\n"
        "    out.append(table.Rec.FieldByName('NAME').AsString)\n"
        "  return out\n");
  }
  void TearDown() override {
    PyDict_Clear(context_->GlobalVars());
    PyDict_Clear(context_->LocalVars());
    context_.reset();
  }
  // Runs Source, then gives repr(r).
  std::string Run(const std::string& source) {
    context_->ExecString(source);
    return context_->EvalStringAsStr("repr(r)");
  }
  // The text of the error that Source raises ("<no error>" when none).
  std::string Error(const std::string& source) {
    context_->ExecString("try:\n" + Indent(source) +
                         "  r = '<no error>'\nexcept Exception as e:\n  r = str(e)\n");
    return context_->EvalStringAsStr("r");
  }
  // Closes GUESTS.ROOM to the user.
  void CloseRoomField() {
    InstallEventHandler(MainDatabase()->Schema(), kEvIsSecretField,
                        ProcToEventHandler([](void*, TComEvent& e) {
                          auto* d = static_cast<TEvent_SchemaDef_IsSecretField*>(e.Data);
                          d->Answer = d->TableName == "GUESTS" && d->FieldName == "ROOM";
                          e.Handled = true;
                        }));
  }
  static std::string Indent(const std::string& source) {
    std::string out = "  ";
    for (char c : source) {
      out += c;
      if (c == '\n') out += "  ";
    }
    return out + "\n";
  }

  EngineConnection db_{dbuitest::DescribeGuests};
  std::unique_ptr<TPEContext> context_;
};

}  // namespace scriptdbtest
