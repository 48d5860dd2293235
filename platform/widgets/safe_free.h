// Safe freeing inside handlers. A handler may free its own control, its
// form or the form's owner while Qt and the control are still on the stack
// under it. So every event a control handles (its event filter, its Qt
// signals, its painting) runs inside a TDispatchScope, and while one is open,
// freeing that control or anything that owns or contains it is postponed:
// the object is hidden at once and freed when control returns to the event
// loop from the outermost scope that needed it (Qt's deferred delete, so
// never inside ProcessMessages, a message box or another nested loop that a
// handler started).
//
// UI thread only. StartWidgets installs the guard, StopWidgets frees what
// still waits.
#pragma once

class TObject;
class TComponent;

// Marks Component (a control, a menu item) as handling an event for the
// scope's lifetime: it, its owners and, for a control, its parents wait.
class TDispatchScope {
 public:
  explicit TDispatchScope(TComponent* Component);
  ~TDispatchScope();
  TDispatchScope(const TDispatchScope&) = delete;
  TDispatchScope& operator=(const TDispatchScope&) = delete;
};

// Whether any component is handling an event now.
bool InDispatch();

// Frees Obj when control returns to the event loop at the caller's level
// (Qt's deleteLater semantics); a second call before that changes nothing.
// An object freed meanwhile by someone else is simply forgotten.
void FreeLater(TObject* Obj);

// Frees now what waits for a return to the loop when no loop runs (top-level
// code: tests, start-up); the caller guarantees that no handler is on the
// stack.
void FreePendingAtTopLevel();

// The guard's installation (StartWidgets) and removal (StopWidgets), which
// first frees everything still waiting.
void InstallSafeFree();
void RemoveSafeFree();
