// The stored tab of a browser section; see section_browser_layout.h.
#include "uiframework/forms/layouts/section_browser_layout.h"

#include "descriptions/components/component_utils.h"
#include "uiframework/forms/browser/browser_layouts.h"

// Keeps a table browser layout as an owned child, made from a browser or found again among the
// children after reading, and applies it to browsers.
tSectionBrowserLayout::tSectionBrowserLayout(TTableBrowser* Browser)
    : TCustomSectionLayout(nullptr), tableBrowserLayout_(new TTableBrowserLayout(this, Browser)) {
  SetName("");
}

void tSectionBrowserLayout::Apply(TTableBrowser* Browser) {
  if (tableBrowserLayout_ == nullptr) return;
  // Works on a copy, so the kept layout stays unchanged and can be applied again.
  Owned<TComponent> copy(CloneComponent(tableBrowserLayout_, nullptr, nullptr));
  As<TTableBrowserLayout>(copy.get())->Apply(Browser);
}

void tSectionBrowserLayout::Loaded() {
  TCustomSectionLayout::Loaded();
  // Reading creates the child without setting the pointer; the first child of the right class is
  // taken.
  for (int i = 0; i < ComponentCount() && tableBrowserLayout_ == nullptr; ++i)
    tableBrowserLayout_ = As<TTableBrowserLayout>(Components(i));
}

void tSectionBrowserLayout::GetChildren(const TGetChildProc& Proc, TComponent*) {
  if (tableBrowserLayout_ != nullptr) Proc(tableBrowserLayout_);
}

void tSectionBrowserLayout::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomSectionLayout::Notification(AComponent, Operation);
  // Keeps Apply and GetChildren from using a freed child.
  if (Operation == opRemove && AComponent == tableBrowserLayout_) tableBrowserLayout_ = nullptr;
}
