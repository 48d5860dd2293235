// A code table shown as a tree in its browser's grid: in the name column one
// dot per level of indentation and a plus (children hidden), minus (shown)
// or box (no children) picture for the node; a click on the picture or the
// numeric keypad's "+", "-", "*" and "/" expand and collapse, and the
// popup's submenu "Кодификатор" offers the same commands. The handler only
// asks: it sends the commands on the grid as events with the record's code,
// and the database-bound layer answers them by changing the selection.
#pragma once

#include <QImage>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "descriptions/hier_codes.h"

class TAction;
class TComponent;
class TDataSet;
class TMDBGrid;
class TTableBrowser;

// Commands sent on the grid (data: tEvent_CodeShowChildren).
inline constexpr std::string_view kEvCodeShowChildren = "62CZ1IZ2W";
inline constexpr std::string_view kEvCodeRemoveChildren = "HEU5X1X5K";
inline constexpr std::string_view kEvCodeShowAllDescendants = "DU78JQ0IW";
inline constexpr std::string_view kEvCodeShowLeafs = "BD02Q7608";
// Go to the owner (data: the owner's code).
inline constexpr std::string_view kEvCodeGoToOwner = "8P5XQFIZS";
// The grid's handler, asked on the grid (data: TObject**, in nil).
inline constexpr std::string_view kEvGetCodeViewHandler = "3P433DXY0";
inline constexpr char kCodeViewFrame[] = "{F0B92E9E-6506-4F69-95AC-9F0CF66940CF}";

struct tEvent_CodeShowChildren {
  tCodeValue Code;
};

enum tNodeKind : uint8_t { ChildrenExpanded, ChildrenHided, NoChildren };

enum TCodeViewBitmap : uint8_t {
  CodeViewBitmap_Plus,
  CodeViewBitmap_Minus,
  CodeViewBitmap_Box,
  CodeViewBitmap_Dot
};

class TCodeViewHandler : public TSBaseClass {
  KALO_CLASS(TCodeViewHandler, TSBaseClass)
 public:
  // Dies with the browser; the caller does not own it. Loads the frame of
  // its commands into the browser and joins its submenu to the popup.
  explicit TCodeViewHandler(TTableBrowser* Browser);

  void SetFields(const std::string& CodeField, const std::string& SignField,
                 const std::string& NameField);
  bool Disabled() const { return disabled_; }
  // Switches the hierarchy view off (true) or on; repaints.
  void SetDisabled(bool Value);
  int32_t LevelOffset() const { return levelOffset_; }
  // 0 when the table holds the all-zero code, else 1 (the top level is
  // then drawn without a dot).
  void ComputeLevelOffset();

  void ShowChildren();
  void RemoveChildren();
  void ShowAllDescendants();
  void ShowLeafs();
  // The owner of the current record's code, when it has one.
  void GoToAncestor();

  // The node of the dataset's current record.
  tNodeKind NodeKind();
  // The levels of the current record's code.
  int32_t CodeLevel();

  void hnd_GetHandler(TComEvent& event);
  void hnd_DrawCell(TComEvent& event);
  void hnd_Message(TComEvent& event);
  void hnd_ActionExecute(TComEvent& event);
  void hnd_ActionUpdate(TComEvent& event);
  void hnd_DataSetOpened(TComEvent& event);

 private:
  TMDBGrid* Grid() const;
  TDataSet* DataSet() const;
  tCodeValue CurrentCode();
  void Send(std::string_view Id, const tCodeValue& Code);
  void SizePictures(int32_t CellHeight);
  bool HandleKey(char Key, bool Keypad);
  bool HandleClick(int32_t X, int32_t Y);

  QImage pictures_[4];
  int32_t cellHeight_ = -1;
  int32_t pictureHeight_ = 0;
  int32_t pictureWidth_ = 0;
  int32_t topOffset_ = 0;
  int32_t levelOffset_ = 1;
  bool disabled_ = false;
  TAction* hierarchyAction_ = nullptr;
  TComponent* frame_ = nullptr;
  TTableBrowser* browser_;
  std::string nameField_;
  std::string codeField_;
  std::string signField_;
};

// The grid's handler; nil without one.
TCodeViewHandler* GeTCodeViewHandler(TMDBGrid* Grid);
// Gives the browser a handler when its table is a code table (and its
// dataset a sort by the code when it has none); frees it otherwise.
void SetupCodeView(TTableBrowser* Browser);
// Installs (true) or removes the application handler of the browser's
// preparation that calls SetupCodeView.
void InstallCodeView(bool Install);
