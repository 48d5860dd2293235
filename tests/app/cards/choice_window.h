// The choice window of an object choice in tests: opened as the user's
// ellipsis opens it, read while it shows, and closed without a choice.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <set>

#include "core/bus/bus.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "tests/support/deadline.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/choice/choice_form.h"
#include "uiframework/forms/choice/db_object_choice.h"

// The window while it shows: its form and the browser it lists with.
struct TChoiceWindow {
  TTableBrowser* Browser = nullptr;
  TCustomForm* Form = nullptr;
};

inline void hnd_ChoiceWindowPrepared(void* Self, TComEvent& Event) {
  PassEvent(Event);
  auto* data = static_cast<TEvent_DBObjectChoice_PrepareChoiceBrowser*>(Event.Data);
  static_cast<TChoiceWindow*>(Self)->Browser = data->Browser;
  static_cast<TChoiceWindow*>(Self)->Form = data->Form;
}

// The values of the integer field Key that Choice's window offers; InWindow
// runs while the window shows, Window telling which it is.
inline std::set<int> OfferedKeys(TDBObjectChoice* Choice, const char* Key, TChoiceWindow& Window,
                                 const std::function<void()>& InWindow = {}) {
  InstallEventHandler(Choice, kEvPrepareChoiceBrowser,
                      ProcToEventHandler(&Window, &hnd_ChoiceWindowPrepared));
  std::set<int> keys;
  QTimer::singleShot(0, [&] {
    TDataSet* ds = Window.Browser->GetDataSet();
    if (!ds->Active()) ds->Open();
    for (ds->First(); !ds->Eof(); ds->Next()) keys.insert(ds->FieldByName(Key)->AsInteger());
    if (InWindow) InWindow();
    Window.Form->SetModalResult(mrCancel);
  });
  Deadline deadline;
  EXPECT_FALSE(ChooseRecord(Choice, nullptr));
  EXPECT_FALSE(deadline.Expired());
  RemoveEventHandler(Choice, kEvPrepareChoiceBrowser,
                     ProcToEventHandler(&Window, &hnd_ChoiceWindowPrepared));
  return keys;
}
