/*
 * Checks how a control turns Qt's drag events into bus events and OnDragOver and OnDragDrop calls.
 * A DragScene supplies a source list and a target panel, DragData makes the payload for a source,
 * and DragTo sends one Qt event to the target's widget and returns whether it was accepted. A
 * DragRecorder logs the handler calls as strings in the order they happen, and the tests compare
 * that log with the expected one.
 */
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/widgets/stdctrls.h"
#include "widgets_fixture.h"

namespace {

// Bus handlers and plain handlers append to one shared list, so a single comparison also proves
// the order between the two kinds.
class DragRecorder : public TObject {
 public:
  std::vector<std::string> calls;
  bool busAccept = false;
  bool onAccept = true;

  // Marking the event handled is what keeps OnDragOver from being asked, so busAccept alone
  // decides. With DragTo's default point (5, 6) an enter logs "bus over 0 5": state 0, then X.
  void hnd_DragOver(TComEvent& event) {
    auto* d = static_cast<TEvent_Control_DragOver*>(event.Data);
    calls.push_back("bus over " + std::to_string(d->State) + " " + std::to_string(d->X));
    d->Accept = busAccept;
    event.Handled = true;
  }
  // Logs before passing the event on; the other way round, OnDragDrop would come first in the
  // list.
  void hnd_DragDrop(TComEvent& event) {
    auto* d = static_cast<TEvent_Control_DragDrop*>(event.Data);
    calls.push_back("bus drop from " + As<TComponent>(d->Source)->Name());
    PassEvent(event);
  }
  void OnDragOver(TObject*, TObject* Source, int32_t, int32_t, TDragState, bool& Accept) {
    calls.push_back("OnDragOver " + As<TComponent>(Source)->Name());
    Accept = onAccept;
  }
  void OnDragDrop(TObject*, TObject*, int32_t X, int32_t Y) {
    calls.push_back("OnDragDrop " + std::to_string(X) + "," + std::to_string(Y));
  }
};

// Qt's drag events as the window system delivers them to the target (Qt
// sends moves and drops only to a target that took the enter).
bool DragTo(TControl* target, QMimeData* data, QEvent::Type type, QPoint at = {5, 6}) {
  // The move event serves both DragEnter and DragMove, since its constructor takes the type.
  // QDropEvent is its base class, so one reference can stand for either object.
  QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier, type);
  QDropEvent drop(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
  QDropEvent& event = type == QEvent::Drop ? drop : move;
  // Starts from refused, so a true result can only come from the target's side.
  event.setAccepted(false);
  QCoreApplication::sendEvent(target->Widget(), &event);
  return event.isAccepted();
}

// A list of guests to drag from and a panel to drop on.
struct DragScene {
  // Must stay the first member: the initialisers of the two controls already pass its address as
  // their owner.
  TForm form;
  TListBox* source = new TListBox(&form);
  TPanel* target = new TPanel(&form);
  DragScene() {
    source->SetName("lbGuests");
    source->SetParent(&form);
    target->SetParent(&form);
  }
};

}  // namespace

class DragDropTest : public WidgetsTest {};

// Whether a target takes a drag: nobody listens, only OnDragOver, a bus
// handler that answers (and keeps OnDragOver out).
TEST_F(DragDropTest, TheDragOverAnswerDecidesWhetherTheTargetTakesTheDrag) {
  struct Case {
    const char* what;
    bool onDragOver, onAccept, bus, busAccept;
    bool accepted;
    std::vector<std::string> calls;
  };
  // The two bus rows give onAccept the opposite of busAccept, so the result shows whose answer
  // counted.
  const Case cases[] = {
      {"nobody listens", false, false, false, false, false, {}},
      {"OnDragOver starts from yes", true, true, false, false, true, {"OnDragOver lbGuests"}},
      {"OnDragOver says no", true, false, false, false, false, {"OnDragOver lbGuests"}},
      {"bus handler says yes", true, false, true, true, true, {"bus over 0 5"}},
      {"bus handler says no", true, true, true, false, false, {"bus over 0 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DragScene scene;
    TControl* source = scene.source;
    TControl* target = scene.target;
    DragRecorder r;
    r.onAccept = c.onAccept;
    r.busAccept = c.busAccept;
    if (c.onDragOver) target->SetOnDragOver(TDragOverEvent::Bind<&DragRecorder::OnDragOver>(&r));
    if (c.bus)
      InstallEventHandler(target, kEvControlDragOver,
                          TComEventHandler::Bind<&DragRecorder::hnd_DragOver>(&r));
    std::unique_ptr<QMimeData> data(DragData(source));
    EXPECT_EQ(DragTo(target, data.get(), QEvent::DragEnter), c.accepted);
    EXPECT_EQ(r.calls, c.calls);
    // The handler points at r, which dies at the end of this round, so it is taken off first.
    if (c.bus)
      RemoveEventHandler(target, kEvControlDragOver,
                         TComEventHandler::Bind<&DragRecorder::hnd_DragOver>(&r));
  }
}

// Enter and move both ask OnDragOver, hence its two entries. The drop then logs the bus handler
// and, through PassEvent, OnDragDrop with the drop's own point (7, 8).
TEST_F(DragDropTest, ADropRaisesTheBusEventAndThenOnDragDrop) {
  DragScene scene;
  TControl* source = scene.source;
  TControl* target = scene.target;
  DragRecorder r;
  target->SetOnDragOver(TDragOverEvent::Bind<&DragRecorder::OnDragOver>(&r));
  target->SetOnDragDrop(TDragDropEvent::Bind<&DragRecorder::OnDragDrop>(&r));
  InstallEventHandler(target, kEvControlDragDrop,
                      TComEventHandler::Bind<&DragRecorder::hnd_DragDrop>(&r));
  std::unique_ptr<QMimeData> data(DragData(source));
  EXPECT_TRUE(DragTo(target, data.get(), QEvent::DragEnter));
  EXPECT_TRUE(DragTo(target, data.get(), QEvent::DragMove, {7, 8}));
  EXPECT_TRUE(DragTo(target, data.get(), QEvent::Drop, {7, 8}));
  EXPECT_EQ(r.calls, (std::vector<std::string>{"OnDragOver lbGuests", "OnDragOver lbGuests",
                                               "bus drop from lbGuests", "OnDragDrop 7,8"}));
  RemoveEventHandler(target, kEvControlDragDrop,
                     TComEventHandler::Bind<&DragRecorder::hnd_DragDrop>(&r));
}

// Payloads that name no living control of ours raise nothing: another
// program's data, a payload of an earlier drag, a source freed meanwhile.
TEST_F(DragDropTest, ForeignOrStalePayloadsRaiseNothing) {
  TForm form;
  auto* target = new TPanel(&form);
  target->SetParent(&form);
  DragRecorder r;
  target->SetOnDragOver(TDragOverEvent::Bind<&DragRecorder::OnDragOver>(&r));
  target->SetOnDragDrop(TDragDropEvent::Bind<&DragRecorder::OnDragDrop>(&r));

  QMimeData files;
  files.setText("/home/guest/scan.jpg");
  EXPECT_FALSE(DragTo(target, &files, QEvent::DragEnter));

  auto* first = new TListBox(&form);
  first->SetName("first");
  // Both payloads come from the same living control, yet the second DragData call makes the first
  // stale: a payload belongs to one drag, not just to its source.
  std::unique_ptr<QMimeData> stale(DragData(first));
  std::unique_ptr<QMimeData> current(DragData(first));
  EXPECT_EQ(DragSourceOf(stale.get()), nullptr);
  EXPECT_EQ(DragSourceOf(current.get()), first);
  EXPECT_FALSE(DragTo(target, stale.get(), QEvent::DragEnter));

  // The payload is still the latest one here, so only the death of its source can make the lookup
  // return null.
  first->Free();
  EXPECT_EQ(DragSourceOf(current.get()), nullptr);
  EXPECT_FALSE(DragTo(target, current.get(), QEvent::DragEnter));
  // The recorder would have accepted, so an empty log shows the payloads were turned away before a
  // handler was asked.
  EXPECT_TRUE(r.calls.empty());
}
