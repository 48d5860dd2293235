// The report designer's window: a report of the report model bound to
// database datasets, its report pages as tabs over the design surface
// (report_components.h), its datasets as the merges tree from which fields
// are dragged onto the surface as data cells, and the report commands of
// the window's action list (create, open, save, run, bands, datasets, page
// settings). The formatting commands live in format_actions.h, the
// clipboard in report_clipboard.h.
//
// The object inspector shows the selection's properties and the layout
// editor drives the band and cell check actions; the clipboard binds the
// clipboard actions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "dbui/forms/designer/designer_registries.h"
#include "dbui/forms/designer/report_components.h"

class TAction;
class TActionList;
class TColorDialog;
class TContainedAction;
class TCustomConnection;
class TDataSet;
class TDataSource;
class TFontDialog;
class TForm;
class TListItem;
class TListView;
class TMeridDB_Connection;
class TMeridDB_Table;
class TPopupMenu;
class TSafeRef;
class TScrollBox;
class TTabControl;
class TTBXJoiner;
class TWinControl;
class TfrxDBDataset;
class TfrxMemoView;
class TfrxReport;
class tMergesTreeVisualiser;
class tReportClipboard;
class tFormatActions;
class tDesignRuler;
class tfrObjInspectorFrame;

inline constexpr char kDesignerFormId[] = "{4647B2F6-0749-4ADB-A7AC-A23D3DE79C9C}";
inline constexpr char kSelectDataSetFormId[] = "{5191A24A-ED11-46BC-872B-58EF0D21F7CF}";

// Asks a list item of "AdditionalViews" for the report object it stands for
// (on the item; data: tEvent_CreateViewByListItem).
inline constexpr std::string_view kEvCreateViewByListItem = "HMFECIEF";
struct tEvent_CreateViewByListItem {
  TComponent* Owner = nullptr;
  TfrxView* View = nullptr;
};

inline constexpr char _SNoReportToEdit[] = "Отсутствует отчет для редактирования.";
inline constexpr char _SAlreadyEditing[] =
    "tDesignerFormHandler.PrepareDesigner: Отчет уже редактируется.";
inline constexpr char _SNoSections[] =
    "tDesignerFormHandler.ReloadSections: Отчёт не имеет разделов.";
inline constexpr char _SNotBandAction[] = "Действие %s не реализует добавление полосы отчета.";
inline constexpr char _SPageTakesNoBands[] =
    "tDesignerFormHandler.AddBand: Текущий раздел отчета не позволяет размещать полосы.";
inline constexpr char _SUnknownBand[] =
    "tDesignerFormHandler.AddBand: Не удалось создать полосу по команде \"%s\".";
inline constexpr char _SNoDataPage[] = "Отчёт не имеет раздела данных.";
inline constexpr char _SNotDataBand[] =
    "tDesignerFormHandler.SelectDataSet. Невозможно выбрать источник данных: выделенный объект "
    "не является полосой данных.";
inline constexpr char _SUnknownCommand[] = "Реакция на команду \"%s\" не определена.";
inline constexpr char _SNoTable[] = "tDesignerFormHandler.FindReportDataSet: Не задан набор данных";
inline constexpr char _SNoConnector[] =
    "tDesignerFormHandler.FindReportDataSet: Для таблицы \"%s\" не найден источник данных отчёта.";
inline constexpr char _SNoViewOwner[] =
    "CreateViewByListItem: Не задан владелец видимого элемента.";
inline constexpr char _SNoFormula[] = "Формула пока не реализована";
inline constexpr char _SDeleteDataSets[] =
    "Вы действительно хотите удалить выбранные источники данных?";
inline constexpr char _SRequestTitle[] = "Ограничения на источник данных \"%s\"";
inline constexpr char _SEmptyDataSet[] = "Пустой";

class EDesignerFormHandler : public EError {
  KALO_EXCEPTION(EDesignerFormHandler, EError)
 public:
  using EError::EError;
};

// A memo owned (and parented) by Owner, with a unique name, no frame lines
// and expressions off.
TfrxMemoView* CreateMemoView(TComponent* Owner);

class tDesignerFormHandler : public TSBaseClass, public tfrEditorHost {
  KALO_CLASS(tDesignerFormHandler, TSBaseClass)
 public:
  // The tab of Page chosen and the page on the surface (for the component
  // editors, which get the designer as theirs).
  bool ShowPage(TfrxPage* Page) override;
  // Loads the window (owned by the application object); the connection
  // must outlive the designer.
  explicit tDesignerFormHandler(TMeridDB_Connection* Connection);
  ~tDesignerFormHandler() override;

  // The caller keeps Report; the window is shown modally.
  void Edit(TfrxReport* Report);
  // The create (true) or open dialog, then the window without waiting.
  void Edit(bool Create);
  void DoShow(bool Modal);

  // Puts Report on the surface, freeing the previous report when the
  // designer owns it; the designer owns Report from now on.
  void SetReport(TfrxReport* Report);
  // Raises the safe reference's error naming the report when it is gone.
  TfrxReport* GetReport() const;
  void CheckReport() const;
  void CreateReport();
  void OpenReport();
  void SaveReportToFile(bool SaveAs);
  // Previews a copy read back from the report's file form.
  void Run();
  void AddBand(const std::string& ActionName);
  void AddDataSet();
  void DeleteDataSet();
  void EditRequest();
  void SelectDataSet();
  void EditPageSetting();
  void PrepareDesigner();
  void ReloadSections();
  void ReloadObjects();
  void UpdateDesigningSectionBounds();
  // The built-in reports, the caller's.
  static TfrxReport* CreateEmptyReport();
  static TfrxReport* CreateSimpleReport();
  TfrxDBDataset* FindReportDataSet(TDataSet* Table) const;
  TDataSource* GetDataSource(TDataSet* Table);
  std::vector<TDataSource*> GetLinkDataSources(TDataSet* Table);
  // Every memo of every tab page that shows a field of a connector.
  std::vector<TfrxMemoView*> CreateDataCells() const;
  TColorDialog* GetColorDialog() const { return colorDialog_; }
  TFontDialog* GetFontDialog() const { return fontDialog_; }
  void RefreshWorkSpace();

  TMeridDB_Connection* Connection() const { return connection_; }
  TForm* Form() const { return form_; }
  tReportDesigner* Workspace() const { return workspace_; }
  TScrollBox* ScrollBox() const { return scrollBox_; }
  TTabControl* Sections() const { return sections_; }
  tMergesTreeVisualiser* Visualiser() const { return visualiser_; }
  tReportClipboard* Clipboard() const { return clipboard_; }
  tFormatActions* FormatActions() const { return formatActions_; }
  tfrObjInspectorFrame* Inspector() const { return inspector_; }
  TActionList* ActionList() const { return actions_; }
  // The action of the form by name; raises the look-up error when missing.
  TAction* Action(const std::string& Name) const;
  TfrxPage* CurrentPage() const { return currentPage_; }
  tDesignObjects& Objects() { return objects_; }
  tDesignObjects& Selection() { return selection_; }
  bool Editing() const { return editing_; }
  // Every action of the window asks for its state: the buttons and the
  // toolbar's controls show the selection's.
  void UpdateActions();
  // The rulers over and beside the surface.
  tDesignRuler* HorzRuler() const { return horzRuler_; }
  tDesignRuler* VertRuler() const { return vertRuler_; }

  // Handlers of the window's commands (public for the formatting part).
  void hnd_Action_Execute_ReportEdit(TComEvent& Event);
  void hnd_Action_Update_ReportEdit(TComEvent& Event);

 private:
  void InitActionList();
  void OnDesigningSectionsChange(TObject* Sender);
  void FillAdditionalViews();
  // The pictures of the four tool bars' items, by the items' own names.
  void GiveToolbarImages();
  void hnd_Form_Destroying(TComEvent& Event);
  void hnd_CreateReportById(TComEvent& Event);
  void hnd_Workspace_DragOver(TComEvent& Event);
  void hnd_Workspace_DragDrop(TComEvent& Event);
  void hnd_Workspace_SelectionChanged(TComEvent& Event);
  void hnd_Workspace_CursorPos(TComEvent& Event);
  void hnd_Workspace_Scrolled(TComEvent& Event);
  void hnd_Workspace_ObjectsDeleted(TComEvent& Event);
  void hnd_FieldsUsed(TComEvent& Event);
  void hnd_FieldShown(TComEvent& Event);
  void hnd_NodeImage(TComEvent& Event);
  void hnd_NodeEdited(TComEvent& Event);
  void hnd_DataSourceName(TComEvent& Event);
  void hnd_Action_Execute_FastReportHelper(TComEvent& Event);
  void UnmergeUnused();
  void InspectorSelectionChanged(TObject* Sender);
  // The inspector shows the designed objects and the selection.
  void InspectSelection();
  void InspectorModified(TObject* Sender);

  TMeridDB_Connection* connection_;
  TSafeRef* reportRef_ = nullptr;
  std::string reportName_;
  TForm* form_ = nullptr;
  TfrxPage* currentPage_ = nullptr;
  // The pages of the tabs, in tab order.
  std::vector<TfrxPage*> sectionPages_;
  tDesignObjects objects_, selection_;
  tReportDesigner* workspace_ = nullptr;
  TScrollBox* scrollBox_ = nullptr;
  TTabControl* sections_ = nullptr;
  tMergesTreeVisualiser* visualiser_ = nullptr;
  tfrObjInspectorFrame* inspector_ = nullptr;
  // The selection as the inspector holds it.
  std::vector<TObject*> inspected_;
  tReportClipboard* clipboard_ = nullptr;
  tFormatActions* formatActions_ = nullptr;
  TActionList* actions_ = nullptr;
  TListView* additionalViews_ = nullptr;
  TColorDialog* colorDialog_ = nullptr;
  TFontDialog* fontDialog_ = nullptr;
  std::vector<TDataSource*> namedSources_;
  bool editing_ = false;
  bool formDestroyed_ = false;
  tDesignRuler *horzRuler_ = nullptr, *vertRuler_ = nullptr;
  friend class tDesignPopupMenuManager;
};

// Gives the surface the pop-up menu of what is selected, with the clipboard
// items joined into it; frees itself with the surface.
class tDesignPopupMenuManager : public TSBaseClass {
  KALO_CLASS(tDesignPopupMenuManager, TSBaseClass)
 public:
  tDesignPopupMenuManager(tReportDesigner* Workspace, TForm* Form);
  ~tDesignPopupMenuManager() override;
  // The menu for the selection as the window shows it.
  TPopupMenu* MenuFor(const tDesignObjects& Selection) const;

 private:
  void hnd_SelectionChanged(TComEvent& Event);
  void hnd_WorkspaceDestroying(TComEvent& Event);

  tReportDesigner* workspace_;
  TPopupMenu *dataBandMenu_, *cellMenu_, *bandMenu_, *emptyMenu_;
  TTBXJoiner* clipboardJoiner_;
};

// The dialog that gives a data band its connector.
class tSelectDataSet : public TSBaseClass {
  KALO_CLASS(tSelectDataSet, TSBaseClass)
 public:
  explicit tSelectDataSet(TfrxDataBand* Band);
  ~tSelectDataSet() override;
  // Shows the dialog modally.
  void Execute();
  TForm* Form() const { return form_; }
  TListView* DataSetList() const { return list_; }
  TAction* SelectAction() const { return select_; }

 private:
  void hnd_Select_Execute(TComEvent& Event);
  void hnd_Select_Update(TComEvent& Event);
  void hnd_Cancel_Execute(TComEvent& Event);
  void ListDblClick(TObject* Sender);
  void ButtonClick(TObject* Sender);

  TfrxDataBand* band_;
  TForm* form_ = nullptr;
  TListView* list_ = nullptr;
  TAction* select_ = nullptr;
  TAction* cancel_ = nullptr;
};

// Designs Report over Connection in a modal window; the caller keeps the
// report. A failure frees the designer and passes on.
void DesignReportModal(TfrxReport* Report, TCustomConnection* Connection);
// Creates (true) or opens a report and shows the designer without waiting.
void DesignReport(TCustomConnection* Connection, bool Create);
// Registers DesignReportModal as the program's designer (design_report.h).
void SetupReportDesigner(bool Install);
