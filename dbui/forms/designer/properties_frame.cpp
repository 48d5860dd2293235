/*
 * Shows the properties of the selected objects as a grid of rows and lets the user change them in
 * place. A selection becomes a tree of property items; rows are numbered by walking its expanded
 * part depth first, and painting, mouse hits and the current row share that numbering. The grid is
 * only painted, while a single edit with its buttons is moved over the value of the current row.
 * Changes go through the row's editor and then DoModify, which notifies the owner. Moving to
 * another row writes typed text first; AdjustControls then reloads the edit from the property.
 */
#include "dbui/forms/designer/properties_frame.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>

#include "dbui/forms/designer/designer_texts.h"
#include "dbui/forms/designer/report_editors.h"
#include "dbui/forms/tarqks_forms_module.h"
#include "descriptions/components/component_utils.h"
#include "platform/os/ticks.h"
#include "platform/rtl/exception.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/datasets/allowed_components.h"

namespace {

// The class names passed to the loader with the frame's layout. TTabControl is absent because Load
// creates the tab strip in code.
const TObjectXMLClasses& FrameClasses() {
  static const TObjectXMLClasses classes{"TFrame",     "TComboBox", "TPanel", "TScrollBox",
                                         "TPaintBox",  "TEdit",     "TButton", "TSplitter",
                                         "TLabel"};
  return classes;
}

template <class T>
T* Part(TComponent* Root, const char* Name) {
  return As<T>(FindComponentByName(Root, Name, true));
}

constexpr int kButtonSize = 15;
constexpr int kBoxSize = 9;
constexpr int kIndent = 12;
// A second press on the drop-down button this soon after the list closed
// only closes it.
constexpr uint64_t kPopupCloseMs = 100;
constexpr int kMaxDropDownRows = 8;

const QColor kNavy(0, 0, 128);

// The properties shown in bold on the top level.
bool IsBoldName(const std::string& Name) {
  for (const char* n : {"Name", "Width", "Height", "Left", "Top"})
    if (Name == n) return true;
  return false;
}

// The rows walked depth first: the item and its list's depth.
struct TRowRef {
  // Borrowed from the list and dangling once FreeLists has run, so a TRowRef is kept only within
  // one call.
  tfrPropertyItem* Item = nullptr;
  int Depth = 0;
};

// Counts Index down once per visited row and stops at the row that finds it at 0; the recursion
// shares the one counter. With rows A (expanded, children B and C) and D, index 2 passes A and B
// and stops at C with depth 1. Children of a collapsed item are not counted. The caller's variable
// is changed, hence the copies made before the calls.
bool WalkRows(tfrPropertyList* List, int Depth, int& Index, TRowRef& Found) {
  if (List == nullptr) return false;
  for (int i = 0; i < List->Count(); ++i) {
    tfrPropertyItem* item = List->GetPropertyItem(i);
    if (Index-- == 0) {
      Found = {item, Depth};
      return true;
    }
    if (item->Expanded && WalkRows(item->SubList(), Depth + 1, Index, Found)) return true;
  }
  return false;
}

// Has to count the same rows that WalkRows visits, with the same test of Expanded; otherwise
// indexes below Count would find no row, or the last rows could not be reached.
int CountRows(const tfrPropertyList* List) {
  if (List == nullptr) return 0;
  int count = 0;
  for (int i = 0; i < List->Count(); ++i) {
    tfrPropertyItem* item = List->GetPropertyItem(i);
    ++count;
    if (item->Expanded) count += CountRows(item->SubList());
  }
  return count;
}

// Recognises event properties by their type's name: "tfrxNotifyEvent" passes, "TNotifyEvent" does
// not. The length is tested first because size() - 5 would wrap around for a shorter name.
bool IsEventRow(const tfrPropertyItem* Item) {
  const TPropInfo* prop = Item->RowEditor()->GetPropInfo();
  const std::string& name = prop->PropType->Name;
  return (name.rfind("tfrx", 0) == 0 || name.rfind("tfr", 0) == 0) && name.size() >= 5 &&
         name.compare(name.size() - 5, 5, "Event") == 0;
}

// Mouse moves over the grid (the paint box hears only presses).
class TGridMoveFilter : public QObject {
 public:
  // As a child of the grid's widget the filter is deleted by Qt together with it; the frame is
  // only borrowed.
  TGridMoveFilter(QObject* Parent, tfrObjInspectorFrame* Frame) : QObject(Parent), frame_(Frame) {}
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::MouseMove) {
      const QPoint at = static_cast<QMouseEvent*>(Event)->position().toPoint();
      frame_->PBMouseMove(at.x(), at.y());
    } else if (Event->type() == QEvent::Leave) {
      QToolTip::hideText();
    }
    // False passes the event on, so the widget still handles its own mouse moves.
    return false;
  }

 private:
  tfrObjInspectorFrame* frame_;
};

// Owner-drawn entries of the drop-down list go through the row's editor.
class TEditorItemDelegate : public QStyledItemDelegate {
 public:
  // The editor is borrowed from the row's item, so the popup has to be closed before the property
  // lists are freed.
  TEditorItemDelegate(QObject* Parent, tfrPropertyEditor* Editor)
      : QStyledItemDelegate(Parent), editor_(Editor) {}
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override {
    TCanvas canvas;
    canvas.SetPainter(Painter);
    const bool selected = (Option.state & QStyle::State_Selected) != 0;
    canvas.Brush()->SetColor(selected ? FromQColor(Option.palette.highlight().color()) : clWhite);
    canvas.Font()->SetColor(selected ? clWhite : clBlack);
    const QRect r = Option.rect;
    // QRect::right() is the last column inside the rectangle, while the edge beyond it is passed
    // here: with left 0 and width 100, right() is 99 and 100 is passed.
    editor_->OnDrawLBItem(&canvas, Index.row(), {r.left(), r.top(), r.right() + 1, r.bottom() + 1},
                          selected);
    // The painter belongs to the view, so it is detached before the canvas goes out of scope.
    canvas.SetPainter(nullptr);
  }
  // The height has to agree with the one ComboBtnClick computes for the popup, which is a multiple
  // of RowHeight.
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    QSize size = QStyledItemDelegate::sizeHint(Option, Index);
    size.setHeight(tfrObjInspectorFrame::RowHeight);
    return size;
  }

 private:
  tfrPropertyEditor* editor_;
};

}  // namespace

tfrObjInspectorFrame::tfrObjInspectorFrame(TComponent* AOwner) : TFrame(AOwner) { Load(); }

// The popup goes first because its delegate may refer to an editor inside the lists, which are
// freed last.
tfrObjInspectorFrame::~tfrObjInspectorFrame() {
  HidePopup();
  delete hintWindow_;
  FreeLists();
}

// The order matters: the layout creates the controls, they are looked up by name and checked, and
// only then are handlers attached. The split position is set before FormResize, which lays
// everything out for the first time.
void tfrObjInspectorFrame::Load() {
  LoadAllowedComponentFromResource(this, TarqksFormsModule(), kObjInspectorFrameLayout,
                                   FrameClasses());
  ObjectsCB = Part<TComboBox>(this, "ObjectsCB");
  BackPanel = Part<TPanel>(this, "BackPanel");
  Box = Part<TScrollBox>(this, "Box");
  PB = Part<TPaintBox>(this, "PB");
  Edit1 = Part<TEdit>(this, "Edit1");
  EditPanel = Part<TPanel>(this, "EditPanel");
  EditBtn = Part<TButton>(this, "EditBtn");
  ComboPanel = Part<TPanel>(this, "ComboPanel");
  ComboBtn = Part<TButton>(this, "ComboBtn");
  HintPanel = Part<TScrollBox>(this, "HintPanel");
  InspectorSplitter = Part<TSplitter>(this, "InspectorSplitter");
  PropL = Part<TLabel>(this, "PropL");
  DescrL = Part<TLabel>(this, "DescrL");
  ValidateComponentRefs({ObjectsCB, BackPanel, Box, PB, Edit1, EditPanel, EditBtn, ComboPanel,
                         ComboBtn, HintPanel, InspectorSplitter, PropL, DescrL});

  PB->SetOnPaint(TNotifyEvent::Bind<&tfrObjInspectorFrame::PBPaint>(this));
  PB->SetOnMouseDown(TMouseEvent::Bind<&tfrObjInspectorFrame::PBMouseDown>(this));
  PB->SetOnMouseUp(TMouseEvent::Bind<&tfrObjInspectorFrame::PBMouseUp>(this));
  PB->SetOnDblClick(TNotifyEvent::Bind<&tfrObjInspectorFrame::PBDblClick>(this));
  PB->Widget()->setMouseTracking(true);
  pbFilter_ = new TGridMoveFilter(PB->Widget(), this);
  PB->Widget()->installEventFilter(pbFilter_);
  Edit1->SetOnKeyDown(TKeyEvent::Bind<&tfrObjInspectorFrame::Edit1KeyDown>(this));
  Edit1->SetOnDblClick(TNotifyEvent::Bind<&tfrObjInspectorFrame::EditBtnClick>(this));
  Edit1->SetOnMouseDown(TMouseEvent::Bind<&tfrObjInspectorFrame::Edit1MouseDown>(this));
  LineEdit()->setFrame(false);
  EditBtn->SetOnClick(TNotifyEvent::Bind<&tfrObjInspectorFrame::EditBtnClick>(this));
  ComboBtn->SetOnClick(TNotifyEvent::Bind<&tfrObjInspectorFrame::ComboBtnClick>(this));
  ObjectsCB->SetOnChange(TNotifyEvent::Bind<&tfrObjInspectorFrame::ObjectsCBClick>(this));
  Box->SetSingleBorder(true);
  HintPanel->SetSingleBorder(true);
  // One step of the scroll bar moves the grid by one row.
  if (auto* area = qobject_cast<QScrollArea*>(Box->Widget()))
    area->verticalScrollBar()->setSingleStep(RowHeight);

  TabStrip = new TTabControl(this);
  TabStrip->SetParent(this);
  TabStrip->Tabs()->Add(frxGet("oiProp"));
  TabStrip->Tabs()->Add(frxGet("oiEvent"));
  TabStrip->SetTabIndex(0);
  TabStrip->SetOnChange(TNotifyEvent::Bind<&tfrObjInspectorFrame::TabChange>(this));
  SetCaption(frxGet("2000"));
  splitX_ = Width() / 2;
  FormResize();
}

// Edit1 has to be backed by a QLineEdit: the cast gives null for another widget, and the callers
// use the result directly.
QLineEdit* tfrObjInspectorFrame::LineEdit() const {
  return qobject_cast<QLineEdit*>(Edit1->Widget());
}

std::string tfrObjInspectorFrame::EditText() const { return Edit1->Text(); }
// Qt sets this flag when the user edits the text. It is cleared after the text is reloaded from
// the property, so true means typing that has not been written yet.
bool tfrObjInspectorFrame::EditModified() const { return LineEdit()->isModified(); }

// shownList_ points into one of the two owned lists, so it is cleared before they are destroyed.
// Count is 0 afterwards.
void tfrObjInspectorFrame::FreeLists() {
  shownList_ = nullptr;
  propertyList_.reset();
  eventList_.reset();
}

// An object that is null or no component gets an empty text.
std::string tfrObjInspectorFrame::EntryText(TObject* Object) const {
  auto* component = dynamic_cast<TComponent*>(Object);
  return component != nullptr ? component->ClassName() + ": " + component->Name() : std::string();
}

// Sorting pairs keeps each object beside its text, so comboObjects_[i] belongs to entry i of the
// drop-down, which ObjectsCBClick relies on. Objects with equal texts keep their given order.
// updating_ makes ObjectsCBClick ignore the changes made here, and its former value is restored so
// that a nested call does not end the guard of an outer one.
void tfrObjInspectorFrame::SetObjects(const std::vector<TObject*>& List) {
  const bool wasUpdating = updating_;
  updating_ = true;
  std::vector<std::pair<std::string, TObject*>> entries;
  for (TObject* object : List) entries.emplace_back(EntryText(object), object);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  ObjectsCB->Items()->Clear();
  comboObjects_.clear();
  for (const auto& [text, object] : entries) {
    ObjectsCB->Items()->Add(text);
    comboObjects_.push_back(object);
  }
  ObjectsCB->SetItemIndex(-1);
  updating_ = wasUpdating;
}

void tfrObjInspectorFrame::SelectComboEntryOf(TObject* Object) {
  auto at = std::find(comboObjects_.begin(), comboObjects_.end(), Object);
  // An object that is not listed yet is appended behind the sorted entries, in both lists at once,
  // so that their indexes stay equal.
  if (at == comboObjects_.end()) {
    ObjectsCB->Items()->Add(EntryText(Object));
    comboObjects_.push_back(Object);
    at = comboObjects_.end() - 1;
  }
  ObjectsCB->SetItemIndex(static_cast<int32_t>(at - comboObjects_.begin()));
}

// Rebuilds the rows for a new selection. The vector is kept by pointer, not copied, so it has to
// outlive its use here; ObjectsCBClick writes the user's choice back into it. The popup is closed
// before the lists are freed, since it may be drawing through one of their editors.
void tfrObjInspectorFrame::SetSelectedObjects(std::vector<TObject*>* List) {
  HidePopup();
  selected_ = List;
  FreeLists();
  std::vector<TObject*> none;
  propertyList_ = frxCreatePropertyList(List != nullptr ? *List : none, nullptr);
  if (propertyList_) {
    eventList_ = std::make_unique<tfrPropertyList>(nullptr);
    // Event rows move over to their own list, whose tab is never shown.
    for (int i = 0; i < propertyList_->Count();) {
      // Extracting closes the gap, so i advances only past a row that stays: with A, an event and
      // B, taking index 1 brings B to index 1.
      if (IsEventRow(propertyList_->GetPropertyItem(i)))
        eventList_->Append(propertyList_->Extract(i));
      else
        ++i;
    }
    shownList_ = TabStrip->TabIndex() == 0 ? propertyList_.get() : eventList_.get();
  }
  updating_ = true;
  if (List != nullptr && List->size() == 1) {
    SelectComboEntryOf(List->front());
  } else {
    ObjectsCB->SetItemIndex(-1);
  }
  updating_ = false;
  // With no current row, SetItemIndex cannot write text typed for the former object into the new
  // one.
  currentRow_ = -1;
  FormResize();
  int found = -1;
  for (int i = 0; i < Count(); ++i) {
    if (GetName(i) == currentPropName_) {
      found = i;
      break;
    }
  }
  // When the remembered property is missing, SetItemIndex(0) stores the first row's name instead.
  // Putting the old name back lets a later selection return to it: after "Width", an object
  // without it opens on row 0, and the next object that has it opens on "Width" again.
  const std::string remembered = currentPropName_;
  SetItemIndex(found >= 0 ? found : 0);
  if (found < 0) currentPropName_ = remembered;
}

// The list is copied into a member because SetSelectedObjects keeps a pointer to it after this
// call returns.
void tfrObjInspectorFrame::Inspect(const std::vector<TObject*>& Objects) {
  inspectList_ = Objects;
  SetObjects(inspectList_);
  SetSelectedObjects(&inspectList_);
}

int tfrObjInspectorFrame::Count() const { return CountRows(shownList_); }

// Null for an index outside the visible rows, which the mouse handlers use to detect a position
// below the last row.
tfrPropertyItem* tfrObjInspectorFrame::GetItem(int Index) const {
  TRowRef row;
  int index = Index;
  return Index >= 0 && WalkRows(shownList_, 0, index, row) ? row.Item : nullptr;
}

int tfrObjInspectorFrame::GetOffset(int Index) const {
  TRowRef row;
  int index = Index;
  return Index >= 0 && WalkRows(shownList_, 0, index, row) ? row.Depth : 0;
}

std::string tfrObjInspectorFrame::GetName(int Index) const {
  tfrPropertyItem* item = GetItem(Index);
  return item != nullptr ? item->RowEditor()->GetName() : std::string();
}

tfrPropertyAttributes tfrObjInspectorFrame::GetType(int Index) const {
  tfrPropertyItem* item = GetItem(Index);
  return item != nullptr ? item->RowEditor()->GetAttributes() : 0;
}

std::string tfrObjInspectorFrame::GetValue(int Index) const {
  tfrPropertyItem* item = GetItem(Index);
  return item != nullptr ? item->RowEditor()->GetValue() : std::string();
}

// Writes one property through its editor. If the editor throws, the message is shown, the edit
// gets back the value the property still reports, and the owner is not notified. A successful
// write leaves the edit's text alone; LBClick reloads it afterwards.
void tfrObjInspectorFrame::SetValue(int Index, const std::string& Value) {
  tfrPropertyItem* item = GetItem(Index);
  if (item == nullptr) return;
  try {
    item->RowEditor()->SetValue(Value);
  } catch (const Exception& e) {
    Application()->ShowException(e);
    Edit1->SetText(item->RowEditor()->GetValue());
    LineEdit()->setModified(false);
    return;
  }
  DoModify();
  PB->Invalidate();
}

void tfrObjInspectorFrame::SetItemIndex(int Index) {
  PropL->SetCaption("");
  DescrL->SetCaption("");
  const int count = Count();
  // With 5 rows, 9 becomes 4 and -3 becomes -1; with no rows the result is -1.
  Index = std::max(-1, std::min(Index, count - 1));
  Edit1->SetVisible(count > 0);
  if (count > 0) {
    // Has to run while currentRow_ still names the old row, because the typed text belongs to that
    // row's property.
    if (currentRow_ != -1 && EditModified()) SetValue(currentRow_, Edit1->Text());
    currentRow_ = Index;
    if (Index >= 0) {
      currentPropName_ = GetName(Index);
      PropL->SetCaption(currentPropName_);
      TObject* listed = nullptr;
      TRowRef row;
      int walk = Index;
      if (WalkRows(shownList_, 0, walk, row)) listed = row.Item->RowEditor()->GetComponent();
      const std::string key = "prop" + currentPropName_;
      // The description is looked up for the property within this class first, then under "prop"
      // and the property's name alone. A result equal to the key counts as no text and leaves the
      // label empty.
      std::string text = frxGet(key + "." + (listed != nullptr ? listed->ClassName() : ""));
      if (text == key + "." + (listed != nullptr ? listed->ClassName() : "")) text = frxGet(key);
      DescrL->SetCaption(text == key ? std::string() : text);
    }
  } else {
    currentRow_ = -1;
  }
  AdjustControls();
}

void tfrObjInspectorFrame::SetSplitX(int Value) {
  splitX_ = Value;
  AdjustControls();
}

// Moves the edit and its buttons over the current row and reloads the value. Typed text that has
// not been written is replaced, so a caller that needs it must write it first, as SetItemIndex
// does.
void tfrObjInspectorFrame::AdjustControls() {
  if (updatesDisabled_) return;
  if (currentRow_ < 0) {
    EditPanel->SetVisible(false);
    ComboPanel->SetVisible(false);
    Edit1->SetVisible(false);
    PB->Invalidate();
    return;
  }
  // PBPaint does nothing while this is set, since the controls are only partly moved; the
  // Invalidate at the end requests the repaint.
  adjusting_ = true;
  const tfrPropertyAttributes attrs = GetType(currentRow_);
  const int width = PB->Width();
  const int top = currentRow_ * RowHeight;
  // In a grid 200 wide with the split at 100, the edit starts at 102 and is 98 wide. One visible
  // button takes 15 of that, leaving 83, so the edit ends at 185, where the button begins.
  int editWidth = width - splitX_ - 2;
  EditPanel->SetVisible(HasPA(attrs, paDialog));
  ComboPanel->SetVisible(HasPA(attrs, paValueList));
  for (TPanel* panel : {EditPanel, ComboPanel}) {
    if (!panel->Visible()) continue;
    panel->SetBounds(width - kButtonSize, top, kButtonSize, RowHeight - 1);
    editWidth -= kButtonSize;
  }
  for (TButton* button : {EditBtn, ComboBtn}) button->SetBounds(0, 0, kButtonSize, RowHeight - 1);
  Edit1->SetReadOnly(HasPA(attrs, paReadOnly));
  Edit1->SetText(GetValue(currentRow_));
  LineEdit()->setModified(false);
  Edit1->SetBounds(splitX_ + 2, top + 1, std::max(editWidth, 0), RowHeight - 2);
  Edit1->SetVisible(true);
  LineEdit()->selectAll();
  // The middle of the row with half a row of margin above and below scrolls just far enough to
  // show the whole row.
  if (auto* area = qobject_cast<QScrollArea*>(Box->Widget()))
    area->ensureVisible(0, top + RowHeight / 2, 0, RowHeight / 2);
  adjusting_ = false;
  PB->Invalidate();
}

// The changed property may be the name, so the entry of a single selected object is rebuilt in
// place. The entries are not sorted again, which keeps their indexes equal to those of
// comboObjects_.
void tfrObjInspectorFrame::DoModify() {
  if (selected_ != nullptr && selected_->size() == 1) {
    TObject* object = selected_->front();
    auto at = std::find(comboObjects_.begin(), comboObjects_.end(), object);
    if (at != comboObjects_.end()) {
      const bool wasUpdating = updating_;
      updating_ = true;
      ObjectsCB->Items()->Put(static_cast<int>(at - comboObjects_.begin()), EntryText(object));
      ObjectsCB->SetItemIndex(static_cast<int32_t>(at - comboObjects_.begin()));
      updating_ = wasUpdating;
    }
  }
  if (OnModify) OnModify(this);
}

// Draws one row at its place in the image of the whole grid, clipped so that nothing spills into
// the neighbouring rows. The selected row gets a shaded name but no value, because Edit1 lies over
// that part.
void tfrObjInspectorFrame::DrawOneLine(QImage& Target, int Index, bool Selected) {
  TRowRef row;
  int walk = Index;
  if (!WalkRows(shownList_, 0, walk, row)) return;
  tfrPropertyEditor* editor = row.Item->RowEditor();
  editor->ItemHeight = RowHeight;
  const int dpiIndent = Screen()->PixelsPerInch() > 96 ? 14 : kIndent;
  const int top = Index * RowHeight;
  TCanvas canvas(&Target);
  QPainter& p = canvas.Painter();
  p.setClipRect(0, top, Target.width(), RowHeight);
  const QColor face = ToQColor(clBtnFace);
  if (Selected) p.fillRect(0, top, splitX_, RowHeight, face);
  int x = 2 + row.Depth * dpiIndent;
  if (row.Item->SubList() != nullptr) {
    // An outline drawn with a one-pixel pen is one pixel larger than the rectangle given, so the
    // size is reduced by 1 to cover kBoxSize pixels.
    const QRect box(row.Depth * dpiIndent + 2, top + (RowHeight - kBoxSize) / 2, kBoxSize - 1,
                    kBoxSize - 1);
    p.setPen(Qt::gray);
    p.setBrush(Qt::white);
    p.drawRect(box);
    p.setPen(Qt::black);
    // For a box starting at 0 and 8 wide, center() rounds 3.5 down to 3; adding 1 gives 4, the
    // middle of the nine pixels 0 to 8.
    const int cy = box.center().y() + 1, cx = box.center().x() + 1;
    p.drawLine(box.left() + 2, cy, box.right() - 2, cy);
    // The second stroke turns the minus of an expanded row into the plus of a collapsed one.
    if (!row.Item->Expanded) p.drawLine(cx, box.top() + 2, cx, box.bottom() - 2);
    x += kIndent;
  }
  const std::string name = editor->GetName();
  QFont font = p.font();
  font.setBold(row.Depth == 0 && IsBoldName(name));
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(QRect(x, top, std::max(splitX_ - x, 0), RowHeight), Qt::AlignVCenter,
             ToQString(name));
  font.setBold(false);
  p.setFont(font);
  p.setPen(face);
  p.drawLine(0, top + RowHeight - 1, Target.width(), top + RowHeight - 1);
  if (!Selected) {
    p.drawLine(splitX_ - 1, top, splitX_ - 1, top + RowHeight - 1);
    const TRect value{splitX_, top, Target.width(), top + RowHeight - 1};
    if (HasPA(editor->GetAttributes(), paOwnerDraw)) {
      canvas.Font()->SetColor(0x800000);
      // The background for the editor's own drawing is read from the image, so it matches what is
      // already painted there.
      canvas.Brush()->SetColor(FromQColor(Target.pixelColor(splitX_ + 1, top + 1)));
      editor->OnDrawItem(&canvas, value);
    } else {
      p.setPen(kNavy);
      p.drawText(QRect(splitX_ + 2, top, Target.width() - splitX_ - 2, RowHeight - 1),
                 Qt::AlignVCenter, ToQString(editor->GetValue()));
    }
  }
  canvas.Release();
}

void tfrObjInspectorFrame::PaintGrid() {
  // A QImage with a zero side would be null and could not be painted on, hence the minimum of 1.
  const int width = std::max(PB->Width(), 1), height = std::max(PB->Height(), 1);
  gridBitmap_ = QImage(width, height, QImage::Format_RGB32);
  gridBitmap_.fill(Qt::white);
  if (updatesDisabled_) return;
  const int count = Count();
  for (int i = 0; i < count; ++i)
    if (i != currentRow_) DrawOneLine(gridBitmap_, i, false);
  if (currentRow_ >= 0) DrawOneLine(gridBitmap_, currentRow_, true);
}

void tfrObjInspectorFrame::PBPaint(TObject*) {
  if (adjusting_) return;
  PaintGrid();
  PB->Canvas()->Draw(0, 0, gridBitmap_);
}

int tfrObjInspectorFrame::RowAt(int Y) const { return Y / RowHeight; }

// FormResize fits the grid's height to the new number of rows. Both callers toggle the current
// row, so only rows after it shift and currentRow_ keeps naming the same property.
void tfrObjInspectorFrame::ToggleExpanded(int Index) {
  tfrPropertyItem* item = GetItem(Index);
  if (item == nullptr || item->SubList() == nullptr) return;
  item->Expanded = !item->Expanded;
  FormResize();
}

void tfrObjInspectorFrame::PBMouseDown(TObject*, TMouseButton, TShiftState, int32_t X, int32_t Y) {
  if (std::abs(X - splitX_) <= 3) {
    splitterDragging_ = true;
    return;
  }
  const int row = RowAt(Y);
  tfrPropertyItem* item = GetItem(row);
  if (item == nullptr) return;
  expandToggled_ = false;
  // The splitter test above wins near the line: with the split at 100, X from 97 to 103 starts a
  // drag, and 104 to 115 on a boolean row runs its editor at once without making the row current.
  if (X > splitX_ && X <= splitX_ + kButtonSize &&
      item->RowEditor()->ClassType() == tfrBooleanProperty::StaticClass()) {
    if (item->RowEditor()->Edit()) DoModify();
    PB->Invalidate();
    return;
  }
  SetItemIndex(row);
  if (Edit1->Visible()) Edit1->SetFocus();
  lastMouseDownTick_ = os::TickCount();
  const int depth = GetOffset(row) * kIndent;
  if (item->SubList() != nullptr && X >= depth && X <= depth + kIndent + 1) {
    ToggleExpanded(row);
    // Tells PBDblClick that this press has already toggled the row; without it, a double click on
    // the box would toggle it back.
    expandToggled_ = true;
  }
}

void tfrObjInspectorFrame::PBMouseUp(TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
  splitterDragging_ = false;
}

void tfrObjInspectorFrame::PBMouseMove(int32_t X, int32_t Y) {
  if (splitterDragging_) {
    // At least 30 pixels stay on either side; a position beyond that leaves the split where it
    // was.
    if (X > 30 && X < PB->Width() - 30) SetSplitX(X);
    return;
  }
  const bool onSplit = X >= splitX_ - 4 && X <= splitX_ + 2;
  PB->Widget()->setCursor(onSplit ? Qt::SplitHCursor : Qt::ArrowCursor);
  const int row = RowAt(Y);
  if (onSplit || X <= 12 || GetItem(row) == nullptr) return QToolTip::hideText();
  const bool inName = X < splitX_;
  const std::string text = inName ? GetName(row) : GetValue(row);
  const QFontMetrics metrics(PB->Widget()->font());
  // A tip appears only for text wider than its column: at depth 1 with the split at 100, a name
  // has 100 - 2 - 12 - 12 = 74 pixels. The current row's value is given 1000, since the edit
  // already shows it.
  const int room = inName ? splitX_ - 2 - GetOffset(row) * kIndent - kIndent
                          : (row == currentRow_ ? 1000 : PB->Width() - splitX_ - 2);
  if (metrics.horizontalAdvance(ToQString(text)) <= room) return QToolTip::hideText();
  const QPoint at(inName ? 0 : splitX_, row * RowHeight - 2);
  QToolTip::showText(PB->Widget()->mapToGlobal(at), ToQString(text), PB->Widget());
}

void tfrObjInspectorFrame::PBDblClick(TObject*) {
  if (!expandToggled_ && currentRow_ >= 0) ToggleExpanded(currentRow_);
  expandToggled_ = false;
}

// The grid's press moved the edit under the pointer: a second press there
// within the double-click time is the grid's double click on the value.
void tfrObjInspectorFrame::Edit1MouseDown(TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
  if (os::TickCount() - lastMouseDownTick_ < uint64_t(QApplication::doubleClickInterval()))
    EditBtnClick();
}

// Keys handled here are set to 0 at the end, while Escape and keys not listed return earlier and
// keep their value. The arrow and page keys go through SetItemIndex, which writes typed text
// before it moves and limits the target row.
void tfrObjInspectorFrame::Edit1KeyDown(TObject*, uint16_t& Key, TShiftState) {
  const int visibleRows = std::max(1, Box->Height() / RowHeight);
  switch (Key) {
    case VK_ESCAPE:
      if (currentRow_ >= 0) Edit1->SetText(GetValue(currentRow_));
      LineEdit()->setModified(false);
      return;
    case VK_UP:
      if (currentRow_ > 0) SetItemIndex(currentRow_ - 1);
      break;
    case VK_DOWN:
      if (currentRow_ < Count() - 1) SetItemIndex(currentRow_ + 1);
      break;
    case VK_PRIOR:
      SetItemIndex(std::max(0, currentRow_ - visibleRows));
      break;
    case VK_NEXT:
      SetItemIndex(currentRow_ + visibleRows);
      break;
    case VK_RETURN:
      // On a row with a dialog, Enter opens the dialog instead of writing the typed text.
      if (HasPA(GetType(currentRow_), paDialog)) {
        EditBtnClick();
      } else if (EditModified()) {
        SetValue(currentRow_, Edit1->Text());
        LineEdit()->setModified(false);
      }
      LineEdit()->selectAll();
      break;
    default:
      return;
  }
  Key = 0;
}

// The editor's Edit returns whether something changed. On false, or after an exception has been
// shown, neither the row nor the owner is told; on true the row is loaded again before the owner
// is notified.
void tfrObjInspectorFrame::EditBtnClick(TObject*) {
  tfrPropertyItem* item = GetItem(currentRow_);
  if (item == nullptr) return;
  bool changed = false;
  try {
    changed = item->RowEditor()->Edit();
  } catch (const Exception& e) {
    Application()->ShowException(e);
    return;
  }
  if (!changed) return;
  SetItemIndex(currentRow_);
  DoModify();
}

void tfrObjInspectorFrame::HidePopup() {
  if (popupForm_ == nullptr) return;
  popupForm_->hide();
  // Deletion is deferred because the call can come from the list's own itemClicked signal, through
  // LBClick. popupForm_ is cleared before that, so the destroyed handler finds nothing left to do.
  popupForm_->deleteLater();
  popupForm_ = nullptr;
  popupList_ = nullptr;
  popupClosedTick_ = os::TickCount();
}

void tfrObjInspectorFrame::ComboBtnClick(TObject*) {
  // The press that closes an open list is also the click that arrives here, so a very recent close
  // means the user wanted it shut. A tick of 0 means that no popup has closed yet.
  if (popupForm_ == nullptr && popupClosedTick_ != 0 &&
      os::TickCount() - popupClosedTick_ < kPopupCloseMs) {
    Edit1->SetFocus();
    return;
  }
  HidePopup();
  tfrPropertyItem* item = GetItem(currentRow_);
  if (item == nullptr) return;
  tfrPropertyEditor* editor = item->RowEditor();
  try {
    // The editor fills its value list only on this call, so it has to come before ValueList is
    // read.
    editor->GetValues();
  } catch (const Exception& e) {
    Application()->ShowException(e);
    return;
  }
  TStringList* values = editor->ValueList();
  if (values->Count() == 0) return;
  auto* list = new QListWidget(nullptr);
  list->setWindowFlags(Qt::Popup);
  list->setAttribute(Qt::WA_DeleteOnClose);
  const bool ownerDraw = HasPA(editor->GetAttributes(), paOwnerDraw);
  if (ownerDraw) list->setItemDelegate(new TEditorItemDelegate(list, editor));
  const QFontMetrics metrics(list->font());
  int widest = 0;
  for (int i = 0; i < values->Count(); ++i) {
    auto* entry = new QListWidgetItem(ToQString(values->Get(i)), list);
    entry->setSizeHint(QSize(0, RowHeight));
    widest = std::max(widest, metrics.horizontalAdvance(entry->text()));
  }
  const int current = values->IndexOf(editor->GetValue());
  if (current >= 0) list->setCurrentRow(current);
  int width = widest + 8 + (ownerDraw ? editor->GetExtraLBSize() : 0);
  if (values->Count() > kMaxDropDownRows)
    width += list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int rows = std::min(values->Count(), kMaxDropDownRows);
  const int valueWidth = PB->Width() - splitX_;
  QPoint at;
  // A list narrower than the value column is widened to it and starts at the split; a wider one is
  // aligned with the grid's right edge and reaches left over the names.
  if (width < valueWidth) {
    width = valueWidth + 1;
    at = PB->Widget()->mapToGlobal(QPoint(splitX_ - 1, (currentRow_ + 1) * RowHeight));
  } else {
    at = PB->Widget()->mapToGlobal(QPoint(PB->Width() - width, (currentRow_ + 1) * RowHeight));
  }
  const int height = rows * RowHeight + 2 * list->frameWidth();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect work = screen->availableGeometry();
    // Keeps the list inside the primary screen's work area: with its bottom at 1000, a list 160
    // high that would start at 950 is moved up to 840.
    at.setX(std::max(at.x(), work.left()));
    if (at.y() + height > work.bottom()) at.setY(work.bottom() - height);
  }
  list->setGeometry(at.x(), at.y(), width, height);
  QObject::connect(list, &QListWidget::itemClicked,
                   [this, list](QListWidgetItem* entry) { LBClick(list->row(entry)); });
  // The list closes itself on a press outside it and is deleted then.
  QObject::connect(list, &QObject::destroyed, PB->Widget(), [this, list] {
    // They differ once HidePopup has let go of this list; going on would clear the pointers of a
    // popup opened since.
    if (popupForm_ != list) return;
    popupForm_ = nullptr;
    popupList_ = nullptr;
    popupClosedTick_ = os::TickCount();
  });
  popupForm_ = list;
  popupList_ = list;
  list->show();
}

void tfrObjInspectorFrame::LBClick(int Row) {
  if (popupList_ == nullptr || Row < 0 || Row >= popupList_->count()) return;
  // The text is copied first, because HidePopup clears popupList_.
  const std::string chosen = FromQString(popupList_->item(Row)->text());
  HidePopup();
  Edit1->SetText(chosen);
  Edit1->SetFocus();
  LineEdit()->selectAll();
  SetValue(currentRow_, chosen);
  if (currentRow_ >= 0) {
    // Shows the value as the property now reports it, which can differ from the chosen text, for
    // example when the editor refused it.
    Edit1->SetText(GetValue(currentRow_));
    LineEdit()->setModified(false);
  }
}

// Replaces the content of the caller's own vector with the chosen object, then rebuilds the rows
// from it. An index outside the list leaves the selection empty. The guard keeps changes made by
// the frame itself from being taken for a user's choice.
void tfrObjInspectorFrame::ObjectsCBClick(TObject*) {
  if (updating_ || selected_ == nullptr) return;
  selected_->clear();
  const int index = ObjectsCB->ItemIndex();
  if (index >= 0 && index < static_cast<int>(comboObjects_.size()))
    selected_->push_back(comboObjects_[index]);
  SetSelectedObjects(selected_);
  if (Edit1->Visible()) Edit1->SetFocus();
  if (OnSelectionChanged) OnSelectionChanged(this);
}

void tfrObjInspectorFrame::TabChange(TObject*) {
  // The events are kept but never shown: the report's scripts do not run.
  if (TabStrip->TabIndex() != 0) TabStrip->SetTabIndex(0);
}

// Lays the frame out from top to bottom. It has to run whenever the number of visible rows
// changes, because the grid's height is taken from Count. AdjustControls comes last, since it
// needs the grid's new width and a valid split.
void tfrObjInspectorFrame::FormResize(TObject*) {
  const bool highDpi = Screen()->PixelsPerInch() > 96;
  const int width = Width();
  ObjectsCB->SetBounds(0, 0, width, ObjectsCB->Height());
  const int tabTop = ObjectsCB->Height() + 4;
  const int tabHeight = highDpi ? 26 : 22;
  TabStrip->SetBounds(0, tabTop, width, tabHeight);
  const int backTop = tabTop + tabHeight - 2;
  BackPanel->SetBounds(0, backTop, width, std::max(Height() - backTop, 0));
  const int inner = std::max(Box->Width() - 4, 1);
  PB->SetBounds(0, 0, inner, std::max(Count() * RowHeight, 1));
  // A split outside the grid goes to the middle: with 300 pixels inside, a value of 0 or 300
  // becomes 150.
  if (splitX_ <= 0 || splitX_ >= inner) splitX_ = inner / 2;
  Box->FitInside();
  AdjustControls();
}

// The splitter's position is not stored separately; it is the height of the hint panel.
int tfrObjInspectorFrame::GetSplitter1Pos() const { return HintPanel->Height(); }
void tfrObjInspectorFrame::SetSplitter1Pos(int Value) {
  HintPanel->SetBounds(HintPanel->Left(), HintPanel->Top(), HintPanel->Width(), Value);
}

void tfrObjInspectorFrame::SetColor(TColor Value) {
  ObjectsCB->SetColor(Value);
  Box->SetColor(Value);
  PB->Invalidate();
}

KALO_WIDGET_CLASS(tfrObjInspectorFrame);
