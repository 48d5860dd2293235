// The report designer's object inspector: a combo box of the page's
// objects, a grid of name/value rows that the frame paints itself, an
// in-place edit with a dialog and a drop-down button, and a description
// panel. It shows the merged property list of the selected objects, sets
// typed and picked values on all of them and tells its owner after each
// change (OnModify).
#pragma once

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "dbui/forms/designer/property_list.h"
#include "platform/widgets/forms.h"

class TComboBox;
class TPanel;
class TScrollBox;
class TPaintBox;
class TEdit;
class TButton;
class TLabel;
class TSplitter;
class TTabControl;
class QLineEdit;
class QListWidget;
class QWidget;

inline constexpr char kObjInspectorFrameLayout[] = "{C7696700-60B5-4676-AAE1-6D32D24B651D}";

class tfrObjInspectorFrame : public TFrame {
  KALO_CLASS(tfrObjInspectorFrame, TFrame)
 public:
  tfrObjInspectorFrame() : tfrObjInspectorFrame(nullptr) {}
  explicit tfrObjInspectorFrame(TComponent* AOwner);
  ~tfrObjInspectorFrame() override;

  // Set by the owner, not used by the frame.
  TObject* Designer = nullptr;
  static constexpr int RowHeight = 18;

  TComboBox* ObjectsCB = nullptr;
  TPanel* BackPanel = nullptr;
  TScrollBox* Box = nullptr;
  TPaintBox* PB = nullptr;
  TEdit* Edit1 = nullptr;
  TPanel* EditPanel = nullptr;
  TButton* EditBtn = nullptr;
  TPanel* ComboPanel = nullptr;
  TButton* ComboBtn = nullptr;
  TScrollBox* HintPanel = nullptr;
  TSplitter* InspectorSplitter = nullptr;
  TLabel* PropL = nullptr;
  TLabel* DescrL = nullptr;
  TTabControl* TabStrip = nullptr;

  // The owner's selection (not owned): the objects combo replaces its
  // content with the chosen object.
  std::vector<TObject*>* SelectedObjects() const { return selected_; }

  // One combo entry per object: "<class>: <name>" for a component.
  void SetObjects(const std::vector<TObject*>& List);
  // Builds the rows for the objects of List (the owner's, kept) and puts
  // the cursor on the property used last when they have it, else row 0.
  void SetSelectedObjects(std::vector<TObject*>* List);
  void UpdateProperties() { SetSelectedObjects(selected_); }
  // Inspects objects of the frame's own list.
  void Inspect(const std::vector<TObject*>& Objects);

  // Rows: the shown list's items, each followed by its expanded sub-rows.
  int Count() const;
  tfrPropertyItem* GetItem(int Index) const;
  // The depth of the row's list (0 for the top list).
  int GetOffset(int Index) const;
  std::string GetName(int Index) const;
  tfrPropertyAttributes GetType(int Index) const;
  std::string GetValue(int Index) const;
  // Applies the text; an editor's error is shown and the old value comes
  // back into the edit.
  void SetValue(int Index, const std::string& Value);
  int ItemIndex() const { return currentRow_; }
  void SetItemIndex(int Index);
  const std::string& CurrentPropName() const { return currentPropName_; }
  // Expands or collapses the row's sub-list.
  void ToggleExpanded(int Index);
  int SplitX() const { return splitX_; }
  void SetSplitX(int Value);

  void AdjustControls();
  void DoModify();
  // The frame's picture of the grid (made by the last paint).
  const QImage& GridBitmap() const { return gridBitmap_; }
  // Paints the grid into GridBitmap now.
  void PaintGrid();

  int GetSplitter1Pos() const;
  void SetSplitter1Pos(int Value);
  void DisableUpdate() { updatesDisabled_ = true; }
  void EnableUpdate() { updatesDisabled_ = false; }
  void SetColor(TColor Value);

  TNotifyEvent OnModify;
  TNotifyEvent OnSelectionChanged;

  // Handlers, bound in code.
  void FormResize(TObject* Sender = nullptr);
  void TabChange(TObject* Sender = nullptr);
  void PBPaint(TObject* Sender);
  void PBMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void PBMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void PBMouseMove(int32_t X, int32_t Y);
  void PBDblClick(TObject* Sender = nullptr);
  void Edit1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void Edit1KeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
  void EditBtnClick(TObject* Sender = nullptr);
  void ComboBtnClick(TObject* Sender = nullptr);
  // The open drop-down list (nil when none).
  QListWidget* PopupList() const { return popupList_; }
  void LBClick(int Row);
  void ObjectsCBClick(TObject* Sender = nullptr);
  // The text in the edit, and whether the user typed since it was set.
  std::string EditText() const;
  bool EditModified() const;

 private:
  void Load();
  QLineEdit* LineEdit() const;
  void FreeLists();
  std::string EntryText(TObject* Object) const;
  void SelectComboEntryOf(TObject* Object);
  void DrawOneLine(QImage& Target, int Index, bool Selected);
  void HidePopup();
  int RowAt(int Y) const;

  int splitX_ = 0;
  int currentRow_ = -1;
  std::string currentPropName_;
  std::unique_ptr<tfrPropertyList> propertyList_, eventList_;
  tfrPropertyList* shownList_ = nullptr;
  std::vector<TObject*>* selected_ = nullptr;
  std::vector<TObject*> inspectList_;
  std::vector<TObject*> comboObjects_;
  QImage gridBitmap_;
  QWidget* hintWindow_ = nullptr;
  QWidget* popupForm_ = nullptr;
  QListWidget* popupList_ = nullptr;
  QObject* pbFilter_ = nullptr;
  uint64_t popupClosedTick_ = 0;
  uint64_t lastMouseDownTick_ = 0;
  bool updating_ = false, adjusting_ = false, updatesDisabled_ = false, expandToggled_ = false,
       splitterDragging_ = false;
};
