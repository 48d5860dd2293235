// The grid mirrors the report: every cell is watched by a monitor that
// deletes it when its field goes and follows the field when another takes
// its place, so the commands change only the report and the grid keeps up.
#include "uiframework/forms/reports/designer/report_designer.h"

#include <cmath>
#include <unordered_map>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "platform/classes/actions.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/form_utils.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/input/edit_validators.h"
#include "uiframework/forms/reports/banded/ar_edit_rep.h"
#include "uiframework/forms/reports/designer/node_editor.h"
#include "uiframework/forms/reports/designer/report_with_template.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/forms/shell/message_service.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/reports/report_storage.h"
#include "uiframework/reports/report_template_archive.h"
#include "uiframework/shell/desk_menu_storage.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

// Watches one field for its cell: the cell goes with the field, and
// follows a field that replaces it (kEvReportFieldReplaced).
class thndCellMonitor : public TSBaseClass {
  KALO_CLASS(thndCellMonitor, TSBaseClass)
 public:
  // The monitor has no owner. It lives until its cell's kEvBeforeFree closes it, so a cell deleted
  // straight from the grid takes its monitor and map entry along and leaves the field in the
  // report.
  thndCellMonitor(std::unordered_map<TARCell*, tARField*>& Cells, tARField* Field, TARCell* Cell)
      : cells_(Cells), cell_(Cell) {
    cells_[cell_] = Field;
    InstallEventHandler(Cell, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
    Watch(Field);
  }
  // Dropping the entry keeps FieldOfCell from finding a field under the address of a freed cell.
  ~thndCellMonitor() override { cells_.erase(cell_); }

 private:
  // Used for the first field and for each replacement. The map entry and both handlers must change
  // together, or FieldOfCell would answer with one field while the events came from another.
  void Watch(tARField* Field) {
    field_ = Field;
    cells_[cell_] = Field;
    InstallEventHandler(Field, kEvBeforeFree,
                        TComEventHandler::Bind<&thndCellMonitor::hnd_FieldFree>(this));
    InstallEventHandler(Field, kEvReportFieldReplaced,
                        TComEventHandler::Bind<&thndCellMonitor::hnd_Replaced>(this));
  }
  // The event comes before the field is gone, and the cell must leave its band now. The index is
  // looked up first because DeleteCell takes a position, not a cell. A cell without a band gives
  // -1 and breaks the contract before anything is changed.
  void hnd_FieldFree(TComEvent&) {
    TARBand* band = cell_->Band();
    const int32_t index = band != nullptr ? band->IndexOf(cell_) : -1;
    Contract(index >= 0, "");
    field_ = nullptr;
    // Deleting the cell frees this monitor: nothing of it is used after.
    if (band->CellCount() == 1) {
      // The last cell of a band goes through DeleteCells, so DeleteCell is called only where at
      // least one other cell remains.
      band->DeleteCells();
    } else {
      band->DeleteCell(index);
    }
  }
  void hnd_Replaced(TComEvent& Event) {
    auto* data = static_cast<TEvent_ReportFieldReplaced*>(Event.Data);
    // Both handlers come off the old field before the new one is watched. Otherwise freeing the
    // replaced field would still run hnd_FieldFree and delete a cell that already shows its
    // successor.
    RemoveEventHandler(field_, kEvBeforeFree,
                       TComEventHandler::Bind<&thndCellMonitor::hnd_FieldFree>(this));
    RemoveEventHandler(field_, kEvReportFieldReplaced,
                       TComEventHandler::Bind<&thndCellMonitor::hnd_Replaced>(this));
    Watch(data->Field);
  }

  // The designer's own map, held by reference: the destructor writes to it, so it has to outlive
  // the monitors.
  std::unordered_map<TARCell*, tARField*>& cells_;
  TARCell* cell_;
  tARField* field_ = nullptr;
};

// The component classes accepted when the designer layout is loaded. A layout that gains a
// component of another class needs that class added here too. The list is built on the first call
// and shared by all designers.
const TObjectXMLClasses& DesignerClasses() {
  static const TObjectXMLClasses classes{"TReportDesignerForm", "TPanel",      "TAREditRep",
                                         "TStatusBar",          "TButton",     "TPopupMenu",
                                         "TMenuItem",           "TActionList", "TAction"};
  return classes;
}

TAction* ActionOf(TComponent* Form, const char* Name) {
  return As<TAction>(FindComponentByName(Form, Name, true));
}

// With the title Sales the result is the base caption followed by : "Sales"; an empty title gives
// the base caption alone.
std::string DesignerCaption(const std::string& Title) {
  std::string caption = _SReportDesignerCaption;
  if (!Title.empty()) caption += ": \"" + Title + "\"";
  return caption;
}

}  // namespace

// Takes over Report, which the destructor frees; whoever passed it in must not free it as well.
tReportDesigner::tReportDesigner(tFSCol* Report) : Report(Report) {}

// The report is freed in the destructor's body, while cells_ still exists. Freeing fields that are
// still watched makes their monitors delete the cells and erase entries from that map, which would
// already be destroyed if the report went later.
tReportDesigner::~tReportDesigner() { FreeObject(Report); }

// Null for a cell that no monitor has registered, so callers check the result before using it.
tARField* tReportDesigner::FieldOfCell(TARCell* Cell) const {
  auto it = cells_.find(Cell);
  return it == cells_.end() ? nullptr : it->second;
}

// The bar is looked up on first use and then remembered. Before DesignerForm is set the result is
// null, so code that writes to the bar has to run after that assignment in BuildReportForm.
TStatusBar* tReportDesigner::StatusPanel() {
  if (statusBar_ == nullptr && DesignerForm != nullptr)
    statusBar_ = As<TStatusBar>(FindComponentByName(DesignerForm, "StatusBar", true));
  return statusBar_;
}

void tReportDesigner::SaveToStream(TStream& Stream) { SaveReportToStream(Report, Stream); }

// One unit of print length is one grid step, scaled by the zoom. With a grid step of 8 and a zoom
// of 1.5, VisLen 10 gives 10 * 8 * 1.5 = 120. VisLen 0 is drawn one step wide, 12 here, so that
// the cell stays visible and can be selected.
int32_t tReportDesigner::CellWidth(uint8_t VisLen) const {
  const double steps = VisLen < 1 ? 1.0 : static_cast<double>(VisLen);
  return static_cast<int32_t>(std::lround(steps * EditGrid->GetGridX() * ZoomFactor));
}

// The inverse of CellWidth, counting only whole steps. With a grid step of 8 and a zoom of 1.5 a
// step is 12, so a width of 125 gives 10 and a width of 11 gives 0. The limit is tested before the
// cast because a larger value does not fit in uint8_t. ZoomFactor must not be zero here.
uint8_t tReportDesigner::VisLenOfWidth(int32_t Width) const {
  const double steps = std::trunc(Width / (EditGrid->GetGridX() * ZoomFactor));
  // A print length is one byte: a wider cell stores the widest length.
  if (steps >= 255) return 255;
  return steps <= 0 ? 0 : static_cast<uint8_t>(steps);
}

int32_t tReportDesigner::BandHeight() const {
  return static_cast<int32_t>(std::lround(EditGrid->GetGridY() * ZoomFactor));
}

// The size grows with the grid step and the zoom, so that text keeps its proportion to the cell: a
// step of 8 gives 10 at zoom 1 and 15 at zoom 1.5.
int32_t tReportDesigner::CellFontSize() const {
  return static_cast<int32_t>(std::lround(EditGrid->GetGridX() / 8 * 10 * ZoomFactor));
}

// Centering is tested first, so a field with both fvCenter and fvRightTrim is centered. With
// neither flag the cell is aligned left.
void tReportDesigner::FieldToCell(TARCell* Cell, tARField* Field) {
  Cell->SetValue(Field->GetAsStr());
  Cell->SetWidth(CellWidth(Field->VisLen));
  if ((Field->VisFlag & fvCenter) != 0) {
    Cell->SetHAlign(ahCenter);
  } else if ((Field->VisFlag & fvRightTrim) != 0) {
    Cell->SetHAlign(ahRight);
  } else {
    Cell->SetHAlign(ahLeft);
  }
}

// The cell is filled between BeginUpdate and EndUpdate, and only then put in its place. The band
// must be the one that shows the field's line, since the field's index in its owner is used as the
// cell's index in the band.
TARCell* tReportDesigner::CreateCellByField(TARBand* Band, tARField* Field) {
  TARCell* cell = Band->NewCell();
  cell->BeginUpdate();
  cell->SetFontName(kCellFontName);
  cell->SetFontSize(CellFontSize());
  cell->SetFrameStyle(0);
  cell->SetWordWrap(false);
  FieldToCell(cell, Field);
  cell->EndUpdate();
  // Not kept in a variable on purpose: the monitor registers the cell in cells_ and frees itself
  // with the cell.
  new thndCellMonitor(cells_, Field, cell);
  // The new cell is moved to its field's position. If a field is inserted second in a line of
  // three, its cell is moved to index 1. A field without an owner gives -1 and its cell stays
  // where NewCell put it, as does one whose index lies beyond the cells made so far.
  const int32_t at = Field->Owner != nullptr ? Field->Owner->IndexOf(Field) : -1;
  if (at >= 0 && at < Band->CellCount()) Band->MoveCell(Band->IndexOf(cell), at);
  return cell;
}

void tReportDesigner::LineToBand(TARBand* Band, tFFStr* Line) {
  for (int i = 0; i < Line->Count(); ++i) CreateCellByField(Band, Line->Field(i));
}

// Adds one band per report line, in the same order, so that band and line indexes agree. The grid
// is not cleared first: a second call would show each line twice.
void tReportDesigner::FillCells() {
  TARRep* rep = EditGrid->Rep();
  // The designer texts of fields are OEM.
  rep->MutableFont().Charset = kAROemCharset;
  rep->BeginUpdate();
  for (int i = 0; i < Report->Count(); ++i) {
    auto* band = new TARBand(0);
    band->SetHeight(BandHeight());
    band->SetName("");
    rep->Add(band);
    LineToBand(band, Report->Line(i));
  }
  rep->EndUpdate();
  EditGrid->Invalidate();
}

// Brings sizes and marks up to date in one pass, without creating or deleting cells. Node selects
// the cells to mark; null clears the marks. A cell without a field keeps its width but still gets
// the font size and the white color.
void tReportDesigner::RefrehCells(tFDItem* Node) {
  TARRep* rep = EditGrid->Rep();
  rep->BeginUpdate();
  for (int32_t b = 0; b < rep->BandCount(); ++b) {
    TARBand* band = rep->GetBand(b);
    band->SetHeight(BandHeight());
    for (int32_t c = 0; c < band->CellCount(); ++c) {
      TARCell* cell = band->GetCell(c);
      tARField* field = FieldOfCell(cell);
      if (field != nullptr) cell->SetWidth(CellWidth(field->VisLen));
      cell->SetFontSize(CellFontSize());
      bool uses = false;
      if (Node != nullptr && field != nullptr) {
        auto* nodeField = dynamic_cast<tARFNode*>(field);
        // A field uses the node if it refers to it through ManNode or CENode, or, for a tARFNode,
        // through SrcNode. A new kind of reference from fields to nodes has to be added here to be
        // marked.
        uses = field->ManNode == Node || field->CENode == Node ||
               (nodeField != nullptr && nodeField->SrcNode == Node);
      }
      cell->SetColor(uses ? static_cast<TARColor>(kSkyBlue) : kARWhite);
    }
  }
  rep->EndUpdate();
  EditGrid->Invalidate();
}

// Returns false and redraws nothing when the zoom is unchanged; the small tolerance is there
// because the factor is a double. For example, 150 becomes 1.5. Percent must be above zero, since
// VisLenOfWidth divides by the factor. The refresh passes no node, so it also clears node marks.
bool tReportDesigner::SetZoomPercent(int32_t Percent) {
  const double zoom = Percent / 100.0;
  if (std::fabs(zoom - ZoomFactor) <= 1e-6) return false;
  ZoomFactor = zoom;
  RefrehCells(nullptr);
  return true;
}

void tReportDesigner::hnd_Zoom(TComEvent& Event) {
  Event.Handled = true;
  Owned<TForm> dialog = MakeOwned<TForm>();
  static const TObjectXMLClasses classes{"TForm", "TLabel", "TEdit", "TButton"};
  LoadAllowedComponentFromResource(dialog.get(), FormsModule(), kReportZoomLayout, classes);
  auto* edit = As<TEdit>(FindComponentByName(dialog.get(), "Zoom", true));
  // Rounded rather than truncated, because a factor such as 1.15 may be stored slightly below its
  // decimal value and would then show as 114.
  edit->SetText(std::to_string(std::lround(ZoomFactor * 100)));
  InstallIntegerValidator(edit, 25, 1000, "Масштаб");
  // Leaving the dialog in any way other than OK keeps the current zoom.
  if (dialog->ShowModal() != mrOk) return;
  int32_t percent = 100;
  try {
    percent = std::stoi(edit->Text());
  } catch (const std::exception&) {
    // Text that is no number, or one too large for an int, falls back to 100 percent.
    percent = 100;
  }
  SetZoomPercent(percent);
}

void tReportDesigner::hnd_EditNodes(TComEvent& Event) {
  Event.Handled = true;
  Owned<tNodeEditor> editor = MakeOwned<tNodeEditor>(this);
  editor->Execute();
  // Focusing nodes in the editor has marked cells in the grid. The editor is modal, so the marks
  // are cleared here once it has closed.
  RefrehCells(nullptr);
}

// Carries a change from the grid back to the report: the dragged width becomes the field's print
// length in whole steps. The cell itself keeps the dragged width until the next RefrehCells sets
// it from VisLen.
void tReportDesigner::OnEditRepResizeCell(TObject*, int32_t BandIndex, int32_t CellIndex) {
  TARCell* cell = EditGrid->Rep()->GetCell(BandIndex, CellIndex);
  tARField* field = cell != nullptr ? FieldOfCell(cell) : nullptr;
  if (field != nullptr) field->VisLen = VisLenOfWidth(cell->Width());
}

// Indexes count from zero and are shown from one, so band 0 and cell 2 read 1:3. Panels are added
// until there are three, which makes sure that panel 1 exists before its text is set.
void tReportDesigner::OnSelectCell(TObject*, int32_t BandIndex, int32_t CellIndex) {
  TStatusBar* bar = StatusPanel();
  if (bar == nullptr) return;
  while (bar->PanelCount() < 3) bar->SetPanelWidth(bar->AddPanel(), 50);
  bar->SetPanelText(1, std::to_string(BandIndex + 1) + ":" + std::to_string(CellIndex + 1));
}

// SaveToFile passes this handler along with kEvReportSaveToFile; it writes the plain report. The
// designer is taken from the event's data, not from this.
void tReportDesigner::default_Report_SaveToFile(TComEvent& Event) {
  auto* data = static_cast<TEvent_ReportSave*>(Event.Data);
  data->Stream->SetPosition(0);
  static_cast<tReportDesigner*>(data->Designer)->SaveToStream(*data->Stream);
  Event.Handled = true;
}

// Always asks for a name, with the current one proposed. Returns false only when the dialog is
// cancelled, and then neither the file name nor Modified has changed.
bool tReportDesigner::SaveToFile() {
  // The dialog keeps the extension the report already has: sales.rep gives .rep, while a name
  // without a dot, or an empty one, gives .RWF.
  const std::string ext = [&] {
    const std::string name = ExtractFileName(ReportFileName);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string(".RWF") : name.substr(dot);
  }();
  std::string folder = GetStorageDir("FORMS", Connection);
  const std::string own = ExtractFilePath(ReportFileName);
  // The file's own folder wins over the FORMS storage folder, which serves reports that have no
  // path yet.
  if (!own.empty() && !SameText(own, folder)) folder = own;
  char options[512];
  std::snprintf(options, sizeof(options), "--ext=\"%s\" --filter=\"Файлы отчетов *%s|*%s\" ",
                ext.c_str(), ext.c_str(), ext.c_str());
  std::string text = options;
  if (!folder.empty()) text += "--dir=\"" + folder + "\"";
  TOpenSaveDialog dialog;
  dialog.Save = true;
  SetupOpenSaveDialog(dialog, text);
  dialog.FileName = ExtractFileName(ReportFileName);
  if (!ExecuteOpenSaveDialog(dialog)) return false;
  ReportFileName = dialog.FileName;
  SaveReportFileThroughBak(ReportFileName, [&](TStream& stream) {
    TEvent_ReportSave data{this, &stream};
    // The write is sent as an event through the form, so that a handler installed there can take
    // part in how the file is written.
    SendEventEx(DesignerForm, kEvReportSaveToFile, &data,
                TComEventHandler::Bind<&tReportDesigner::default_Report_SaveToFile>(this));
  });
  // Reached only when the write did not throw; after an exception the report still counts as
  // modified and closing will ask again.
  Modified = false;
  DesignerForm->SetCaption(ReportFileName);
  return true;
}

// Falls back to SaveToFile where the storage is not available, so the result may also mean that
// the file dialog was confirmed or cancelled.
bool tReportDesigner::SaveToStorage() {
  if (!IsDeskMenuStorageAvailable()) return SaveToFile();
  TMemoryStream stream;
  SaveToStream(stream);
  const bool saved = SaveDataToStorage(Connection, sfReport, &stream);
  Modified = !saved;
  return saved;
}

void tReportDesigner::on_Save(TObject*) { SaveToFile(); }
// Goes through the action chosen in BuildReportForm, so the button and the matching menu command
// do the same thing.
void tReportDesigner::on_SaveButton(TObject*) { buttonAction_->Execute(); }
void tReportDesigner::on_SaveToStorage(TObject*) { SaveToStorage(); }

// An unmodified report closes without a question. No discards the changes, Yes closes only if the
// save succeeded, and Cancel or a failed or cancelled save keeps the window open. A report without
// a file name is saved to the storage, the others to a file.
void tReportDesigner::OnClose(TObject*, TCloseAction& Action) {
  Action = caFree;
  if (!Modified) return;
  const int answer =
      MessageBox(os::AnsiToOem(_SReportModifiedSave), kMbKindWarning | kMbYesNoCancel);
  if (answer == kMbResultNo) return;
  if (answer == kMbResultYes) {
    const bool saved = ReportFileName.empty() ? SaveToStorage() : SaveToFile();
    if (saved) return;
  }
  Action = caNone;
}

// Loads the window, connects its commands and fills the grid. The order matters: EditGrid must be
// found before FillCells, and DesignerForm must be set before the first OnSelectCell.
void tReportDesigner::BuildReportForm() {
  TCustomForm* main = Application()->MainForm();
  auto* form = new TReportDesignerForm(main);
  try {
    LoadAllowedComponentFromResource(form, FormsModule(), kReportDesignerLayout, DesignerClasses());
    // Several designers live under the main form at once.
    form->SetName("");
    form->Designer = this;
    EditGrid = As<TAREditRep>(FindComponentByName(form, "AREditRep1", true));
    // Cells have no frame lines and many fields print blanks: the grid
    // outlines each cell and band so the report's layout can be seen.
    EditGrid->DesignOutlines = true;
    EditGrid->OnResizeCell = TARResizeCellEvent::Bind<&tReportDesigner::OnEditRepResizeCell>(this);
    EditGrid->SetOnDblClick(TNotifyEvent::Bind<&tReportDesigner::on_GridDblClick>(this));
    // The names are those of the actions in the layout; renaming an action there means changing it
    // here as well.
    const std::pair<const char*, TComEventHandler> lineCommands[] = {
        {"AddCell", TComEventHandler::Bind<&tReportDesigner::hnd_AddCell>(this)},
        {"EditCell", TComEventHandler::Bind<&tReportDesigner::hnd_EditCell>(this)},
        {"DoubleCell", TComEventHandler::Bind<&tReportDesigner::hnd_DoubleCell>(this)},
        {"InsRow", TComEventHandler::Bind<&tReportDesigner::hnd_AddRow>(this)},
        {"EditRow", TComEventHandler::Bind<&tReportDesigner::hnd_EditRow>(this)},
        {"DoubleRow", TComEventHandler::Bind<&tReportDesigner::hnd_DoubleRow>(this)},
        {"DelRow", TComEventHandler::Bind<&tReportDesigner::hnd_DelRow>(this)},
        {"LineUp", TComEventHandler::Bind<&tReportDesigner::hnd_RowUp>(this)},
        {"LineDown", TComEventHandler::Bind<&tReportDesigner::hnd_RowDown>(this)},
        {"DelCell", TComEventHandler::Bind<&tReportDesigner::hnd_DelCell>(this)},
        {"CellToLeft", TComEventHandler::Bind<&tReportDesigner::hnd_CellToLeft>(this)},
        {"CellToRight", TComEventHandler::Bind<&tReportDesigner::hnd_CellToRight>(this)},
        {"ExecOptions", TComEventHandler::Bind<&tReportDesigner::hnd_ExecOptions>(this)},
        {"ViewOptions", TComEventHandler::Bind<&tReportDesigner::hnd_ViewOptions>(this)},
        {"FormFunctions", TComEventHandler::Bind<&tReportDesigner::hnd_Functions>(this)},
        {"FormParams", TComEventHandler::Bind<&tReportDesigner::hnd_FormParams>(this)}};
    for (const auto& [name, handler] : lineCommands)
      InstallEventHandler(ActionOf(form, name), kEvActionExecute, handler);
    InstallEventHandler(ActionOf(form, "Nodes"), kEvActionExecute,
                        TComEventHandler::Bind<&tReportDesigner::hnd_EditNodes>(this));
    InstallEventHandler(ActionOf(form, "Zoom"), kEvActionExecute,
                        TComEventHandler::Bind<&tReportDesigner::hnd_Zoom>(this));
    TAction* save = ActionOf(form, "Save");
    TAction* storage = ActionOf(form, "SaveToStorage");
    save->SetOnExecute(TNotifyEvent::Bind<&tReportDesigner::on_Save>(this));
    auto* button = As<TButton>(FindComponentByName(form, "button_Save", true));
    // With a nonzero access level the storage command is disabled and hidden, and the button saves
    // to a file. At level 0 both commands work and the button saves to the storage.
    if (UserAccessLevel != 0) {
      buttonAction_ = save;
      storage->SetEnabled(false);
      storage->SetVisible(false);
      SetupStorageActions(nullptr, nullptr, save, nullptr);
    } else {
      storage->SetOnExecute(TNotifyEvent::Bind<&tReportDesigner::on_SaveToStorage>(this));
      SetupStorageActions(nullptr, nullptr, save, storage);
      buttonAction_ = storage;
    }
    // The button carries the saving that is in force (its caption too).
    button->SetCaption(buttonAction_->Caption());
    button->SetOnClick(TNotifyEvent::Bind<&tReportDesigner::on_SaveButton>(this));
    DesignerForm = form;
    FillCells();
    // Ties the designer's life to its window: destroying the form closes the designer, which frees
    // the report.
    InstallEventHandler(form, kEvDestroying, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
    form->SetOnClose(TCloseEvent::Bind<&tReportDesigner::OnClose>(this));
    EditGrid->OnSelectCell = TARSelectCellEvent::Bind<&tReportDesigner::OnSelectCell>(this);
    EditGrid->SetCurrBandIdx(0);
    EditGrid->SetCurrCellIdx(0);
    // Called directly so that the status bar reads 1:1 from the start, whether or not setting the
    // indexes raised the event.
    OnSelectCell(EditGrid, 0, 0);
  } catch (...) {
    // The links between form and designer are cut before the form is freed. The designer itself is
    // left to CreateReportDesignerForm, which catches the exception passed on here.
    form->Designer = nullptr;
    DesignerForm = nullptr;
    FreeObject(form);
    throw;
  }
}

// Takes over Report. If building the window fails, freeing the designer frees the report too, so
// the caller must not free it after an exception. On success the returned form keeps both alive.
TReportDesignerForm* CreateReportDesignerForm(tFSCol* Report, const std::string& FileName,
                                              const std::string& Title, bool Modified,
                                              TCustomConnection* Connection) {
  Report->SetNFlags();
  auto* designer = new tReportDesigner(Report);
  designer->Modified = Modified;
  designer->ReportFileName = FileName;
  designer->Connection = Connection;
  try {
    designer->BuildReportForm();
  } catch (...) {
    FreeObject(designer);
    throw;
  }
  designer->DesignerForm->SetCaption(DesignerCaption(Title));
  return designer->DesignerForm;
}

// A modal call returns only when the window is closed. Otherwise the window is shown, made
// dockable and placed on a new desktop, and the call returns at once.
void ShowReportDesignerForm(TReportDesignerForm* Form, const std::string&, const std::string& Title,
                            bool Modal) {
  if (Modal) {
    Form->ShowModal();
    return;
  }
  Form->Show();
  MakeFormDockable(Form);
  PlaceOnNewDesktop(Form, DesignerCaption(Title));
}

// Read errors do not stop the opening: each is shown as a popup message and the report that was
// read is returned all the same.
tFSCol* GetExistingReport(TCustomConnection* Connection, TStream* Stream) {
  std::vector<std::string> errors;
  tFSCol* report = ReadExistingReport(Connection, *Stream, errors);
  for (const std::string& text : errors) {
    Variant id;
    ShowPopupMessage(_SReportNodeError, text, "", pmt_Information, 10000, id);
  }
  return report;
}

namespace {

TReportDesignerForm* Open(tFSCol* Report, const std::string& FileName, const std::string& Title,
                          bool Modified, TCustomConnection* Connection, bool Modal) {
  TReportDesignerForm* form =
      CreateReportDesignerForm(Report, FileName, Title, Modified, Connection);
  if (!Modal) {
    ShowReportDesignerForm(form, FileName, Title, false);
    return form;
  }
  // A modal window does not outlive this call: it is freed on return, also when showing it throws.
  // The result is therefore null, and only a window that stays open is returned.
  Owned<TReportDesignerForm> owned(form);
  ShowReportDesignerForm(form, FileName, Title, true);
  return nullptr;
}

}  // namespace

TReportDesignerForm* DesignReport(const std::string& FileName, TCustomConnection* Connection,
                                  bool Modal) {
  const std::string title = ExtractFileName(FileName);
  // A file that does not exist opens as an empty report under that name, marked modified so that
  // closing offers to save it.
  if (!SFileExistsE(FileName))
    return Open(NewEmptyReport(), FileName, title, true, Connection, Modal);
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  // A report saved from a report kept with its template is their archive.
  if (IsSevenZipArchive(stream))
    return OpenReportWithTemplate(&stream, FileName, title, Connection);
  return Open(GetExistingReport(Connection, &stream), FileName, title, false, Connection, Modal);
}

// For a report that is already in a stream; FileName serves only as the name for later saves. If
// it is empty, saving on close goes to the storage.
TReportDesignerForm* DesignReport(const std::string& FileName, const std::string& Title,
                                  TStream* Stream, TCustomConnection* Connection, bool Modal) {
  return Open(GetExistingReport(Connection, Stream), FileName, Title, false, Connection, Modal);
}

// The report counts as modified from the start, so closing asks about saving even when nothing was
// edited.
TReportDesignerForm* DesignNewReport(TCustomConnection* Connection) {
  return Open(NewEmptyReport(), "", "", true, Connection, false);
}
