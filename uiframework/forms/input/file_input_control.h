// The edit of a field that holds a file or folder name: a data-aware edit
// box with a square button at its right that opens a file dialog or a
// folder browser and writes the choice into the field. The button's work
// goes over the bus ("HSHSRSWCT" on the control), so that other services
// may offer their own choice. Down (without Shift, Alt or Ctrl) in the box
// or on the button does the same as a click.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/widgets/dbctrls.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/input/edit_frame.h"

class TArrowedBitBtn;

inline constexpr char kDBFileInputControlFrame[] = "{E9368C2D-E8FE-4BBE-93B4-CDDBF168B35E}";
inline constexpr char kOpenFileGlyph[] = "im_Open";
inline constexpr char kOpenFolderGlyph[] = "im_Open_Folder";
inline constexpr char _SOpenFileTitle[] = "Открыть файл";

class TDBFileInputControl;
// The button was pressed (on the control; data: TEvent_DBFileInputControl-
// OpenClick; default: the file dialog or the folder browser).
inline constexpr std::string_view kEvDBFileInputControlOpenClick = "HSHSRSWCT";
struct TEvent_DBFileInputControlOpenClick {
  TDBFileInputControl* Control = nullptr;
};

enum TModeOpen : uint8_t { Open_File, Open_Folder };

// The folder browser: (title, start folder, in/out chosen) -> whether one
// was chosen. Set by tests; unset, Qt's folder dialog.
extern std::function<bool(const std::string& Start, std::string& Chosen)> SelectFolderProc;

class TDBFileInputControl : public TFrame {
  KALO_CLASS(TDBFileInputControl, TFrame)
 public:
  TDBFileInputControl() : TDBFileInputControl(nullptr) {}
  explicit TDBFileInputControl(TComponent* AOwner);

  TDBEdit* DBEditFileName() const { return edit_; }
  TArrowedBitBtn* Button() const { return button_; }
  TModeOpen ModeOpen() const { return mode_; }
  // The mode and the button's glyph ("im_Open" or "im_Open_Folder").
  void SetModeOpen(TModeOpen Mode);
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& Value) { filter_ = Value; }
  const std::string& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const std::string& Value) { defaultExt_ = Value; }
  // Store the file name without its folder.
  bool NameOnly() const { return nameOnly_; }
  void SetNameOnly(bool Value) { nameOnly_ = Value; }

  TField* get_Field() const;
  // The full name, or the name without its folder in the name-only mode.
  void GetFileName(const std::string& FullName, std::string& Name) const;
  // Into the field when the dataset may be edited; the caret goes to the end.
  void SetValueToField(const std::string& Value);
  // kEvDBFileInputControlOpenClick.
  void OpenClick();
  // Answers CM_GETDATALINK with the edit box's link.
  void WndProc(TMessage& Message) override;

 private:
  void hnd_OpenFile_Click(TComEvent& event);
  void hnd_Edit_KeyDown(TComEvent& event);
  void default_OpenClick(TComEvent& event);

  TDBEdit* edit_ = nullptr;
  TArrowedBitBtn* button_ = nullptr;  // owned
  TModeOpen mode_ = Open_File;
  std::string filter_;
  std::string defaultExt_;
  bool nameOnly_ = false;
  TFieldDataLink* link_ = nullptr;  // the edit box's
};

// Which part of a chosen file a file-name field keeps.
enum TFileNamePart : uint8_t { fnpFullName, fnpName, fnpPath };
KALO_ENUM_TYPE(TFileNamePart, "TFileNamePart", {"fnpFullName", "fnpName", "fnpPath"})

// The controller of a file-name field: a TDBFileInputControl that opens
// folders for fnpPath, else files with the filter and default extension
// (the name only for fnpName); disabled while read-only.
class TFileNameController : public TInputController {
  KALO_CLASS(TFileNameController, TInputController)
 public:
  TFileNameController() : TFileNameController(nullptr) {}
  using TInputController::TInputController;

  TFileNamePart FileNamePart() const { return part_; }
  // Switches the open mode of the present control too.
  void SetFileNamePart(TFileNamePart Value);
  const std::string& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const std::string& Value) { defaultExt_ = Value; }
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& Value) { filter_ = Value; }
  bool AllowSizeX() const override { return true; }
  void ReadOnlyStateChanged(bool ReadOnly) override;
  // The name part, filter and default extension, for the form stream.
  TInputControllerFactory* CreateFactory() const override;

 protected:
  TWinControl* DoCreateControl() override;

 private:
  void Apply(TDBFileInputControl* Control) const;
  TFileNamePart part_ = fnpFullName;
  std::string defaultExt_;
  std::string filter_;
};

// The settings of a file-name controller in a form stream.
class TFileNameControllerFactory : public TInputControllerFactory {
  KALO_CLASS(TFileNameControllerFactory, TInputControllerFactory)
 public:
  TFileNameControllerFactory() : TFileNameControllerFactory(nullptr) {}
  explicit TFileNameControllerFactory(TComponent* AOwner) : TInputControllerFactory(AOwner) {}
  TFileNamePart FileNamePart() const { return part_; }
  void SetFileNamePart(TFileNamePart Value) { part_ = Value; }
  const std::string& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const std::string& Value) { defaultExt_ = Value; }
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& Value) { filter_ = Value; }
  TInputController* CreateController(TDBEditFrame* Frame) override;

 private:
  TFileNamePart part_ = fnpFullName;
  std::string defaultExt_;
  std::string filter_;
};
