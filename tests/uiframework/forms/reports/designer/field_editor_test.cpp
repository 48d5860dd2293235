// The report field editor driven through its dialog as the user would: the
// kind combo, the frames' controls, the node window of the choosers and
// the "Принять" button, over engine tables of the hotel (with BILLS and a
// photo table). The given field is never changed.
#include "uiframework/forms/reports/designer/field_editor.h"

#include <gtest/gtest.h>

#include "dblayer/records/mem_record.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/number_text.h"
#include "platform/widgets/dbgrids.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/views.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/window_shot.h"
#include "tests/uiframework/forms/reports/designer/field_editor_steps.h"
#include "tests/uiframework/reports/bills_fixture.h"
#include "uiframework/forms/reports/designer/report_designer.h"
#include "uiframework/reports/report_storage.h"

namespace {

using namespace reporttest;
using namespace fieldeditortest;

// Every test builds its nodes and fields on the report, then calls Run with the steps a user would
// take and looks at the field that comes back. The report starts with one empty line, which is
// also the line handed to the editor.
class ReportFieldEditor : public WidgetsTest {
 protected:
  ReportFieldEditor() {
    report = NewEmptyReport();
    Root(report);
    line = report->AddLine(new tFFStr());
    form.reset(CreateReportDesignerForm(report, "", "", false, &db.connection));
    designer = form->Designer;
  }
  // The editor on Field (nil: new) with the steps of the dialog and of
  // the windows it opens.
  tARField* Run(tARField* Field, std::vector<Step> Steps) {
    // The count is taken before the move, since Steps can no longer be relied on for its size
    // afterwards.
    const size_t steps = Steps.size();
    ModalScript script(std::move(Steps));
    // The editor is gone when Run returns, while the field it built lives on. The caller owns that
    // field, which is why the tests put the result into an Owned.
    Owned<tReportFieldDesigner> editor = MakeOwned<tReportFieldDesigner>(designer, Field, line);
    tARField* built = editor->Execute();
    // Steps are used up one per window, so a lower count means that an expected window, such as a
    // refusal or a node chooser, never opened.
    EXPECT_EQ(script.Done(), steps) << "every window of the script shown";
    return built;
  }
  // Declared before the form, so it is destroyed after it: the form is created with a pointer to
  // this connection.
  Bills db;
  tFSCol* report;
  tFFStr* line;
  Owned<TReportDesignerForm> form;
  tReportDesigner* designer;
};

// The first run clears the length, is refused and then cancelled, which must give no field. The
// second accepts the untouched dialog and shows the defaults of a new field.
TEST_F(ReportFieldEditor, ANewFieldIsEmptyOfLengthTenUnlessTheLengthWasCleared) {
  std::string refusal;
  Owned<tARField> none(Run(nullptr, {[&](TCustomForm* dialog) {
                                       EXPECT_EQ(dialog->Caption(), "Параметры поля");
                                       EXPECT_EQ(Part<TComboBox>(dialog, "FieldType")->Text(),
                                                 "Пусто");
                                       EXPECT_FALSE(Part<TEdit>(dialog, "PrintNode")->Visible());
                                       Part<TEdit>(dialog, "VisLen")->SetText("");
                                       Accept(dialog);
                                       // The text is already there because the click opens the
                                       // message box modally: the script's second step runs inside
                                       // Accept, fills refusal and closes the box before the first
                                       // step goes on.
                                       EXPECT_EQ(refusal, "Не указана Длина");
                                       dialog->SetModalResult(mrCancel);
                                     },
                                     Refusal(refusal)}));
  EXPECT_EQ(none.get(), nullptr);
  Owned<tARField> empty(Run(nullptr, {[](TCustomForm* dialog) { Accept(dialog); }}));
  ASSERT_NE(dynamic_cast<tRFNull*>(empty.get()), nullptr);
  EXPECT_EQ(empty->VisLen, 10);
  // Printing with the line needs no node. That fits the hidden PrintNode box above and the nil
  // ManNode below.
  EXPECT_EQ(empty->EventType, neWithStr);
  EXPECT_EQ(empty->ManNode, nullptr);
}

// The presets are read twice, once for the field chosen by itself and again after SUM is picked,
// so the test also covers that a new choice replaces the earlier presets.
TEST_F(ReportFieldEditor, AValueTakesTheFirstNodeBelowTheRootAndItsFirstFieldWithPresets) {
  tFDItem* bills = AddNode(report, db, nullptr, "BILLS");
  // A second node below the root, so that taking BILLS is a real choice of the first one.
  AddNode(report, db, nullptr, "GUESTS");
  Owned<tARField> built(Run(nullptr, {[&](TCustomForm* dialog) {
                                        // The total's frame goes with its choosers' controls.
                                        Pick(dialog, "FieldType", "Итог");
                                        Pick(dialog, "FieldType", "Значение");
                                        TFrame* frame = Part<TFrame>(dialog, "NodeFieldFrame");
                                        // The lookup that may fail is used here because the
                                        // absence of the frame is what is expected. Part would
                                        // record a test failure for a missing control.
                                        EXPECT_EQ(TryFindComponentByName(dialog, "TotalFrame", true),
                                                  nullptr);
                                        EXPECT_EQ(Part<TEdit>(frame, "Node")->Text(),
                                                  bills->GetVName());
                                        EXPECT_EQ(ItemsOf(frame, "NodeField"),
                                                  (std::vector<std::string>{"NOTE", "SUM"}));
                                        EXPECT_EQ(Part<TComboBox>(frame, "NodeField")->Text(),
                                                  "NOTE");
                                        // This length comes from NOTE, the field taken by default.
                                        // Picking SUM below changes it to 12, the length found in
                                        // the built field, without anything being typed into
                                        // VisLen.
                                        EXPECT_EQ(Part<TEdit>(dialog, "VisLen")->Text(), "30");
                                        EXPECT_EQ(Part<TComboBox>(dialog, "AlignKind")->Text(),
                                                  "влево");
                                        EXPECT_EQ(Part<TComboBox>(dialog, "ExistData")->Text(),
                                                  "при смене записи");
                                        EXPECT_TRUE(Part<TEdit>(dialog, "PrintNode")->Visible());
                                        EXPECT_EQ(Part<TEdit>(dialog, "PrintNode")->Text(),
                                                  bills->GetVName());
                                        Pick(frame, "NodeField", "SUM");
                                        EXPECT_EQ(Part<TEdit>(dialog, "Decimal")->Text(), "2");
                                        EXPECT_TRUE(Part<TEdit>(dialog, "Decimal")->Enabled());
                                        Part<TEdit>(dialog, "FieldName")->SetText("Сумма");
                                        Part<TCheckBox>(dialog, "Overflow")->SetChecked(true);
                                        Pick(dialog, "AlignKind", "вправо");
                                        WindowShot(dialog, "field_editor_value.png");
                                        Accept(dialog);
                                      }}));
  auto* value = dynamic_cast<tRFValue*>(built.get());
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->SrcNode, bills);
  EXPECT_EQ(value->SrcFName, "SUM");
  EXPECT_EQ(value->FieldName, "Сумма");
  // Not typed by the test: 12 is the preset of SUM and has replaced the 30 of NOTE.
  EXPECT_EQ(value->VisLen, 12);
  EXPECT_EQ(value->VisDec, 2);
  // The flags are gathered from separate controls: fvRightTrim from the "вправо" alignment and
  // fvOverflow from its check box.
  EXPECT_EQ(value->VisFlag, fvRightTrim | fvOverflow);
  EXPECT_EQ(value->EventType, neNewCurRec);
  EXPECT_EQ(value->ManNode, bills);
  EXPECT_EQ(value->Owner, nullptr) << "in no line yet";
}

// The old field is given values in many members, including some that no step touches, to show that
// the editor carries them over into a new object and does not write back into the old one.
TEST_F(ReportFieldEditor, AnExistingValueWithoutDecimalsShowsAndStoresTheSchemasAndStaysAsItWas) {
  tFDItem* bills = AddNode(report, db, nullptr, "BILLS");
  tRFValue* old = AddRecordValue(line, bills, "SUM", 14, fvCenter | fvPoint);
  old->FieldName = "Итого";
  // Texts are kept in the report in OEM and shown in ANSI. The condition is therefore converted
  // here, while the text read from the dialog is compared unconverted.
  old->ExistDataIf = os::AnsiToOem("param('ОТ') > 0");
  old->DefinePrint = true;
  old->Font.Style = fsDefault;
  old->FieldPosX = 5;
  // What the dialog shows is copied into these variables, as its controls can be read while the
  // steps run but not after Run has returned.
  std::string decimals, align, condition;
  bool format = false;
  Owned<tARField> built(Run(old, {[&](TCustomForm* dialog) {
                                    EXPECT_EQ(Part<TComboBox>(dialog, "FieldType")->Text(),
                                              "Значение");
                                    EXPECT_EQ(Part<TEdit>(dialog, "VisLen")->Text(), "14");
                                    decimals = Part<TEdit>(dialog, "Decimal")->Text();
                                    align = Part<TComboBox>(dialog, "AlignKind")->Text();
                                    format = Part<TCheckBox>(dialog, "Format")->Checked();
                                    condition = Part<TEdit>(dialog, "PrintCondition")->Text();
                                    EXPECT_EQ(Part<TComboBox>(dialog, "PrintIf")->Text(),
                                              "Печатать если");
                                    Accept(dialog);
                                  }}));
  // The old field has VisDec 0, and the dialog shows the 2 decimals of the SUM column in its
  // place. Accepting stores that 2 in the new field, while the old one keeps its 0.
  EXPECT_EQ(decimals, "2");
  EXPECT_EQ(align, "по центру");
  EXPECT_TRUE(format);
  EXPECT_EQ(condition, "param('ОТ') > 0");
  auto* value = dynamic_cast<tRFValue*>(built.get());
  ASSERT_NE(value, nullptr);
  // The result must be a separate object. The caller still has the old field in the line and
  // decides what to do with it.
  EXPECT_NE(value, old);
  EXPECT_EQ(value->VisDec, 2);
  EXPECT_EQ(value->VisLen, 14);
  // The flags are not a plain copy: fvCenter and fvPoint come back from the controls, and
  // fvNoReturn is added although the old field did not have it.
  EXPECT_EQ(value->VisFlag, fvCenter | fvPoint | fvNoReturn);
  EXPECT_EQ(value->FieldName, "Итого");
  EXPECT_EQ(value->ExistDataIf, old->ExistDataIf);
  EXPECT_TRUE(value->DefinePrint);
  // No step opens the font or the position dialog, so the font and FieldPosX have to be taken over
  // from the given field.
  EXPECT_EQ(value->Font, old->Font);
  EXPECT_EQ(value->FieldPosX, 5);
  EXPECT_EQ(value->ManNode, bills);
  // The given field is as it was.
  EXPECT_EQ(old->VisDec, 0);
  EXPECT_EQ(old->VisFlag, fvCenter | fvPoint);
  // The editor does not take the old field out of its line. Putting the new one in its place is
  // left to the command that called the editor.
  EXPECT_EQ(old->Owner, line);
}

TEST_F(ReportFieldEditor, ThePhotoOfAPhotoTableSwitchesTheLayoutControlsOff) {
  // Held in a variable to the end of the test, so that what the helper returns outlives the dialog
  // run that works on the photo table.
  Owned<TSBaseClass> link = MakeRoomsAPhotoTable(db);
  tFDItem* rooms = AddNode(report, db, nullptr, "ROOMS");
  std::vector<bool> enabled;
  Owned<tARField> built(Run(nullptr, {[&](TCustomForm* dialog) {
                                        Pick(dialog, "FieldType", "Значение");
                                        TFrame* frame = Part<TFrame>(dialog, "NodeFieldFrame");
                                        EXPECT_EQ(ItemsOf(frame, "NodeField").back(), "Фото");
                                        Pick(frame, "NodeField", "Фото");
                                        // The results are collected in the order of these names,
                                        // and the expected list below has to keep the same order:
                                        // the first six are layout controls and must be off, while
                                        // FieldName and PrintSign stay usable.
                                        for (const char* name : {"VisLen", "Decimal", "AlignKind",
                                                                 "DontPrint", "Format", "PadLeft",
                                                                 "FieldName", "PrintSign"})
                                          enabled.push_back(Part<TControl>(dialog, name)->Enabled());
                                        Accept(dialog);
                                      }}));
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false, false, false, true, true}));
  auto* value = dynamic_cast<tRFValue*>(built.get());
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->SrcNode, rooms);
  EXPECT_EQ(value->SrcFName, "Фото");
}

// One dialog is used for both halves: the sum over NAME is refused with the dialog left open, then
// the function is changed to a count and the same dialog is accepted.
TEST_F(ReportFieldEditor, ASumOverATextIsRefusedAndACountStoresNoField) {
  tFDItem* rooms = AddNode(report, db, nullptr, "ROOMS");
  tFDItem* guests = AddNode(report, db, rooms, "GUESTS", "ROOM", "ROOM");
  std::string refusal;
  Owned<tARField> built(Run(
      nullptr,
      {[&](TCustomForm* dialog) {
         Pick(dialog, "FieldType", "Итог");
         TFrame* frame = Part<TFrame>(dialog, "TotalFrame");
         EXPECT_EQ(Part<TComboBox>(dialog, "ExistData")->Text(), "при смене записей");
         EXPECT_FALSE(Part<TControl>(frame, "Field")->Visible()) << "hidden at first";
         // Each of the two buttons opens a node window that takes the next step of the script, so
         // the clicks must keep the order of TakeNode(guests) and TakeNode(rooms) at the end of
         // the list.
         Part<TButton>(frame, "NodeButton")->Click();      // GUESTS
         Part<TButton>(frame, "ManNodeButton")->Click();   // ROOMS
         // The printing node follows the node chosen for the group, not the one that is counted.
         // The built field has ROOMS both as GrpNode and as ManNode.
         EXPECT_EQ(Part<TEdit>(dialog, "PrintNode")->Text(), rooms->GetVName());
         Pick(frame, "ItogCombo", "Сумма");
         EXPECT_TRUE(Part<TControl>(frame, "Field")->Visible());
         Pick(frame, "Field", "NAME");
         WindowShot(dialog, "field_editor_total.png");
         Accept(dialog);
         EXPECT_EQ(refusal, "Для поля \"NAME\" не поддерживается вычисление суммы");
         // A count needs no field, so the chooser is hidden again. NAME was picked before, and the
         // empty SrcFName below shows that the hidden choice is not stored.
         Pick(frame, "ItogCombo", "Количество");
         EXPECT_FALSE(Part<TControl>(frame, "Field")->Visible());
         Accept(dialog);
       },
       TakeNode(guests), TakeNode(rooms), Refusal(refusal)}));
  auto* total = dynamic_cast<tRFGroupTotal*>(built.get());
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->FuncType, fCount);
  EXPECT_EQ(total->SrcNode, guests);
  EXPECT_EQ(total->GrpNode, rooms);
  EXPECT_EQ(total->SrcFName, "");
  EXPECT_EQ(total->EventType, neNewRecSet);
  EXPECT_EQ(total->ManNode, rooms);
}

// The report is filled with everything that must stay out of the list: a parameter, unnamed texts,
// a named part value and the edited field itself. One named text is left to be offered.
TEST_F(ReportFieldEditor, APartValueOffersNamedFieldsByPlaceAndNeverPartValues) {
  // The parameter ОТ is there because the sources are chosen in a combo called RepParamCombo. For
  // a part value that combo must list fields and no parameters.
  auto* params = new tMemRecord(1, "Отбор", "");
  params->AddField(indInteger, 0, "ОТ", "От", "");
  params->AllocateRecord();
  report->Nodes()->SetParamRec(params);
  // With the fixture's own line this makes three lines, each of which gets two unnamed texts
  // below.
  for (int l = 0; l < 2; ++l) report->AddLine(new tFFStr());
  for (int l = 0; l < 3; ++l)
    for (int f = 0; f < 2; ++f) AddText(report->Line(l), "x", 1);
  tARField* total = report->Line(2)->Field(1);
  total->FieldName = "Итого";
  // This one has a name and a source like the edited field, and is left out of the list because it
  // is a part value itself.
  auto* other = new tRFPartValue();
  other->FieldName = "Другая";
  other->SrcField = total;
  report->Line(1)->AddField(other);
  auto* part = new tRFPartValue();
  part->FieldName = "Часть";
  part->SrcField = total;
  part->VisLen = 5;
  line->AddField(part);
  std::vector<std::string> offered;
  std::string chosen;
  Owned<tARField> built(Run(part, {[&](TCustomForm* dialog) {
                                     EXPECT_EQ(Part<TComboBox>(dialog, "FieldType")->Text(),
                                               "Часть значения");
                                     offered = ItemsOf(dialog, "RepParamCombo");
                                     chosen = Part<TComboBox>(dialog, "RepParamCombo")->Text();
                                     Accept(dialog);
                                   }}));
  // The numbers in brackets are the field's place and then its line, both counted from 1: the
  // total is Field(1) of Line(2), which gives 2:3.
  EXPECT_EQ(offered, (std::vector<std::string>{"Итого(2:3)"}));
  EXPECT_EQ(chosen, "Итого(2:3)");
  auto* made = dynamic_cast<tRFPartValue*>(built.get());
  ASSERT_NE(made, nullptr);
  // The built part value points at the very field in the report. The text in the combo, name and
  // place, serves to find it again.
  EXPECT_EQ(made->SrcField, total);
  EXPECT_EQ(made->FieldName, "Часть");
}

// The first attempt is made without a file name and is refused. The sizes are typed in millimetres
// after that, in the same open dialog.
TEST_F(ReportFieldEditor, APictureStoresItsSizeInHundredthsOfAMillimetre) {
  std::string refusal;
  Owned<tARField> built(Run(nullptr, {[&](TCustomForm* dialog) {
                                        Pick(dialog, "FieldType", "Изображение");
                                        TFrame* frame = Part<TFrame>(dialog, "PictureFrame");
                                        Accept(dialog);
                                        EXPECT_EQ(refusal, "Не указано Изображение");
                                        Part<TEdit>(frame, "FileName")->SetText("гость.jpg");
                                        // The blanks are dropped and the number is multiplied by
                                        // 100, so " 25.4 " becomes 2540 and the height "30"
                                        // becomes 3000.
                                        Part<TEdit>(frame, "Width")->SetText(" 25.4 ");
                                        Part<TEdit>(frame, "Height")->SetText("30");
                                        Accept(dialog);
                                      },
                                      Refusal(refusal)}));
  auto* picture = dynamic_cast<tRFPicture*>(built.get());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->StrData, os::AnsiToOem("гость.jpg"));
  EXPECT_EQ(picture->FieldSizeX, 2540);
  EXPECT_EQ(picture->FieldSizeY, 3000);
}

TEST_F(ReportFieldEditor, AFormulaTakesAFunctionFromTheListAndIsStoredTrimmedInOem) {
  std::vector<std::string> functions;
  Owned<tARField> built(Run(
      nullptr,
      {[&](TCustomForm* dialog) {
         Pick(dialog, "FieldType", "Формула");
         EXPECT_EQ(Part<TComboBox>(dialog, "ExistData")->Text(), "при смене записи");
         TFrame* frame = Part<TFrame>(dialog, "FormulaFrame");
         // The text has two blanks in front and one at the end, 13 characters in all. The leading
         // blanks show the trimming, and the last one separates the plus sign from the function to
         // be inserted.
         Part<TEdit>(frame, "Value")->SetText("  'Итог: ' + ");
         // The function is inserted at the caret, so it is put at position 13, behind the last
         // character. The stored formula then ends in "+ abs()".
         Part<TEdit>(frame, "Value")->SetSelStart(13);
         Part<TButton>(frame, "Function")->Click();
         WindowShot(dialog, "field_editor_formula.png");
         Accept(dialog);
       },
       [&](TCustomForm* list) {
         WindowShot(list, "field_editor_function_list.png");
         TDataSet* rows = Part<TDBGrid>(list, "Grid")->DataSource()->DataSet();
         // The loop stops with the data set standing on abs(), and that current row is what
         // accepting the list takes. The names are trimmed before they are compared.
         for (rows->First(); !rows->Eof(); rows->Next())
           if (TrimmedText(rows->FieldByName("Name")->AsString()) == "abs()") break;
         list->SetModalResult(mrOk);
       }}));
  auto* formula = dynamic_cast<tRFCalc*>(built.get());
  ASSERT_NE(formula, nullptr);
  EXPECT_EQ(formula->StrData, os::AnsiToOem("'Итог: ' + abs()"));
  EXPECT_EQ(formula->EventType, neNewCurRec);
  EXPECT_EQ(formula->ManNode, report->Nodes()->Item(0)) << "the root node";
}

// The old field has a value for each thing the dialog is to show. After these have been read, two
// choices are changed, so the result has to keep some members and give up others.
TEST_F(ReportFieldEditor, TheEmptinessTestAndTheSubReportComeBackAsTheyWereShown) {
  tFDItem* rooms = AddNode(report, db, nullptr, "ROOMS");
  auto* old = new tRFReport();
  old->SrcNode = old->ManNode = rooms;
  old->EventType = neNewCurRec;
  old->ReportName = os::AnsiToOem("ГОСТИ.rwf");
  old->ExecForNode = true;
  old->CENode = rooms;
  // A field name beside the node makes the dialog show "поле пусто" with FLOOR in the field
  // chooser.
  old->CEFName = "FLOOR";
  old->VisLen = 20;
  old->VisFlag = fvWrite;
  // Shown as the HoleWordsWrap box, as fvWrite is shown by "Прописью" in PrintNumber. Both
  // settings must come back in the built field.
  old->PrintFlag = rptflWrapHoleWords;
  line->AddField(old);
  // Filled by the step and checked after Run, before the built field itself is looked at.
  struct Shown {
    std::string file, emptyCombo, emptyField;
    bool byList = false, noData = false, fieldVisible = false, words = false, wrap = false;
  } shown;
  bool printNodeHidden = false;
  Owned<tARField> built(Run(old, {[&](TCustomForm* dialog) {
                                    TFrame* frame = Part<TFrame>(dialog, "SubReportFrame");
                                    shown.file = Part<TEdit>(frame, "FileName")->Text();
                                    // ExecForNode of the stored field appears as this radio
                                    // button, and must still be true after the dialog is accepted.
                                    shown.byList = Part<TRadioButton>(frame, "ExecByList")->Checked();
                                    shown.noData = Part<TCheckBox>(dialog, "NoDataIf")->Checked();
                                    shown.emptyCombo = Part<TComboBox>(dialog, "EmptyCombo")->Text();
                                    shown.emptyField =
                                        Part<TComboBox>(dialog, "EmptyNodeField")->Text();
                                    shown.fieldVisible =
                                        Part<TControl>(dialog, "EmptyNodeField")->Visible();
                                    shown.words =
                                        Part<TComboBox>(dialog, "PrintNumber")->Text() == "Прописью";
                                    shown.wrap = Part<TCheckBox>(dialog, "HoleWordsWrap")->Checked();
                                    WindowShot(dialog, "field_editor_subreport.png");
                                    // "узел пуст" needs no field; "при печати строки" no node.
                                    Pick(dialog, "EmptyCombo", "узел пуст");
                                    EXPECT_FALSE(Part<TControl>(dialog, "EmptyNodeField")->Visible());
                                    Pick(dialog, "ExistData", "при печати строки");
                                    printNodeHidden = !Part<TControl>(dialog, "PrintNode")->Visible();
                                    Accept(dialog);
                                  }}));
  EXPECT_EQ(shown.file, "ГОСТИ.rwf");
  EXPECT_TRUE(shown.byList);
  EXPECT_TRUE(shown.noData);
  EXPECT_EQ(shown.emptyCombo, "поле пусто");
  EXPECT_EQ(shown.emptyField, "FLOOR");
  EXPECT_TRUE(shown.fieldVisible);
  EXPECT_TRUE(shown.words);
  EXPECT_TRUE(shown.wrap);
  EXPECT_TRUE(printNodeHidden);
  auto* sub = dynamic_cast<tRFReport*>(built.get());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->ReportName, old->ReportName);
  EXPECT_TRUE(sub->ExecForNode);
  EXPECT_EQ(sub->SrcNode, rooms);
  EXPECT_EQ(sub->CENode, rooms);
  // FLOOR is dropped because "узел пуст" asks about the node alone. CENode stays, as the test for
  // emptiness still needs it.
  EXPECT_EQ(sub->CEFName, "");
  EXPECT_EQ(sub->EventType, neWithStr);
  // The old field was printed on a new record of ROOMS. With "при печати строки" chosen, the node
  // is cleared and not merely hidden, while SrcNode still keeps ROOMS.
  EXPECT_EQ(sub->ManNode, nullptr);
  // The old field has no alignment flag. Accepting stores the alignment outright, so fvLeftTrim is
  // added to fvWrite.
  EXPECT_EQ(sub->VisFlag, fvLeftTrim | fvWrite);
  EXPECT_EQ(sub->PrintFlag, rptflWrapHoleWords);
  // A new field: the emptiness controls show only with "нет данных если".
  Owned<tARField> none(Run(nullptr, {[&](TCustomForm* dialog) {
                                       // Checked before and after the box is set, since these
                                       // controls must react at once and not just when the dialog
                                       // opens.
                                       EXPECT_FALSE(Part<TControl>(dialog, "EmptyCombo")->Visible());
                                       Part<TCheckBox>(dialog, "NoDataIf")->SetChecked(true);
                                       EXPECT_TRUE(Part<TControl>(dialog, "EmptyCombo")->Visible());
                                       EXPECT_TRUE(Part<TControl>(dialog, "EmptyNode")->Visible());
                                       dialog->SetModalResult(mrCancel);
                                     }}));
  EXPECT_EQ(none.get(), nullptr);
}

// For each kind the dialog is accepted with nothing filled in. The refusal text must name what is
// missing, and the dialog must stay open for the user to correct it.
TEST_F(ReportFieldEditor, KindsRefuseWhatTheyLackAndKeepTheDialogOpen) {
  // The report has its root alone: the choosers start on it.
  for (auto [kind, text] : {std::pair{"Короткое имя", "Не указано поле"},
                            {"Отчет", "Не указан Отчет"},
                            {"Значение параметра", "Не указан параметр отчета"}}) {
    std::string seen;
    bool open = false;
    // Cancelling must give nil, so the result is compared directly and there is no field to own.
    EXPECT_EQ(Run(nullptr, {[&](TCustomForm* dialog) {
                              Pick(dialog, "FieldType", kind);
                              Accept(dialog);
                              // A refused click leaves the modal result other than mrOk, which is
                              // how the step sees that the dialog has not been closed.
                              open = dialog->ModalResult() != mrOk;
                              // Needed to end the modal loop, as the refused dialog would
                              // otherwise stay open and Run would not return.
                              dialog->SetModalResult(mrCancel);
                            },
                            Refusal(seen)}),
              nullptr);
    EXPECT_EQ(seen, text) << kind;
    EXPECT_TRUE(open) << kind;
  }
}

}  // namespace
