// The codes of "MeridDBC" as scripts see them, their translation into the
// data layer's enumerations, and script values as field buffers and back.
#include "dbui/python/script_db_codes.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <gtest/gtest.h>

#include <memory>

#include "dbui/python/script_db_modules.h"
#include "dbui/python/script_value_buffer.h"
#include "descriptions/python/py_engine.h"
#include "platform/rtl/bcd.h"
#include "platform/rtl/coding.h"
#include "tests/support/error_text.h"

namespace {

class ScriptDbCodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDbScriptModules();
    pyCreateEngine();
    context_ = std::make_unique<TPEContext>(true);
  }
  // A new reference to the value of a Python expression.
  PyObject* Eval(const std::string& expression) { return context_->EvalString(expression); }
  // repr() of a new reference, which is released.
  static std::string Repr(PyObject* object) {
    PyObject* r = PyObject_Repr(object);
    Py_DECREF(object);
    std::string text = pyObjectToVariant(r).ToString();
    Py_DECREF(r);
    return text;
  }
  std::unique_ptr<TPEContext> context_;
};

TEST_F(ScriptDbCodesTest, ScriptsSeeEveryConstantInOrder) {
  context_->ExecString("import MeridDBC\n");
  std::string expected = "[";
  for (const TScriptConstant& c : MeridDBCConstants()) {
    if (expected.size() > 1) expected += ", ";
    expected += "('" + std::string(c.Name) + "', " +
                (c.Text != nullptr ? "'" + std::string(c.Text) + "'" : std::to_string(c.Value)) +
                ")";
  }
  expected += "]";
  EXPECT_EQ(MeridDBCConstants().size(), 78u);
  // The module's own names in the order they were set.
  EXPECT_EQ(context_->EvalStringAsStr(
                "repr([(k, v) for k, v in vars(MeridDBC).items() if not k.startswith('__')])"),
            expected);
  EXPECT_EQ(context_->EvalStringAsStr(
                "repr((MeridDBC.fc_InRange == MeridDBC.fc_Inside, MeridDBC.fc_RootLeaf, "
                "MeridDBC.sm_New, MeridDBC.tp_ShortStr, MeridDBC.attr_PhNumber))"),
            "(True, 143, 256, 18, 'PhNumber')");
}

TEST_F(ScriptDbCodesTest, ConditionAndLogicCodesBecomeRequestKinds) {
  struct Case {
    int code;
    RequestType type;
  };
  for (const Case& c :
       {Case{1, slEqual}, Case{2, slNotEqual}, Case{8, slWildCase}, Case{9, slBetween},
        Case{10, slNotInRange}, Case{11, slInRange}, Case{12, slNotBetween}, Case{13, slCodeAll},
        Case{14, slCodeVassal}, Case{15, slCodeLeaf}, Case{16, slInList}, Case{22, slUserRequest},
        Case{27, slMax}, Case{141, slRootAll}, Case{142, slRootVassal}, Case{143, slRootLeaf}}) {
    EXPECT_EQ(FieldConditionToRequestType(c.code), c.type) << c.code;
  }
  for (int bad : {0, 28, 128, 140, 144, -1}) {
    EXPECT_EQ(ErrorText([&] { FieldConditionToRequestType(bad); }),
              "Недопустимый код условия запроса: " + std::to_string(bad) + ".");
  }
  EXPECT_EQ(ConvertReqLogicOper(0), rqAnd);
  EXPECT_EQ(ConvertReqLogicOper(3), rqNotOr);
  EXPECT_EQ(ErrorText([] { ConvertReqLogicOper(4); }),
            "Недопустимый код логической операции запроса: 4.");
}

TEST_F(ScriptDbCodesTest, ScriptValuesBecomeFieldBuffers) {
  std::string ext(10, '\0');
  EncodeExtended80(ext.data(), 2.5);
  struct Case {
    const char* value;
    DataType type;
    int length;
    std::string bytes;
  };
  for (const Case& c : std::vector<Case>{
           {"'12345'", indCode, 3, "123"},
           {"'12'", indCode, 4, std::string("12\0\0", 4)},
           {"None", indASCII, 2, std::string(2, '\0')},
           {"'Гость'", indASCII, 6, std::string("Гость\0", 6)},
           {"b'\\x01\\x02'", indBinary, 3, std::string("\x01\x02\0", 3)},
           {"True", indBoolean, 0, "\x01"},
           {"'Я'", indChar, 0, "Я"},
           {"''", indChar, 0, std::string(1, '\0')},
           {"258", indDate, 0, "\x02\x01"},
           {"-2", indLongInt, 0, "\xFE\xFF\xFF\xFF"},
           {"0x1FF", indByte, 0, "\xFF"},
           {"-1", indInteger, 0, "\xFF\xFF"},
           {"0.5", indSingle, 0, std::string("\0\0\0\x3F", 4)},
           {"2.5", indComp, 0, std::string("\x03\0\0\0\0\0\0\0", 8)},
           {"2.5", indExtended, 0, ext},
           {"2**40", indLargeInt, 0, std::string("\0\0\0\0\0\x01\0\0", 8)},
           {"'-12.5'", indBcd, 0, BcdToBytes(StrToBcd("-12.5"))},
       }) {
    PyObject* value = Eval(c.value);
    EXPECT_EQ(GetValueBuffer(value, c.type, c.length), c.bytes) << c.value << " " << +c.type;
    Py_DECREF(value);
  }
  for (const auto& [type, text] :
       std::vector<std::pair<DataType, std::string>>{{indStr, "indStr"},
                                                     {indWordFlag, "indWordFlag"},
                                                     {indSet, "indSet"},
                                                     {indPeriod, "indPeriod"},
                                                     {indNone, "#0"},
                                                     {static_cast<DataType>(40), "#40"}}) {
    EXPECT_EQ(ErrorText([&] { GetValueBuffer(Py_None, type, 4); }),
              "Тип не поддерживается (" + text + ").");
  }
}

TEST_F(ScriptDbCodesTest, AggregateBuffersBecomeScriptValues) {
  std::string ext(10, '\0');
  EncodeExtended80(ext.data(), -0.25);
  struct Case {
    std::string bytes;
    DataType type;
    int length;
    const char* repr;
  };
  for (const Case& c : std::vector<Case>{
           {std::string("ab  \0\0", 6), indASCII, 6, "'ab'"},
           {"abcdef", indASCII, 3, "'abc'"},
           {std::string("1\0 ", 3), indCode, 3, "'1\\x00 '"},
           {"\x01", indBoolean, 1, "True"},
           {"\xFF\xFF", indWord, 2, "65535"},
           {"\xFF\xFF", indInteger, 2, "-1"},
           {"\xFF", indShortInt, 1, "-1"},
           {"\xFF", indByte, 1, "255"},
           {"\xFE\xFF\xFF\xFF", indLongInt, 4, "-2"},
           {ext, indExtended, 10, "-0.25"},
           {std::string("\x03\0\0\0\0\0\0\0", 8), indComp, 8, "3.0"},
           {BcdToBytes(StrToBcd("-1234.5")), indBcd, 34, "Decimal('-1234.5')"},
       }) {
    EXPECT_EQ(Repr(AggregateResultToObject(c.bytes, c.type, c.length)), c.repr) << c.repr;
  }
  EXPECT_EQ(ErrorText([] { AggregateResultToObject("", indSet, 4); }),
            "Тип не поддерживается (indSet).");
}

}  // namespace
