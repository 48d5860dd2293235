// The four standard menu modules of the framework: windows (desktops),
// file (the text editors and the exit), service (tables, the work folder,
// the log archive) and configuration. Commands whose windows other parts
// of the framework supply reach them through MenuEntryPoints() and stay
// disabled until those parts register there.
#pragma once

#include <string>

#include "uiframework/forms/shell/menu_modules.h"

class TCustomForm;
class TDesktop;

inline constexpr char kWindowsMenuLayout[] = "{B3815774-7BC3-44DD-956E-81E964DCD5BF}";
inline constexpr char kFileMenuLayout[] = "{9ACE354F-A207-483F-8B0B-CB63F8CCC24B}";
inline constexpr char kServiceMenuLayout[] = "{439B8F66-7977-487A-9DC9-FB5CDDBC1FDC}";
inline constexpr char kConfigMenuLayout[] = "{DD157516-1CE2-4990-9F6B-AB5048108357}";

inline constexpr char _SNoFieldsToShow[] =
    "Ни одного поля не указано для визуализации.\r\nОбратитесь к разработчику.";

struct TMenuEntryPoints {
  // The presentation editor on a desktop's description; its layout choice.
  void (*PresentationEdit)(TCustomConnection* Connection, TDesktop* Desktop) = nullptr;
  void (*EditLayout)() = nullptr;
  // A table of the schema that the user may browse; true when one was
  // chosen.
  bool (*ChoiceTableFromSchema)(TCustomConnection* Connection, std::string& TableName) = nullptr;
  // A dockable browser form of the table with the layout.
  TCustomForm* (*BuildTableBrowserForm)(TCustomConnection* Connection, const std::string& Table,
                                        const std::string& Layout) = nullptr;
  // The text editor, rich-text editor and viewer windows, placed on the
  // current desktop; AskFile asks for the file to open.
  void (*CreateStandardEditorForm)(TComponent* Owner, bool AskFile) = nullptr;
  void (*CreateStandardRTFEditorForm)(TComponent* Owner, bool AskFile) = nullptr;
  void (*CreateStandardViewerForm)(TComponent* Owner, bool AskFile) = nullptr;
};
TMenuEntryPoints& MenuEntryPoints();

// Whether Shift is held now (the keyboard's state; tests replace it).
using TIsShiftDownProc = bool (*)();
extern TIsShiftDownProc IsShiftDownProc;
// Opens a folder in the desktop's file manager (default: os::OpenDocument,
// which passes it as one argument, never through a shell).
using TOpenFolderProc = int (*)(const std::string& Folder);
extern TOpenFolderProc OpenFolderProc;

class TWindowsMenu : public TMenuDataModule {
  KALO_CLASS(TWindowsMenu, TMenuDataModule)
 public:
  // Without a desk-menu storage the storage commands are hidden and
  // disabled, and the file commands take over their shortcuts.
  explicit TWindowsMenu(TComponent* AOwner = nullptr);
  bool DoActionExecute(const std::string& Name) override;
  bool DoActionUpdate(const std::string& Name) override;
};

class TFileMenu : public TMenuDataModule {
  KALO_CLASS(TFileMenu, TMenuDataModule)
 public:
  explicit TFileMenu(TComponent* AOwner = nullptr);
  bool DoActionExecute(const std::string& Name) override;
  bool DoActionUpdate(const std::string& Name) override;
};

class TServiceMenu : public TMenuDataModule {
  KALO_CLASS(TServiceMenu, TMenuDataModule)
 public:
  explicit TServiceMenu(TComponent* AOwner = nullptr);
  bool DoActionExecute(const std::string& Name) override;
  bool DoActionUpdate(const std::string& Name) override;

 protected:
  // A program's service menu: its own layout in its own module, with the
  // actions of this menu that it keeps.
  TServiceMenu(TComponent* AOwner, TModuleHandle Module, const std::string& ClassId,
               const std::string& KnownActions, const std::string& RootClass);
};

class TConfigMenu : public TMenuDataModule {
  KALO_CLASS(TConfigMenu, TMenuDataModule)
 public:
  explicit TConfigMenu(TComponent* AOwner = nullptr);
  bool DoActionExecute(const std::string& Name) override;
};
