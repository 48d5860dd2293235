// The document frame of a binary field: a data-aware frame that decides what
// the field holds (its content type, through a provider it owns) and shows
// a view that fits inside its panel, with one set of commands around it:
// load from a file, scan, save to a file, clear, open or edit outside, and
// full screen. Every decision an application may change goes over the bus
// with a default (file_document.h names the file events): the dialogs'
// filter and file name, the acceptance of a file, loading it, storing a
// scan and building the view ("30CTEJ8T6" on the application list).
//
// Views come and go at idle time: a change of data source, field name or
// read-only state asks for an update; the update keeps, rebinds or
// replaces the view; a new view stays hidden until the showing task shows
// and focuses it. Views add their toolbars (TAbstractToolBar) to the
// frame's dock and popup menu.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/sys/resources.h"
#include "platform/classes/actions.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/graphic.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/tbx_bars.h"
#include "uiframework/input/blob_content.h"
#include "uiframework/input/file_document.h"

class TIdleClient;
class TToolBar;
class TTBXToolbar;
class TSImageList;
class TDBInputCustomBLOB;

inline constexpr char kDBInputCustomBLOBFrame[] = "{A522341D-F509-48C6-8A72-2B5EF703D3D3}";

// Store a scanned picture in the field (on the frame; data: TEvent_DBInput-
// BLOB_LoadBitmap; default: a JPEG of the configured quality, loaded as a
// file).
inline constexpr std::string_view kEvDBInputBLOBLoadBitmap = "BVN0Z4K5A";
struct TEvent_DBInputBLOB_LoadBitmap {
  TBitmap* Bitmap = nullptr;  // the sender frees it
};
// Build the view of a field (application list; data: TEvent_CreatePreview-
// ControlForBLOB; default: by content type, none for an unknown one). A
// handler that builds one sets Control and the handled flag; it may set
// ReadOnly.
inline constexpr std::string_view kEvCreatePreviewControlForBLOB = "30CTEJ8T6";
struct TEvent_CreatePreviewControlForBLOB {
  bool ReadOnly = false;
  TField* Field = nullptr;
  TContentTypeProvider* Provider = nullptr;
  TDBInputCustomBLOB* BLOBInput = nullptr;
  TWinControl* Control = nullptr;
};
// The provider of a binary field that keeps no stored files (application
// list; data: TEvent_GetContentTypeProvider; default: detection by content).
inline constexpr std::string_view kEvGetContentTypeProvider = "3WE63SAHP";
struct TEvent_GetContentTypeProvider {
  TField* Field = nullptr;
  TContentTypeProvider* Provider = nullptr;  // new, for the frame to own
};

inline constexpr char _SNoData[] = "Нет данных";
inline constexpr char _SCantShowDataAs[] = "Не могу отобразить данные как \"%s\"";
inline constexpr char _SConfirmClearField[] = "Действительно следует удалить содержимое поля?";
inline constexpr char _SNoExtensionForContent[] =
    "Не указано расширение для данного вида бин. данных.";
inline constexpr char _SExecutableNotOpened[] =
    "Файл этого типа не открывается: его можно запустить.";
inline constexpr char kBLOBDialogFilterFormat[] = "*.%s|*.%s|Все файлы|*.*";
// The commands, each bound to the action "Action_" + name.
inline constexpr char kBLOBCommands[] =
    "\rLoad\rScan\rSave\rClear\rShellOpen\rShellEdit\rFullScreen\r";

class TDBInputCustomBLOB : public TFrame {
  KALO_CLASS(TDBInputCustomBLOB, TFrame)
 public:
  TDBInputCustomBLOB() : TDBInputCustomBLOB(nullptr) {}
  explicit TDBInputCustomBLOB(TComponent* AOwner);
  ~TDBInputCustomBLOB() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  const std::string& FieldName() const;
  void SetFieldName(const std::string& Value);
  TField* GetField() const;
  TFieldDataLink* DataLink() const { return link_.get(); }

  // Owned from now on (the old one is freed).
  void SetProvider(TContentTypeProvider* Provider);
  TContentTypeProvider* Provider() const { return provider_.get(); }
  // The content type of the present view (with its options after CR LF).
  const std::string& ContentType() const { return contentType_; }
  TWinControl* InputControl() const { return control_; }
  TPanel* ComponentPanel() const { return panel_; }
  TTBXDock* Dock() const { return dock_; }
  TTBXPopupMenu* PopupMenu() const { return popup_; }
  // "Action_" + command; nil for another name.
  TAction* CommandAction(const std::string& Command) const;

  // Asks for the view to be rebuilt at idle time.
  void UpdateControl();
  // The idle work, also callable directly.
  void IdleUpdateControl();
  void IdleShowingControl();

  virtual bool DoLoad();
  virtual bool DoScan();
  virtual bool DoSave();
  // Clears the field after the user's Yes.
  void DoClear();
  // Writes the field into a temporary file named by its extension (an OEM
  // page preview: its pages as ".RTF") and opens it outside (Edit: the
  // "edit" verb); the file goes later.
  void DoShellOpen(bool Edit);
  // A text view opens in a text window over the whole screen, any other
  // view in a plain window with an edit frame of the field.
  void DoFullScreen();
  virtual void SetInputControl(TWinControl* Control);

  bool GetDialogFilter(std::string& Filter);
  std::string GetDialogFileName();
  std::string GetDialogDefaultExt();
  // Raises _SFileTypeNotSupported when a handler refuses the file.
  void CheckFileType(const std::string& FileName);
  void LoadFromFile(const std::string& FileName);
  void LoadBitmapFromScanner(TBitmap* Bitmap);
  // The field's bytes unchanged into FileName, as a file export that the
  // export's listeners see.
  void ExportFieldToFile(const std::string& FileName);
  bool TryGetExtention(std::string& Extension);
  TWinControl* CreateControl();
  void SetControlFieldName(const std::string& Name);
  void WndProc(TMessage& Message) override;

 protected:
  // Whether the data link may change the field now.
  bool CanModify() const;

 private:
  void BuildComponents();
  void IdleUpdateCommands();
  void hnd_Action_Execute(TComEvent& event);
  void hnd_Action_Update(TComEvent& event);
  void hnd_DataLink_ReadOnlyStateChanged(TComEvent& event);
  void hnd_DblClick(TComEvent& event);
  void default_GetDialogFilter(TComEvent& event);
  void default_LoadFromFile(TComEvent& event);
  void default_LoadBitmapFromScanner(TComEvent& event);
  void ComputeContentType(std::string& ContentType);
  void ShowPanelText(const std::string& Text);
  void DoFullScreenText();

  Owned<TFieldDataLink> link_;
  TIdleClient* showing_ = nullptr;   // owned
  TIdleClient* updating_ = nullptr;  // owned
  TIdleClient* commands_ = nullptr;  // owned
  TWinControl* control_ = nullptr;   // owned through the components
  Owned<TContentTypeProvider> provider_;
  std::string contentType_;
  bool readOnlyByController_ = false;
  TTBXDock* dock_ = nullptr;
  TPanel* panel_ = nullptr;
  TTBXPopupMenu* popup_ = nullptr;
  TSImageList* images_ = nullptr;
  TActionList* actions_ = nullptr;
};

// The frame for a dataset whose record changes under it: leaving a record
// lets the view go of it, preparing one rebuilds the view.
class TDBInputMultiCustomBLOB : public TDBInputCustomBLOB {
  KALO_CLASS(TDBInputMultiCustomBLOB, TDBInputCustomBLOB)
 public:
  TDBInputMultiCustomBLOB() : TDBInputMultiCustomBLOB(nullptr) {}
  explicit TDBInputMultiCustomBLOB(TComponent* AOwner);
  ~TDBInputMultiCustomBLOB() override;
  bool DoLoad() override;
  bool DoScan() override;
  // UpdateControl while bound to a field; else the view goes.
  void ResetControl();

 private:
  void LinkActiveChanged(TObject* Sender);
  void hnd_BeforeScroll(TComEvent& event);
  void hnd_PrepareRecord(TComEvent& event);
  TDataSet* watched_ = nullptr;
  TObject* watchedController_ = nullptr;
};

// A view's toolbar: docked after the frame's toolbars, its items joined into
// the frame's popup menu, and freed with its view. A subclass names its
// actions ("\rCut\rCopy\r": "Action_Cut", "Action_Copy") and answers them.
class TAbstractToolBar : public TFrame {
  KALO_CLASS(TAbstractToolBar, TFrame)
 public:
  TAbstractToolBar(TDBInputCustomBLOB* BLOBInput, TControl* Control);
  TDBInputCustomBLOB* BLOBInput() const { return blobInput_; }
  TControl* ServedControl() const { return control_; }
  // The stored bar `TBXToolbar`, docked in the BLOB input's dock.
  TTBXToolbar* ToolBar() const { return toolBar_; }
  // Runs the update of every action of the bar (the BLOB input's idle
  // refresh of its commands calls it), so that items follow their state.
  void UpdateActions();

 protected:
  // Loads the bar's stored frame (Resource, a GUID of this library, root
  // named as the bar), docks its `TBXToolbar` after the bars the dock
  // holds, joins its `TBXJoiner` into the BLOB input's popup menu and
  // binds the actions of GetKnownActions ("Action_" + each word; one that
  // the frame lacks breaks the loader's contract) to DoActionExecute and
  // DoActionUpdate. Called by the subclass's constructor, which runs
  // UpdateActions once it can answer them.
  void Build(const char* Resource);
  // The same for a bar stored in another library, Module.
  void Build(const char* Resource, TModuleHandle Module);
  // Action's execution and update go to DoActionExecute and DoActionUpdate.
  void BindAction(TCustomAction* Action);
  virtual std::string GetKnownActions() { return {}; }
  virtual void DoActionExecute(TCustomAction*) {}
  virtual void DoActionUpdate(TCustomAction*) {}

 private:
  void hnd_Action_Execute(TComEvent& event);
  void hnd_Action_Update(TComEvent& event);
  TDBInputCustomBLOB* blobInput_;
  TControl* control_;
  TTBXToolbar* toolBar_ = nullptr;
};

// Whether a file of that extension (no dot, any case) or of the bytes'
// detected type could run as a program when opened by the desktop: scripts,
// executables, launchers. Such files are never opened outside.
bool IsExecutableDocument(const std::string& Extension, const std::string& Bytes);
// Opens FileName outside: "edit" first, then "open" unless the file is of
// an executable type (which is never opened); whether one succeeded.
bool DoViewBlobFile(const std::string& FileName);
// The extension to name a temporary copy by: letters and digits only, at
// most 8; empty when Extension is anything else.
std::string SafeDocumentExtension(const std::string& Extension);

// Installs the picture-format detector of the providers (Qt's readers).
void InstallBLOBContentDetection(bool Install);
