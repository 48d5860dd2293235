/*
 * Shows a list in a borderless popup and waits in a local event loop until the user picks a row or
 * gives up. An event filter on the window, the list and its viewport turns input into a chosen row
 * and a done flag, which the loop watches. The other functions build on that call: they fill the
 * list from string resources, translate set members or comparisons into rows before showing it,
 * and translate the answer back. A negative answer means no choice.
 */
#include "uiframework/forms/requests/popup_list.h"

#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <algorithm>

#include "core/sys/resources.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/lists.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/forms_module.h"

namespace {

// The window's behaviour: Enter and a released mouse button choose the
// selected item, Escape and a hidden window end the choice, every second
// mouse move selects the item under the pointer.
class PopupChoice : public QObject {
 public:
  PopupChoice(QWidget* window, QListWidget* list) : window_(window), list_(list) {}
  int Chosen() const { return chosen_; }
  bool Done() const { return done_; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
          Finish();
          return true;
        }
        if (key == Qt::Key_Escape) {
          Abandon();
          return true;
        }
        break;
      }
      case QEvent::MouseButtonRelease:
        // The release counts anywhere in the viewport, so one beside the items takes the row
        // selected at that moment.
        if (watched == list_->viewport()) Finish();
        break;
      case QEvent::MouseMove:
        // The count rises on viewport moves alone, so the first move after opening leaves the
        // preselected row in place.
        if (watched == list_->viewport() && (++moves_ % 2) == 0) {
          const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
          if (QListWidgetItem* item = list_->itemAt(at)) list_->setCurrentItem(item);
        }
        break;
      case QEvent::Hide:
        // chosen_ is left alone here: it is still -1 unless Finish stored a row before hiding the
        // window.
        if (watched == window_) done_ = true;  // a click outside closed the popup
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // The first selected item is the choice.
  void Finish() {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    // With nothing selected the row is -1, the same answer as an abandoned choice.
    chosen_ = selected.isEmpty() ? -1 : list_->row(selected.front());
    window_->hide();
    done_ = true;
  }
  void Abandon() {
    chosen_ = -1;
    window_->hide();
    done_ = true;
  }

  QWidget* window_;
  QListWidget* list_;
  int chosen_ = -1;
  int moves_ = 0;
  bool done_ = false;
};

}  // namespace

int ShowSelectItemForm(TPoint Point, TStrings* Items, int Selected) {
  static const TObjectXMLClasses classes{"TForm", "TListBox"};
  TForm form;
  LoadAllowedComponentFromResource(&form, FormsModule(), kPopupListLayout, classes);
  auto* box = FindComponentOfClass<TListBox>(&form, "ListBox");
  auto* list = static_cast<QListWidget*>(box->Widget());
  box->Items()->Assign(Items);
  int widest = 0;
  for (int i = 0; i < list->count(); ++i)
    widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->item(i)->text()));
  // For example, a form 104 wide with a list 100 wide and a widest text of 150 grows to 104 + 150
  // + 10 - 100 = 164.
  if (widest > box->Width()) form.SetClientWidth(form.ClientWidth() + widest + 10 - box->Width());
  if (Selected >= 0 && Selected < list->count()) list->setCurrentRow(Selected);
  QWidget* window = form.Widget();
  // Changing the flags can hide a Qt window, so this comes before show().
  window->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  form.SetLeft(Point.X);
  form.SetTop(Point.Y);
  PopupChoice choice(window, list);
  window->installEventFilter(&choice);
  list->installEventFilter(&choice);
  list->viewport()->installEventFilter(&choice);
  // Without tracking, Qt reports moves only while a button is held down.
  list->viewport()->setMouseTracking(true);
  window->show();
  list->setFocus();
  // Done after setFocus, so that no row is left selected by showing or focusing the list; Enter
  // pressed at once then gives -1.
  if (Selected < 0 || Selected >= list->count()) list->clearSelection();
  QEventLoop loop;
  while (!choice.Done() && window->isVisible()) {
    if (Application()->Terminated()) {
      window->hide();
      break;
    }
    // Sleeps until an event arrives, so the loop does not spin while the user thinks.
    loop.processEvents(QEventLoop::WaitForMoreEvents);
  }
  return choice.Chosen();
}

int ShowSelectItemForm(TPoint Point, TStrings* Items, int Value, const TItemSet& Set) {
  // A Value that has no row preselects the first one.
  const int chosen = ShowSelectItemForm(Point, Items, std::max(0, ValueToIndex(Value, Set)));
  return chosen < 0 ? chosen : IndexToValue(Set, chosen);
}

Owned<TStrings> GetListFromRCFile(uint32_t First, int Count, const TItemSet& Set) {
  auto list = MakeOwned<TStringList>();
  for (int i = 0; i < Count && i < 256; ++i) {
    std::string text;
    if (Set.test(i) && FindResourceString(FormsModule(), First + i, &text) && !text.empty())
      list->Add(text);
  }
  return list;
}

int SelectAction(TPoint Point, uint32_t First, int Count, int Value, const TItemSet& Set) {
  Owned<TStrings> list = GetListFromRCFile(First, Count, Set);
  // An empty list opens no window.
  if (list->Count() == 0) return -1;
  const int chosen = ShowSelectItemForm(Point, list.get(), Value, Set);
  return chosen < 0 ? -1 : chosen;
}

RequestType SelectComparison(TPoint Point, RequestType Current, const TItemSet& Ops) {
  TItemSet shown;
  // Ops holds comparison codes, while the list is numbered by display position; the set is
  // converted here and the answer goes back through st2op.
  for (int op = 0; op <= slFullTextSearch; ++op)
    if (Ops.test(op)) shown.set(op2st(static_cast<RequestType>(op), false));
  const int chosen =
      SelectAction(Point, kComparisonTexts, kComparisonCount, op2st(Current, false), shown);
  return chosen < 0 ? slNone : st2op(chosen);
}
