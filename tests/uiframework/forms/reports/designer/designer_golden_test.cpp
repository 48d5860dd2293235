// The demo guest list made in the designer as a user makes it: its lines
// through the line dialog, every field through the field editor, the
// paging through the execution options; saved and run, its ".RPT" is the
// golden text the report run's tests keep.
#include <gtest/gtest.h>

#include <filesystem>

#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/handle_stream.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/views.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/reports/designer/field_editor_steps.h"
#include "tests/uiframework/reports/demo_db.h"
#include "uiframework/forms/reports/banded/ar_edit_rep.h"
#include "uiframework/forms/reports/designer/field_editor.h"
#include "uiframework/forms/reports/designer/report_designer.h"
#include "uiframework/reports/banded/ar_rep.h"
#include "uiframework/reports/report_storage.h"
#include "uiframework/reports/rwf_executor.h"
#include "uiframework/reports/rwf_factories.h"
#include "kalo_test_paths.h"

namespace {

using namespace reporttest;
using namespace fieldeditortest;

// What the user enters for one field.
struct FieldInput {
  const char* kind;
  int length;
  const char* align = "влево";
  std::function<void(TCustomForm*)> source = nullptr;  // the data-source frame
  const char* event = nullptr;                         // the print event when not the kind's
  bool bold = false;
};

// The field editor's step for Input; the font dialog's step follows when
// the field is bold.
std::vector<Step> FieldSteps(const FieldInput& Input) {
  std::vector<Step> steps{[Input](TCustomForm* dialog) {
    Pick(dialog, "FieldType", Input.kind);
    if (Input.source) Input.source(dialog);
    for (const tFieldFlagBox& box : kFieldFlagBoxes)
      Part<TCheckBox>(dialog, box.Name)->SetChecked(false);
    Part<TEdit>(dialog, "VisLen")->SetText(std::to_string(Input.length));
    Pick(dialog, "AlignKind", Input.align);
    if (Input.event != nullptr) Pick(dialog, "ExistData", Input.event);
    if (Input.bold) Part<TButton>(dialog, "Font")->Click();
    Accept(dialog);
  }};
  if (Input.bold)
    steps.push_back([](TCustomForm* font) {
      Part<TCheckBox>(font, "Bold")->SetChecked(true);
      font->SetModalResult(mrOk);
    });
  return steps;
}

FieldInput Text(const char* text, int length, bool bold = false) {
  return {"Строка", length, "влево",
          [text](TCustomForm* d) { Part<TEdit>(d, "Value")->SetText(text); }, nullptr, bold};
}

FieldInput Value(const char* field, int length, const char* align = "влево") {
  return {"Значение", length, align,
          [field](TCustomForm* d) { Pick(d, "NodeField", field); }};
}

class DesignerGolden : public WidgetsTest {
 protected:
  void Run(const char* Action) {
    As<TAction>(FindComponentByName(form.get(), Action, true))->Execute();
  }
  // The line Kind (its radio item) before the current one.
  void AddLine(int Item) {
    ModalScript script({[Item](TCustomForm* dialog) {
      Part<TRadioGroup>(dialog, "LineKind")->SetItemIndex(Item);
      dialog->SetModalResult(mrOk);
    }});
    Run("InsRow");
  }
  // The current line's empty field becomes the first input, the others
  // follow it.
  void FillLine(int Band, const std::vector<FieldInput>& Inputs) {
    for (size_t i = 0; i < Inputs.size(); ++i) {
      d->EditGrid->SetCurrBandIdx(Band);
      d->EditGrid->SetCurrCellIdx(i == 0 ? 0 : static_cast<int32_t>(i - 1));
      ModalScript script(FieldSteps(Inputs[i]));
      Run(i == 0 ? "EditCell" : "AddCell");
    }
  }
  Owned<TReportDesignerForm> form;
  tReportDesigner* d = nullptr;
};

TEST_F(DesignerGolden, TheGuestListBuiltThroughTheCommandsPrintsTheGoldenText) {
  InstallReportFactoryAnswer();
  TempDir dir;
  DemoDb demo;
  RunAnswers answers(demo, dir.path());
  const std::string kReports = std::string(KALO_RESOURCES_DIR) + "/demo/reports";
  std::filesystem::copy_file(kReports + "/GUESTPHOTO.bmp", dir.path() + "/GUESTPHOTO.bmp");

  // The nodes are the node editor's work (tested with it).
  tFSCol* report = NewEmptyReport();
  tFDItem* guests = reporttest::AddNode(report, demo, nullptr, "GUESTS");
  guests->Name = os::AnsiToOem("Гости");
  tFDItem* visits = reporttest::AddNode(report, demo, guests, "VISITS", "ИД", "ГОСТЬ");
  visits->Name = os::AnsiToOem("Проживание");
  const std::string file = dir.path() + "/GUESTLIST.rwf";
  form.reset(CreateReportDesignerForm(report, file, "GUESTLIST.rwf", true, &demo.connection));
  d = form->Designer;

  // Lines come before the current one: the last is added first.
  for (int item : {6, 0, 0, 2, 3}) AddLine(item);
  ASSERT_EQ(report->Count(), 5);

  auto picture = FieldInput{"Изображение", 1, "влево", [](TCustomForm* dialog) {
                              Part<TEdit>(dialog, "FileName")->SetText("GUESTPHOTO.bmp");
                              Part<TEdit>(dialog, "Width")->SetText("20");
                              Part<TEdit>(dialog, "Height")->SetText("25");
                            }};
  FillLine(0, {picture, Text(" Список гостей", 14, true)});
  FillLine(1, {Text("  № Фамилия          Имя", 24)});
  FillLine(2, {{"Номер записи", 3, "вправо",
                [&](TCustomForm* dialog) {
                  EXPECT_EQ(Part<TEdit>(dialog, "Node")->Text(), guests->GetVName());
                }},
               Text(" ", 1), Value("ФАМИЛИЯ", 16), Value("ИМЯ", 10)});
  // The stays' fields: their node chosen in the node window.
  auto stay = [&](const char* field, int length, const char* align) {
    FieldInput input = Value(field, length, align);
    input.source = [field](TCustomForm* dialog) {
      Part<TButton>(dialog, "NodeFieldButton")->Click();
      Pick(dialog, "NodeField", field);
    };
    return input;
  };
  const Step takeVisits = TakeNode(visits);
  const std::vector<FieldInput> stays{Text("    с ", 6),          stay("ДАТАПРИБ", 10, "влево"),
                                      Text(", ночей:", 8),        stay("НОЧЕЙ", 3, "вправо"),
                                      Text(", цена:", 7),         stay("ЦЕНА", 10, "вправо")};
  for (size_t i = 0; i < stays.size(); ++i) {
    d->EditGrid->SetCurrBandIdx(3);
    d->EditGrid->SetCurrCellIdx(i == 0 ? 0 : static_cast<int32_t>(i - 1));
    std::vector<Step> steps = FieldSteps(stays[i]);
    if (i % 2 == 1) steps.insert(steps.begin() + 1, takeVisits);
    ModalScript script(steps);
    Run(i == 0 ? "EditCell" : "AddCell");
    EXPECT_EQ(script.Done(), steps.size()) << i;
  }
  FillLine(4, {{"Формула", 30, "влево",
                [](TCustomForm* dialog) {
                  Part<TEdit>(dialog, "Value")->SetText("'Файл ' + getresultname().split('/')[-1]");
                },
                "при печати строки"}});
  // The picture takes no width of the line: its cell dragged to nothing.
  TARCell* pictureCell = d->EditGrid->Rep()->GetCell(0, 0);
  pictureCell->SetWidth(1);
  d->OnEditRepResizeCell(d->EditGrid, 0, 0);
  EXPECT_EQ(report->Line(0)->Field(0)->VisLen, 0);

  ModalScript options({[](TCustomForm* dialog) {
    Part<TRadioGroup>(dialog, "SourceData")->SetItemIndex(1);
    Part<TEdit>(dialog, "PageSize")->SetText("7");
    dialog->SetModalResult(mrOk);
  }});
  Run("ExecOptions");

  {
    TFileStream out(file, fmCreate);
    d->SaveToStream(out);
  }
  EXPECT_TRUE(ExecuteRWFReport(&demo.connection, nullptr, nullptr, file, nullptr));
  std::string rpt = testsupport::ReadFile(dir.path() + "/OUT/GUESTLIST.RPT");
  for (size_t at = 0; (at = rpt.find("#CNT", at)) != std::string::npos; at += 4) {
    const std::string name = rpt.substr(at + 4, rpt.find('#', at + 4) - at - 4);
    for (size_t k = 0; (k = rpt.find(name, k)) != std::string::npos;)
      rpt.replace(k, name.size(), "PHOTO");
  }
  EXPECT_EQ(rpt, testsupport::ReadFile(std::string(KALO_FIXTURES_DIR) + "/demo_guest_list.rpt"))
      << os::Cp1251ToUtf8(os::OemToAnsi(rpt));
}

}  // namespace
