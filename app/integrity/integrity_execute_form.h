// `TForm_ExecuteItems`: the progress window of an integrity run. Its list
// shows the chosen checks with the image of each one's state; its status
// line, bar and Cancel button follow the run's progress object, and the
// window goes with that object. One window at a time.
#pragma once

#include <vector>

#include "app/integrity/integrity_items.h"
#include "platform/widgets/forms.h"

class tProgress;
class TListView;
class TVCLBaseProgressHandler;

inline constexpr char kExecuteItemsLayout[] = "{7FFBC222-1102-4685-9DD6-B6893F45C4A4}";

class TForm_ExecuteItems : public TForm {
  KALO_CLASS(TForm_ExecuteItems, TForm)
 public:
  // Loads the layout and adds a row per chosen item (the item remembers its
  // row). Items must outlive the window or be gone from it first.
  explicit TForm_ExecuteItems(const std::vector<TAbstractIntegrityCheckItem*>& Items);
  // Clears the items' rows and forgets itself as the current window.
  ~TForm_ExecuteItems() override;

  TListView* List() const { return list_; }
  TVCLBaseProgressHandler* Handler() const { return handler_; }
  // The window shown now; nil when none.
  static TForm_ExecuteItems* Current();

 private:
  TListView* list_ = nullptr;
  TVCLBaseProgressHandler* handler_ = nullptr;  // dies with its progress, and takes this along
  std::vector<TAbstractIntegrityCheckItem*> items_;
};

// A progress object (the caller's) with the window bound to it and shown;
// freeing the object closes the window. A window of an earlier run that is
// still there is given the new object.
Owned<tProgress> ShowIntegrityProgress(std::vector<TAbstractIntegrityCheckItem*>& Items);
