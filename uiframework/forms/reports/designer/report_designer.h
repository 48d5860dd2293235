// The report designer: one report (tFSCol) edited in a window whose banded
// grid mirrors the report's print lines: band i shows line i, cell j of it
// field j, each cell as wide as the field's print length in grid steps.
// The designer lives as long as its window and frees the report with it.
// Saving writes the report's factory tree into a file (through the save
// event, so a report kept with its template can write its archive
// instead) or into the desk-menu storage.
//
// Fields are made and changed in the field editor (field_editor.h); the
// line commands, moving and deleting fields and the report options work on
// the report directly.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/bus/sbase_class.h"
#include "platform/widgets/forms.h"
#include "uiframework/reports/report_model.h"

class TAction;
class TAREditRep;
class TARBand;
class TARCell;
class TCustomConnection;
class TStatusBar;
class TStream;
class tReportDesigner;

inline constexpr char kReportDesignerLayout[] = "{4831EDF1-CF68-4DCF-B05B-CED277858B40}";
inline constexpr char kLineDialogLayout[] = "{2E5B2ABB-8C08-4C0D-A053-427459A9F6C7}";
inline constexpr char _SDeleteLineAsk[] = "Удалить строку?";
inline constexpr char _SDeleteFieldAsk[] = "Удалить поле?";
inline constexpr char kExecOptionsLayout[] = "{DCE18127-10FA-4634-9662-28DEA3488568}";
inline constexpr char kViewOptionsLayout[] = "{173676CC-898A-49C5-ADCF-1C28BBBAFEF0}";
inline constexpr char kFunctionsLayout[] = "{B64109B0-3BBF-4EDD-88F6-D6B7738DAB3F}";
inline constexpr char kReportZoomLayout[] = "{1C049928-25C3-4D0B-8D10-AE7BA661D6E0}";
inline constexpr char _SReportDesignerCaption[] = "Редактор отчетов";
inline constexpr char _SReportModifiedSave[] = "Отчет изменен. Сохранить его?";
inline constexpr char _SReportNodeError[] = "Ошибка в узле отчета rwf";
inline constexpr char kCellFontName[] = "Courier New";
// The colour of cells whose fields use the focused data node.
inline constexpr uint32_t kSkyBlue = 0xF0CAA6;

// The designer's window; Designer is set by the designer itself.
class TReportDesignerForm : public TForm {
  KALO_CLASS(TReportDesignerForm, TForm)
 public:
  explicit TReportDesignerForm(TComponent* AOwner = nullptr) : TForm(AOwner) {}
  tReportDesigner* Designer = nullptr;
};

class tReportDesigner : public TSBaseClass {
  KALO_CLASS(tReportDesigner, TSBaseClass)
 public:
  // Takes Report (owned).
  explicit tReportDesigner(tFSCol* Report);
  ~tReportDesigner() override;

  tFSCol* Report;
  TReportDesignerForm* DesignerForm = nullptr;
  TAREditRep* EditGrid = nullptr;
  TObject* NodeTree = nullptr;
  uint8_t ViewFlags = 3;
  double ZoomFactor = 1.0;
  std::string ReportFileName;
  TCustomConnection* Connection = nullptr;
  bool Modified = false;

  // The second panel of the window's status bar (looked up on first use).
  TStatusBar* StatusPanel();

  // Writes the report's factory tree at Stream's position.
  void SaveToStream(TStream& Stream);
  // Asks for the name (cancelled: false, nothing changes), writes the
  // ".bak" copy through the save event and puts it in place of the file.
  bool SaveToFile();
  // Into the desk-menu storage when there is one, else as SaveToFile.
  bool SaveToStorage();

  // Builds the window (see CreateReportDesignerForm).
  void BuildReportForm();
  // Every band anew from the report's lines.
  void FillCells();
  void LineToBand(TARBand* Band, tFFStr* Line);
  TARCell* CreateCellByField(TARBand* Band, tARField* Field);
  void FieldToCell(TARCell* Cell, tARField* Field);
  // Heights, widths and font sizes from the zoom; with Node the cells of
  // fields that use it sky blue, the others white.
  void RefrehCells(tFDItem* Node = nullptr);
  // The zoom of the dialog's entry (a percentage); a change of less than
  // 1e-6 refreshes nothing. True when the zoom changed.
  bool SetZoomPercent(int32_t Percent);

  // A cell's width in pixels for a print length, and back (Trunc, at most
  // 255: a print length is one byte).
  int32_t CellWidth(uint8_t VisLen) const;
  uint8_t VisLenOfWidth(int32_t Width) const;
  int32_t BandHeight() const;
  int32_t CellFontSize() const;

  void OnEditRepResizeCell(TObject* Sender, int32_t BandIndex, int32_t CellIndex);
  void OnSelectCell(TObject* Sender, int32_t BandIndex, int32_t CellIndex);
  void OnClose(TObject* Sender, TCloseAction& Action);

  void on_Save(TObject* Sender);
  void on_SaveToStorage(TObject* Sender);
  void on_SaveButton(TObject* Sender);
  void hnd_Zoom(TComEvent& Event);
  // The node editor ("Nodes").
  void hnd_EditNodes(TComEvent& Event);
  // The save event's default: the report at position 0 of the stream.
  void default_Report_SaveToFile(TComEvent& Event);

  // The line dialog's radio item of each line kind, in kind order.
  static const uint8_t LineTypesArray[7];
  // The first kind whose item is Item; vRegStr when none.
  static tFFStrKind StrKindByItemIndex(int32_t Item);
  // The line dialog over Kind and Flags (tParaFlagSet); true on "Принять"
  // with both replaced, else both unchanged.
  static bool EditLineParams(tFFStrKind& Kind, uint8_t& Flags);

  // Line commands on the grid's current band; nothing without one (adding
  // excepted). A new or copied line goes before the current one.
  void hnd_AddRow(TComEvent& Event);
  void hnd_EditRow(TComEvent& Event);
  void hnd_DoubleRow(TComEvent& Event);
  void hnd_DelRow(TComEvent& Event);
  void hnd_RowUp(TComEvent& Event);
  void hnd_RowDown(TComEvent& Event);
  // Moves line Index and its band by Step (-1, +1) when the target exists;
  // the current band follows. False (nothing changed) otherwise.
  bool ShiftRow(int32_t Index, int32_t Step);
  // The field editor's new field after the current one (first in a line
  // without cells).
  void hnd_AddCell(TComEvent& Event);
  // The field editor on the current field; its field takes the old one's
  // place and cell (ReplaceField).
  void hnd_EditCell(TComEvent& Event);
  // The field editor on the current field; its field goes after it.
  void hnd_DoubleCell(TComEvent& Event);
  // Field (owned from here on) at Index of Line with its cell; modified.
  void InsertField(tFFStr* Line, int32_t Index, tARField* Field);
  // Field takes the place of Old in its line, part values taken from Old
  // follow a field of Old's name (or go), Old's cell follows Field
  // ("ATH9BQIXQ") and Old is freed.
  void ReplaceField(tARField* Old, tARField* Field);
  void on_GridDblClick(TObject* Sender);
  // Asks, then frees the current field (its cell and the part values
  // taken from it go too).
  void hnd_DelCell(TComEvent& Event);
  void hnd_CellToLeft(TComEvent& Event);
  void hnd_CellToRight(TComEvent& Event);
  // Moves field Index of Line and its cell by Step when the target exists;
  // the current cell follows.
  bool ShiftCell(tFFStr* Line, int32_t Index, int32_t Step);

  // The report's source (one record or a list), paging (automatic with a
  // page length, or the report's own) and graphic preview.
  void hnd_ExecOptions(TComEvent& Event);
  // Bits 0 and 1 of ViewFlags; the report stays unmodified.
  void hnd_ViewOptions(TComEvent& Event);
  // The report's parameter record in the internal-record designer over the
  // connection's schema; an accepted record replaces the old one.
  void hnd_FormParams(TComEvent& Event);
  // The report's common functions in an editor window; its text is taken
  // however the window closes (the report is not marked modified).
  void hnd_Functions(TComEvent& Event);

  // The field a cell shows; nil for a cell without one.
  tARField* FieldOfCell(TARCell* Cell) const;

 private:
  TStatusBar* statusBar_ = nullptr;
  TAction* buttonAction_ = nullptr;
  // A band for Line (made from it) at Index of the grid.
  void InsertBand(tFFStr* Line, int32_t Index);
  // Kept by the cells' monitors.
  std::unordered_map<TARCell*, tARField*> cells_;
};

// The window of a new designer for Report (owned by the window from here
// on): node use counters filled, Modified, file name and connection set,
// the caption "Редактор отчетов" with ": \"<Title>\"" when a title is given.
TReportDesignerForm* CreateReportDesignerForm(tFSCol* Report, const std::string& FileName,
                                              const std::string& Title, bool Modified,
                                              TCustomConnection* Connection);
// Modal: shown modally (the caller frees the window); otherwise shown,
// dockable, on a new desktop page titled as the caption.
void ShowReportDesignerForm(TReportDesignerForm* Form, const std::string& FileName,
                            const std::string& Title, bool Modal);

// The report of a report stream (its build errors shown as pop-up
// messages). A 7z archive is the caller's to recognise. The caller owns
// the result.
tFSCol* GetExistingReport(TCustomConnection* Connection, TStream* Stream);

// Opens FileName in a designer: an existing file is read (an archive of a
// report with its template opens as such, see OpenReportWithTemplate), a
// missing one gives an empty report marked modified; the title is the
// bare file name. The window, or nil when modal (then already freed).
TReportDesignerForm* DesignReport(const std::string& FileName, TCustomConnection* Connection,
                                  bool Modal);
// The report of Stream (the caller's), not modified.
TReportDesignerForm* DesignReport(const std::string& FileName, const std::string& Title,
                                  TStream* Stream, TCustomConnection* Connection, bool Modal);
// A new empty report, modified, without file or title, not modal.
TReportDesignerForm* DesignNewReport(TCustomConnection* Connection);
// The archive of a report with its template (Stream, the caller's) in a
// designer that saves the archive again; not modal. A failure before the
// window is handed to its save handler frees what was made and passes on.
TReportDesignerForm* OpenReportWithTemplate(TStream* Stream, const std::string& FileName,
                                            const std::string& Title,
                                            TCustomConnection* Connection);
