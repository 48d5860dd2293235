// Every command changes the lists and the window shows them again, with
// the selection where the command left it.
#include "uiframework/forms/reports/designer/sort_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDropEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "core/bus/bus.h"
#include "dblayer/requests/mdbapi.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/views.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/reports/sort_order.h"

namespace {

// Draws the key by hand: a ring on the left, a shaft to the right and one tooth, on a transparent
// ground so that the row's own colour shows through.
QIcon KeyIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(160, 120, 0), 2));
  p.drawEllipse(2, 5, 6, 6);
  p.drawLine(8, 8, 14, 8);
  p.drawLine(12, 8, 12, 11);
  return QIcon(pixmap);
}

// Dragging between the two lists (within the application only): a drop on
// a list's viewport becomes DropOn with the row under the point.
class TSortDropFilter : public QObject {
 public:
  TSortDropFilter(tSortDialogHandler* Handler) : handler_(Handler) {}
  bool eventFilter(QObject* Object, QEvent* Event) override {
    TListView* target = ViewOf(Object);
    // False hands the event on to Qt, as do the other event types below; true further down means
    // the event is used up.
    if (target == nullptr) return false;
    const QEvent::Type type = Event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    auto* drop = static_cast<QDropEvent*>(Event);
    TListView* source = ViewOf(drop->source());
    // A drag from another application has no source widget here, so ViewOf gives null and it is
    // refused. The field list takes no drops from itself because its order is not the user's to
    // change, while the sort list may be reordered by dragging.
    if (source == nullptr || (target == handler_->FieldsTree() && source == target)) {
      drop->ignore();
      return true;
    }
    drop->setDropAction(Qt::MoveAction);
    drop->accept();
    if (type == QEvent::Drop) {
      QTreeWidget* tree = target->QtTree();
      const QPoint at = drop->position().toPoint();
      QTreeWidgetItem* item = tree->itemAt(at);
      const int row = item != nullptr ? tree->indexOfTopLevelItem(item) : -1;
      // The upper half of a row means before it, the lower half after it. A row covering y 40 to
      // 59 has its centre at 49, so a drop at 45 goes above and one at 52 below. Empty space gives
      // row -1 and above false.
      const bool above = item != nullptr && at.y() < tree->visualItemRect(item).center().y();
      handler_->DropOn(target, source, row, above);
    }
    // The tree must not see the drop as well: its own handling would move items itself, while the
    // order is kept in lists_ and the rows are just a picture of it.
    return true;
  }

 private:
  TListView* ViewOf(QObject* Object) const {
    // Both widgets have to match: the events arrive at the viewport, but Qt names the tree itself
    // as the source of a drag.
    for (TListView* view : {handler_->FieldsTree(), handler_->SortTree()})
      if (view != nullptr && (Object == view->QtTree() || Object == view->QtTree()->viewport()))
        return view;
    return nullptr;
  }
  tSortDialogHandler* handler_;
};

// Adds the columns still missing, so a layout that already has some keeps them, then sets the
// widths and lets several rows be selected and dragged together.
void SetColumns(TListView* View, const std::vector<int32_t>& Widths) {
  while (View->Columns()->Count() < static_cast<int>(Widths.size())) View->Columns()->Add();
  for (size_t i = 0; i < Widths.size(); ++i) View->Columns()->Items(i)->SetWidth(Widths[i]);
  View->QtTree()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  View->QtTree()->setDragEnabled(true);
  View->QtTree()->setAcceptDrops(true);
  View->QtTree()->viewport()->setAcceptDrops(true);
  View->QtTree()->setDragDropMode(QAbstractItemView::DragDrop);
}

}  // namespace

tSortDialogHandler::tSortDialogHandler(TObject* Table, const std::vector<int32_t>& Sort)
    : sort_(Sort), table_(Table) {}

tSortDialogHandler::~tSortDialogHandler() = default;

// Row numbers in rising order. They serve as indexes into lists_, which works because Show adds
// the rows in the order of the lists.
std::vector<int> tSortDialogHandler::SelectedOf(TListView* View) const {
  std::vector<int> rows;
  for (int i = 0; i < View->Items()->Count(); ++i)
    if (View->Items()->Item(i)->QtItem()->isSelected()) rows.push_back(i);
  return rows;
}

// Adds to the selection and skips rows out of range. It is called after Show, when the rebuilt
// list has nothing selected.
void tSortDialogHandler::Select(TListView* View, const std::vector<int>& Rows) {
  for (int i : Rows)
    if (i >= 0 && i < View->Items()->Count()) View->Items()->Item(i)->QtItem()->setSelected(true);
}

// Rebuilds both lists from lists_. The old items and their selection are lost, so a command has to
// read the selected rows before calling this.
void tSortDialogHandler::Show() {
  const QIcon up = QApplication::style()->standardIcon(QStyle::SP_ArrowUp);
  const QIcon down = QApplication::style()->standardIcon(QStyle::SP_ArrowDown);
  const QIcon key = KeyIcon();
  fieldsTree_->Items()->Clear();
  for (int32_t n : lists_->Available()) {
    TListItem* item = fieldsTree_->Items()->Add();
    item->SubItems()->Add(mdbapi::FieldName(table_, n));
    if (lists_->IsKey(n)) item->QtItem()->setIcon(0, key);
  }
  sortTree_->Items()->Clear();
  for (int32_t n : lists_->Sort()) {
    TListItem* item = sortTree_->Items()->Add();
    item->SubItems()->Add("");
    item->SubItems()->Add(mdbapi::FieldName(table_, n < 0 ? -n : n));
    // The sign of a sort entry is its direction and the rest the field number: 3 is field 3 with
    // the up arrow, -3 the same field with the down arrow.
    item->QtItem()->setIcon(0, n < 1 ? down : up);
    if (lists_->IsKey(n)) item->QtItem()->setIcon(1, key);
  }
}

void tSortDialogHandler::hnd_Right(TComEvent& Event) {
  Event.Handled = true;
  lists_->Right(SelectedOf(fieldsTree_));
  Show();
}

void tSortDialogHandler::hnd_Left(TComEvent& Event) {
  Event.Handled = true;
  lists_->Left(SelectedOf(sortTree_));
  Show();
}

// Inverting moves no row, so the same rows are selected again. Double-clicking the sort list comes
// here too.
void tSortDialogHandler::hnd_Invert(TComEvent& Event) {
  Event.Handled = true;
  const std::vector<int> rows = SelectedOf(sortTree_);
  lists_->Invert(rows);
  Show();
  Select(sortTree_, rows);
}

void tSortDialogHandler::hnd_Up(TComEvent& Event) {
  Event.Handled = true;
  // Up returns where the moved rows ended, and these are selected so that the command can be
  // repeated on them. Down works the same way.
  const std::vector<int> rows = lists_->Up(SelectedOf(sortTree_));
  Show();
  Select(sortTree_, rows);
}

void tSortDialogHandler::hnd_Down(TComEvent& Event) {
  Event.Handled = true;
  const std::vector<int> rows = lists_->Down(SelectedOf(sortTree_));
  Show();
  Select(sortTree_, rows);
}

void tSortDialogHandler::DropOn(TListView* Target, TListView* Source, int Row, bool Above) {
  const std::vector<int> rows = SelectedOf(Source);
  if (Target == fieldsTree_) {
    if (Source != sortTree_) return;
    lists_->DropOnAvailable(rows);
  } else {
    // The first argument tells a reordering within the sort list from fields arriving from the
    // field list.
    lists_->DropOnSort(Source == sortTree_, rows, Row, Above);
  }
  // No row is selected again here, unlike after the commands: when a move drag ends, Qt's view
  // removes the rows still selected in its source, which would take rows out of the list just
  // rebuilt.
  Show();
}

void tSortDialogHandler::on_Button(TObject* Sender) {
  // button_<action> runs its action.
  const std::string name = static_cast<TComponent*>(Sender)->Name().substr(7);
  As<TAction>(FindComponentByName(form_, name, true))->Execute();
}

bool tSortDialogHandler::Execute() {
  static const TObjectXMLClasses classes{"TForm",   "TLabel",      "TListView",
                                         "TButton", "TActionList", "TAction"};
  Owned<TForm> form = MakeOwned<TForm>();
  LoadAllowedComponentFromResource(form.get(), FormsModule(), kSortDialogLayout, classes);
  form_ = form.get();
  fieldsTree_ = As<TListView>(FindComponentByName(form_, "FieldsTree", true));
  sortTree_ = As<TListView>(FindComponentByName(form_, "SortTree", true));
  SetColumns(fieldsTree_, {20, 100});
  SetColumns(sortTree_, {20, 20, 100});
  // Each run works on fresh lists made from sort_, so a cancelled dialog leaves sort_ as it was.
  lists_ = std::make_unique<tSortLists>(tSortLists::FieldsOf(table_), sort_);
  Show();
  dropFilter_ = std::make_unique<TSortDropFilter>(this);
  // The filter sits on the viewports because Qt delivers an item view's drag events there.
  for (TListView* view : {fieldsTree_, sortTree_})
    view->QtTree()->viewport()->installEventFilter(dropFilter_.get());
  const std::pair<const char*, TComEventHandler> commands[] = {
      {"Right", TComEventHandler::Bind<&tSortDialogHandler::hnd_Right>(this)},
      {"Invert", TComEventHandler::Bind<&tSortDialogHandler::hnd_Invert>(this)},
      {"Left", TComEventHandler::Bind<&tSortDialogHandler::hnd_Left>(this)},
      {"Up", TComEventHandler::Bind<&tSortDialogHandler::hnd_Up>(this)},
      {"Down", TComEventHandler::Bind<&tSortDialogHandler::hnd_Down>(this)}};
  for (const auto& [name, handler] : commands) {
    InstallEventHandler(FindComponentByName(form_, name, true), kEvActionExecute, handler);
    // The prefix "button_" has seven characters, the length on_Button cuts off to get from
    // "button_Up" to the action "Up".
    As<TButton>(FindComponentByName(form_, std::string("button_") + name, true))
        ->SetOnClick(TNotifyEvent::Bind<&tSortDialogHandler::on_Button>(this));
  }
  InstallEventHandler(sortTree_, kEvControlDblClick,
                      TComEventHandler::Bind<&tSortDialogHandler::hnd_Invert>(this));
  const bool accepted = form_->ShowModal() == mrOk;
  if (accepted) sort_ = lists_->Sort();
  // The form dies at the end of this method, so the filter goes first and the pointers into the
  // form are cleared.
  dropFilter_.reset();
  form_ = nullptr;
  fieldsTree_ = sortTree_ = nullptr;
  return accepted;
}
