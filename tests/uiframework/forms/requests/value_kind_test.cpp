/*
 * Drives the relative-date limit form headlessly through its combo boxes and edits, and checks the
 * parameter lists that fill them. The fixture builds a request root with two query parameters and
 * a callback answering for two global ones, so that filtering by type leaves one name of each
 * sort. The form tests hand in a limit property, change controls, call SetToLimProperty or close
 * the form with a scripted modal result, and then compare the property the form holds.
 */
#include "uiframework/forms/requests/value_kind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/short_str.h"
#include "dblayer/records/mem_record.h"
#include "descriptions/components/component_utils.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/fields.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/requests/field_viewer_fixture.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/requests/param_lists.h"

namespace {

// Two global parameters: "ДатаЗаезда" (date) and "Сдвиг" (integer).
intptr_t Globals(void*, int16_t kind, const std::string& name, int32_t index) {
  static const char* const names[] = {"ДатаЗаезда", "Сдвиг"};
  // Kind 1 gives the number of parameters, 3 a name, 6 a data type and 7 a number that goes with
  // the name. Names are asked for by a 1-based index: index 1 reads names[0], while 0 and 3 give 0
  // instead of reading outside the array.
  switch (kind) {
    case 1: return 2;
    case 3:
      return index >= 1 && index <= 2 ? reinterpret_cast<intptr_t>(NewShortStr(names[index - 1]))
                                      : 0;
    case 6: return name == names[0] ? indDate : name == names[1] ? indInteger : 0;
    case 7: return name == names[0] ? 10 : 6;
    default: return 0;
  }
}

// Reads the entries in their displayed order, so comparing the whole vector also catches a wrong
// order or an extra entry.
std::vector<std::string> Items(TComboBox* box) {
  std::vector<std::string> items;
  for (int i = 0; i < box->Items()->Count(); ++i) items.push_back(box->Items()->Get(i));
  return items;
}

class ValueKindTest : public WidgetsTest {
 protected:
  // A root over GUESTS with the parameters ДАТА (date) and N (integer).
  void SetUp() override {
    root_.reset(NewRootReq(db_.Guests(), rqAnd));
    auto* record = new tMemRecord(0, "Параметры", "PARAMS");
    record->AddField(indDate, 10, "ДАТА", "Дата", "");
    record->AddField(indInteger, 0, "N", "Число", "");
    record->AllocateRecord();
    root_->SetParamRec(record);
    // The second member is the context handed to the callback; Globals ignores it, so null will
    // do.
    root_->SetFieldInfo({&Globals, nullptr});
  }
  static tLimProperty Relative() {
    tLimProperty p;
    p.Style = lmRel;
    p.DataType = indDate;
    return p;
  }
  // Declared before root_, so it is destroyed after the request tree that was built over its
  // GUESTS table.
  dbtest::RequestDb db_;
  Owned<tRootReq> root_;
};

TEST_F(ValueKindTest, ParameterListsFilterByTypeAndFindTheCurrentName) {
  int index = 0;
  // The index is a position in the filtered list: N is the second field of the record, yet 0 is
  // expected because the integer filter drops ДАТА.
  EXPECT_EQ(GetRecordFieldList(root_->ParamRec(), ItemSetOf({indInteger}), 0, index, "N"),
            std::vector<std::string>{"N"});
  EXPECT_EQ(index, 0);
  // The current name is given in lower case and must still find "Сдвиг".
  EXPECT_EQ(GetGParamList(root_->FieldInfo(), ItemSetOf({indInteger}), 0, index, "сдвиг"),
            std::vector<std::string>{"Сдвиг"});
  EXPECT_EQ(index, 0);
  // "Сдвиг" exists but is an integer, so the date filter leaves it out and the index becomes -1
  // although the list is not empty.
  EXPECT_EQ(GetGParamList(root_->FieldInfo(), ItemSetOf({indDate}), 0, index, "Сдвиг"),
            std::vector<std::string>{"ДатаЗаезда"});
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(GetGParamList({}, ItemSetOf({indDate}), 0, index, "").empty());
}

TEST_F(ValueKindTest, KindsOfferedFollowTheFlags) {
  const struct {
    uint16_t flags;
    std::vector<std::string> base, offset;
  } cases[] = {
      {0, {"сегодня (текущей даты)", "значение"}, {"значение"}},
      {kdfQueryParams | kdfGlobalParams,
       {"сегодня (текущей даты)", "значение", "параметр запроса", "параметр"},
       {"значение", "параметр запроса", "параметр"}},
      {kdfGlobalParams, {"сегодня (текущей даты)", "значение", "параметр"}, {"значение", "параметр"}},
  };
  for (const auto& c : cases) {
    // The base list always starts with today, which the offset list lacks; the entries after it
    // are the same in both.
    tRelLimitForm form(root_.get(), c.flags, Relative());
    EXPECT_EQ(Items(form.Box("cbBaseType")), c.base) << c.flags;
    EXPECT_EQ(Items(form.Box("cbValType")), c.offset) << c.flags;
  }
  // Without parameter fields of the type, query parameters need flag 0x40.
  root_->SetParamRec(new tMemRecord(0, "Параметры", "PARAMS"));
  tRelLimitForm bare(root_.get(), kdfQueryParams, Relative());
  EXPECT_EQ(Items(bare.Box("cbValType")), std::vector<std::string>{"значение"});
  // With the create flag the query parameter is offered although the record has no fields, since
  // choosing it can make one.
  tRelLimitForm creating(root_.get(), kdfQueryParams | kdfCreateParams, Relative());
  EXPECT_EQ(Items(creating.Box("cbValType")),
            (std::vector<std::string>{"значение", "параметр запроса"}));
}

TEST_F(ValueKindTest, OffsetsRoundTripThroughTheForm) {
  // The sign of an offset lives in the direction box and its size in the edit: a typed "5" with
  // direction 0 is stored as -5. For the parameter kinds only the sign survives, so a given 3
  // comes back as 1 and -1 stays -1.
  const struct {
    LimitStyle kind;
    int16_t offset;     // given
    const char* typed;  // typed into the offset edit, or nil
    int direction;      // chosen, or -1
    int16_t stored;
    const char* param;
  } cases[] = {
      {lmValue, -5, nullptr, -1, -5, ""},
      {lmValue, 5, nullptr, -1, 5, ""},
      {lmValue, 0, "5", 0, -5, ""},
      {lmParam, 1, "", -1, 1, "N"},
      {lmParam, -1, "", -1, -1, "N"},
      {lmGParam, 3, "", -1, 1, "Сдвиг"},
  };
  for (const auto& c : cases) {
    tLimProperty p = Relative();
    p.OffsetKind = c.kind;
    p.Offset = c.offset;
    p.ParamName = c.param;
    tRelLimitForm form(root_.get(), kdfQueryParams | kdfGlobalParams, p);
    if (c.kind == lmValue) {
      EXPECT_EQ(form.OffsetEdit()->Text(), std::to_string(std::abs(c.offset))) << c.offset;
      // Zero counts as backwards here, which the third case relies on before it types its 5.
      EXPECT_EQ(form.Box("cbDirection")->Text(), c.offset > 0 ? "вперёд" : "назад");
    } else {
      EXPECT_EQ(form.OffsetEdit()->Text(), "");  // shown as 0, then cleared by the kind
      EXPECT_FALSE(form.OffsetEdit()->Visible());
    }
    if (c.typed != nullptr) form.OffsetEdit()->SetText(c.typed);
    if (c.direction >= 0) form.Box("cbDirection")->SetItemIndex(c.direction);
    form.SetToLimProperty();
    EXPECT_EQ(form.LimProperty().Offset, c.stored) << c.offset << " " << c.param;
    EXPECT_EQ(form.LimProperty().OffsetKind, c.kind);
    if (c.kind != lmValue) EXPECT_EQ(form.LimProperty().ParamName, c.param);
  }
}

TEST_F(ValueKindTest, BaseKindsAndPositionsAreReadBack) {
  tLimProperty p = Relative();
  p.BaseKind = rlbtValue;
  p.BaseDate = 9000;
  p.Period = 3;  // quarter
  p.FromStart = false;
  p.OffsetUnit = 4;
  {
    tRelLimitForm form(root_.get(), kdfQueryParams, p);
    // One box stands for two fields: period 3 with FromStart false reads as the end of the
    // quarter. Choosing entry 1 further down gives period 1 with FromStart true.
    EXPECT_EQ(form.Box("cbBaseModifier")->Text(), "конец квартала");
    EXPECT_EQ(form.Box("cbPeriod")->Text(), "декад(у(ы))");
    EXPECT_TRUE(form.DateInput()->Visible());
    EXPECT_FALSE(form.Box("cbBaseParam")->Visible());
    form.SetToLimProperty();
    EXPECT_EQ(form.LimProperty().BaseDate, 9000);
    EXPECT_EQ(form.LimProperty().Period, 3);
    EXPECT_FALSE(form.LimProperty().FromStart);
    EXPECT_EQ(form.LimProperty().OffsetUnit, 4);
    // A query parameter hides the date, clears it and names the parameter.
    form.Box("cbBaseType")->SetItemIndex(2);
    EXPECT_FALSE(form.DateInput()->Visible());
    EXPECT_TRUE(form.Box("cbBaseParam")->Visible());
    EXPECT_TRUE(form.DateInput()->Field()->IsNull());
    form.Box("cbBaseModifier")->SetItemIndex(1);
    form.SetToLimProperty();
    EXPECT_EQ(form.LimProperty().BaseKind, rlbtParam);
    EXPECT_EQ(form.LimProperty().BaseDate, 0);
    // Nobody picks a name in the test; ДАТА is the one date parameter of the record, so the form
    // settles on it.
    EXPECT_EQ(form.LimProperty().BaseParamName, "ДАТА");
    EXPECT_EQ(form.LimProperty().Period, 1);
    EXPECT_TRUE(form.LimProperty().FromStart);
    // Today hides all three controls.
    form.Box("cbBaseType")->SetItemIndex(0);
    EXPECT_FALSE(form.DateInput()->Visible());
    EXPECT_FALSE(form.Box("cbBaseParam")->Visible());
    form.SetToLimProperty();
    EXPECT_EQ(form.LimProperty().BaseKind, rlbtToday);
    EXPECT_EQ(form.LimProperty().BaseParamName, "");
  }
}

TEST_F(ValueKindTest, ParameterThatCannotBeMadeFallsBackToTheTypedValue) {
  root_->SetParamRec(new tMemRecord(0, "Параметры", "PARAMS"));
  tRelLimitForm form(root_.get(), kdfQueryParams | kdfCreateParams, Relative());
  // The field dialog is cancelled.
  ModalScript script({[](TCustomForm* f) { f->SetModalResult(mrCancel); }});
  // Entry 1 is the query parameter. Choosing it opens the field dialog at once, so the script that
  // cancels it has to be in place before this line.
  form.Box("cbValType")->SetItemIndex(1);
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(form.Box("cbValType")->ItemIndex(), 0);
  EXPECT_TRUE(form.OffsetEdit()->Visible());
}

TEST_F(ValueKindTest, OkStoresAndCancelLeavesTheCopyAndTheWindowIsDrawn) {
  tLimProperty p = Relative();
  p.Offset = -2;
  tRelLimitForm form(root_.get(), kdfQueryParams | kdfGlobalParams, p);
  TempDir dir;
  form.Form()->Show();
  EXPECT_TRUE(viewertest::SavePng(form.Form()->Widget(), dir.path(), "rel_limit.png"));
  // The window was shown without a modal loop just for the picture and is hidden again before
  // ShowForm runs it modally.
  form.Form()->Hide();
  ModalScript cancel({[](TCustomForm* f) {
    FindComponentOfClass<TEdit>(f, "edOffsetValue")->SetText("7");
    f->SetModalResult(mrCancel);
  }});
  EXPECT_FALSE(form.ShowForm());
  EXPECT_EQ(form.LimProperty().Offset, -2);
  ModalScript ok({[](TCustomForm* f) {
    FindComponentOfClass<TEdit>(f, "edOffsetValue")->SetText("7");
    f->SetModalResult(mrOk);
  }});
  EXPECT_TRUE(form.ShowForm());
  // The form opened with -2, so the direction box stands on backwards and the typed 7 is stored as
  // -7.
  EXPECT_EQ(form.LimProperty().Offset, -7);
}

}  // namespace
