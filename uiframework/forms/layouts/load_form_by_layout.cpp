// The form for a stored layout; see load_form_by_layout.h.
#include "uiframework/forms/layouts/load_form_by_layout.h"

#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/browser/table_browser_forms.h"
#include "uiframework/forms/closers/form_closers.h"
#include "uiframework/forms/layouts/layout_manager.h"
#include "uiframework/shell/desktop_file.h"

namespace {

// Picks the window for a stored layout by the class of what is stored, and finds the browser
// inside such a window again. Both functions rely on the hooks kept here, which stay null until
// SetPresentationHooks replaces the whole set.
TPresentationHooks gHooks;

}  // namespace

void SetPresentationHooks(const TPresentationHooks& Hooks) { gHooks = Hooks; }

TTableBrowser* GetBrowser(TCustomForm* Form) {
  if (auto* window = As<TTableBrowserForm>(Form)) return window->Browser();
  return gHooks.PresentationBrowser != nullptr ? gHooks.PresentationBrowser(Form) : nullptr;
}

TCustomForm* GetFormForLayout(TCustomConnection* Connection, const std::string& LayoutKind,
                              const std::string& TableName, const std::string& DefaultKind) {
  if (!LayoutKind.empty()) {
    // Only the class is asked for here; the window is given the kind, not a loaded layout.
    TClass stored = GetPersistentClassFromDB(Connection, TableName, LayoutKind);
    if (stored != nullptr && stored->InheritsFrom(TDesktopFactory::StaticClass())) {
      if (gHooks.CreatePresentation == nullptr)
        throw EPresentationNotAvailable(_SPresentationNotAvailable);
      return gHooks.CreatePresentation(Connection, TableName, LayoutKind);
    }
  }
  // Also reached when nothing is stored under LayoutKind; the window then still gets that kind,
  // and DefaultKind serves only for an empty one.
  return BuildModalTableBrowserForm(Connection, TableName,
                                    LayoutKind.empty() ? DefaultKind : LayoutKind, omNone,
                                    CloserModes({cmKeyboard, cmDblClick}));
}
