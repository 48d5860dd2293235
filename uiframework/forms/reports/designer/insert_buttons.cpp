/*
 * Supplies the click actions of buttons that put text into an edit or open a sub-report. Each
 * handler's constructor goes through BindToButton, which routes the button's click to the
 * handler's Click. The two list handlers fill an in-memory dataset, let ChooseFromList run the
 * window over it and hand the picked text to InsertIntoEdit; the printer-command handler runs a
 * similar loop over a table browser. A choice leaves the dataset on the taken row, so further
 * columns can be read after the window closes.
 */
#include "uiframework/forms/reports/designer/insert_buttons.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "platform/classes/fields.h"
#include "platform/classes/memory_dataset.h"
#include "platform/os/codepage.h"
#include "platform/rtl/number_text.h"
#include "platform/widgets/dbgrids.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/message_dialog.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/browser/table_browser_forms.h"
#include "uiframework/forms/closers/form_closers.h"
#include "uiframework/forms/grids/grid_layout.h"
#include "uiframework/forms/grids/memory_grid_form.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/reports/designer/report_designer.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/reports/report_model.h"
#include "uiframework/reports/rwf_help.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

constexpr char _SChooseFieldCaption[] = "Выбор имени поля отчета";
constexpr char _SChooseFunctionCaption[] = "Выбор функции";

// The handler closes itself when the button is being destroyed, so whoever creates it need not
// keep the pointer. The click is a single property, not an added event: a second handler bound to
// the same button takes the click from the first.
void BindToButton(TSBaseClass* Handler, TButton* Button, TNotifyEvent OnClick) {
  InstallEventHandler(Button, kEvDestroying,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(Handler));
  Button->SetOnClick(OnClick);
}

// Shows the list until a row with a value in its first column is taken
// (its value in Result) or the window is left otherwise (false). Taking an
// empty row shows Error, drops the grid's filter and starts from the top.
bool ChooseFromList(TDataSet* List, const std::string& Caption,
                    const std::vector<std::string>& Titles, const std::string& Error,
                    std::string& Result) {
  TMDBGrid* grid = nullptr;
  Owned<TForm> form(BuildGridFormForMemorydataset(List, grid));
  form->SetCaption(Caption);
  // Titles go to the grid by position and the shorter of the two lists ends the loop, so a column
  // past the last title keeps the caption it has.
  for (size_t i = 0; i < Titles.size() && static_cast<int>(i) < grid->Columns()->Count(); ++i)
    grid->Columns()->Items(static_cast<int>(i))->Title()->SetCaption(Titles[i]);
  InstallFormClosers(form.get(), grid, CloserModes({cmKeyboard, cmDblClick}));
  List->First();
  while (form->ShowModal() == mrOk) {
    // The value is read from the dataset's first field, so callers must add the column they want
    // back before the others. Result is overwritten even by an empty row.
    Result = List->Fields()->Fields(0)->AsString();
    if (!Result.empty()) return true;
    Owned<TForm> box(CreateMessageDialog(Error, mtError, MsgDlgButtons({mbOK}), mbOK));
    box->ShowModal();
    // A filter that leaves no rows also gives an empty value; dropping it lets the user see the
    // whole list on the next pass.
    grid->RemoveFilter();
    List->First();
  }
  return false;
}

}  // namespace

// With the text "abcdef", selection start 2 and length 3, inserting "XY" gives "abXYf" and puts
// the cursor at 4. An empty Text just removes the selection.
void InsertIntoEdit(TCustomEdit* Edit, const std::string& Text) {
  const std::string old = Edit->Text();
  // Both numbers are clamped to the text, so the substr calls below cannot start past its end and
  // throw.
  const size_t start = std::min<size_t>(std::max(Edit->SelStart(), 0), old.size());
  const size_t length = std::min<size_t>(std::max(Edit->SelLength(), 0), old.size() - start);
  Edit->SetText(old.substr(0, start) + Text + old.substr(start + length));
  Edit->SetSelStart(static_cast<int32_t>(start + Text.size()));
  Edit->SetSelLength(0);
}

tVariableButtonHandler::tVariableButtonHandler(TButton* Button, TCustomEdit* Target,
                                               tFSCol* Report)
    : target_(Target), report_(Report) {
  BindToButton(this, Button, TNotifyEvent::Bind<&tVariableButtonHandler::on_Click>(this));
}

void tVariableButtonHandler::on_Click(TObject*) { Click(); }

void tVariableButtonHandler::Click() {
  // One of each name without regard to case, the first met kept.
  struct NoCase {
    // Two names are one when neither sorts before the other in upper case; after "Sum", inserting
    // "SUM" changes nothing. The same order is the order of the rows, which are appended by
    // walking the set.
    bool operator()(const std::string& a, const std::string& b) const {
      return os::UpperCase1251(a) < os::UpperCase1251(b);
    }
  };
  std::set<std::string, NoCase> names;
  for (int l = 0; l < report_->Count(); ++l)
    for (int f = 0; f < report_->Line(l)->Count(); ++f)
      if (const std::string& name = report_->Line(l)->Field(f)->FieldName; !name.empty())
        names.insert(name);
  if (names.empty()) throw EError(_SNoNamedReportField);
  // The string field must hold the longest name: names of 3 and 12 characters give a width of 12,
  // a lone name of 3 gives the minimum, 5.
  size_t width = 5;
  for (const std::string& name : names) width = std::max(width, name.size());
  std::unique_ptr<TInMemoryDataSet> list(CreateMemoryDataSet(nullptr));
  list->FieldDefs()->Add("Name", ftString, static_cast<int32_t>(width));
  list->Open();
  for (const std::string& name : names) {
    list->Append();
    list->FieldByName("Name")->SetAsString(name);
    list->Post();
  }
  std::string chosen;
  if (ChooseFromList(list.get(), _SChooseFieldCaption, {"Имя поля"}, _SNoFieldNameChosen, chosen))
    InsertIntoEdit(target_, "param('" + chosen + "')");
}

tFunctionButtonHandler::tFunctionButtonHandler(TButton* Button, TCustomEdit* Target)
    : target_(Target) {
  BindToButton(this, Button, TNotifyEvent::Bind<&tFunctionButtonHandler::on_Click>(this));
}

void tFunctionButtonHandler::on_Click(TObject*) { Click(); }

void tFunctionButtonHandler::Click() {
  std::unique_ptr<tHelpCollection> help(CreateHelpRWF());
  if (help == nullptr) throw EError(_SNoHelpInfo);
  // Keeps every part of each help entry, because only the first two go into the list while the
  // third is the text to insert.
  std::vector<std::vector<std::string>> entries;
  size_t nameWidth = 5, titleWidth = 10;
  for (int i = 0; i < help->Count(); ++i) {
    std::vector<std::string> parts = Split(help->Entry(i), "|", false);
    // A short entry is padded with empty parts, so indexes 0 to 2 exist for each one; "A|B"
    // becomes "A", "B" and an empty template.
    parts.resize(std::max<size_t>(parts.size(), 3));
    nameWidth = std::max(nameWidth, parts[0].size());
    titleWidth = std::max(titleWidth, parts[1].size());
    entries.push_back(std::move(parts));
  }
  std::unique_ptr<TInMemoryDataSet> list(CreateMemoryDataSet(nullptr));
  list->FieldDefs()->Add("Name", ftString, static_cast<int32_t>(nameWidth));
  list->FieldDefs()->Add("Title", ftString, static_cast<int32_t>(titleWidth));
  list->FieldDefs()->Add("No", ftInteger, 0);
  list->Open();
  // The fields can be looked up by name only once the dataset is open, hence the hiding after
  // Open. The column serves the code, not the user.
  list->FieldByName("No")->SetVisible(false);
  for (size_t i = 0; i < entries.size(); ++i) {
    list->Append();
    list->FieldByName("Name")->SetAsString(TrimmedText(entries[i][0]));
    list->FieldByName("Title")->SetAsString(TrimmedText(entries[i][1]));
    // The row carries its index in entries, so the template is found by that number and not by the
    // row's place in the grid.
    list->FieldByName("No")->SetAsInteger(static_cast<int32_t>(i));
    list->Post();
  }
  std::string chosen;
  if (ChooseFromList(list.get(), _SChooseFunctionCaption, {"Функция", "Описание"},
                     _SNoFunctionChosen, chosen))
    InsertIntoEdit(target_, entries[list->FieldByName("No")->AsInteger()][2]);
}

tSpecSymbButtonHandler::tSpecSymbButtonHandler(TButton* Button, TCustomEdit* Target,
                                               TCustomConnection* Connection)
    : target_(Target), connection_(Connection) {
  BindToButton(this, Button, TNotifyEvent::Bind<&tSpecSymbButtonHandler::on_Click>(this));
}

void tSpecSymbButtonHandler::on_Click(TObject*) { Click(); }

void tSpecSymbButtonHandler::Click() {
  Owned<TCustomForm> form(BuildModalTableBrowserForm(connection_, "PCMDS", kLayoutKindChoice,
                                                     omNone,
                                                     CloserModes({cmKeyboard, cmDblClick})));
  auto* browserForm = As<TTableBrowserForm>(form.get());
  if (browserForm == nullptr) throw EInvalidCast();
  form->SetCaption("Справочник команд печати");
  TTableBrowser* browser = browserForm->Browser();
  TDataSet* commands = browser->GetDataSet();
  // The restriction to special symbols, like the column layout below, is set before the dataset is
  // opened.
  AddReqStr(commands, "UserRequest", GetSelectStr("Спецсимвол", slEqual, true));
  TGridLayout* layout = TGridLayout::CreateEmpty(nullptr);
  for (const char* field : {"КодКоманды", "Название", "СимвКоманд", "Спецсимвол"}) {
    auto* item = new TColumnItem(layout->Columns());
    // The number is the owner's component count after the item was created, which gives each
    // column item a different name.
    item->SetName("Item" + std::to_string(layout->Columns()->ComponentCount()));
    item->SetField(field);
  }
  SetGridLayout(browser, layout);
  commands->Open();
  TMDBGrid* grid = browser->Grid();
  while (true) {
    // Column indexes start at 0, so each showing begins on "Название", the second column of the
    // layout above.
    grid->SetSelectedIndex(1);
    if (form->ShowModal() != mrOk) return;
    const std::string symbols = commands->FieldByName("СимвКоманд")->AsString();
    if (!symbols.empty()) {
      InsertIntoEdit(target_, "#" + symbols + "#");
      return;
    }
    Owned<TForm> box(
        CreateMessageDialog(_SNoSpecSymbolChosen, mtError, MsgDlgButtons({mbOK}), mbOK));
    box->ShowModal();
    grid->RemoveFilter();
    // Only a dataset that offers this interface is queried again; for another one the loop just
    // shows the window once more.
    ComPtr<IMeridDataSet> merid;
    if (TryGetIMeridDataSet(commands, merid)) RequeryDataSet(commands);
  }
}

tOpenReportButtonHandler::tOpenReportButtonHandler(TButton* Button, TCustomEdit* FileNameEdit,
                                                   std::string ReportFileName,
                                                   TCustomConnection* Connection)
    : fileNameEdit_(FileNameEdit),
      reportFileName_(std::move(ReportFileName)),
      connection_(Connection) {
  BindToButton(this, Button, TNotifyEvent::Bind<&tOpenReportButtonHandler::on_Click>(this));
}

std::string tOpenReportButtonHandler::SubReportPath() const {
  const std::string folder = ExtractFilePath(reportFileName_);
  // The edit is read at the time of the call, so later typing counts. "C:\Rep\main.rwf" with
  // "sub.rwf" gives "C:\Rep\sub.rwf"; a report name without a folder gives plain "sub.rwf", since
  // a backslash added to an empty folder would point at the root.
  return (folder.empty() ? folder : AddBackSlash(folder)) + fileNameEdit_->Text();
}

bool tOpenReportButtonHandler::BrowseFile() {
  TOpenSaveDialog dialog;
  dialog.DefaultExt = ".rwf";
  dialog.InitialDir = ExtractFilePath(reportFileName_);
  dialog.FileName = fileNameEdit_->Text();
  if (!ExecuteOpenSaveDialog(dialog)) return false;
  // Only the name is stored because SubReportPath puts the report's folder in front of it again.
  fileNameEdit_->SetText(ExtractFileName(dialog.FileName));
  return true;
}

void tOpenReportButtonHandler::on_Click(TObject*) { Click(); }

void tOpenReportButtonHandler::Click() {
  const std::string path = SubReportPath();
  if (!SFileExistsE(path)) return;
  DesignReport(path, connection_, true);
}
