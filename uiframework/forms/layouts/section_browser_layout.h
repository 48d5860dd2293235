// The stored tab of a browser section: its caption and position, and the
// layout of the section's table browser, so that a reopened tab shows its
// rows sorted, joined and in the columns the user left them.
//
// Stream form (a "TPF0" component stream, platform/classes/component_format.h):
//
//   object tSectionBrowserLayout                  Caption, PageIndex
//     object TableBrowserLayout: TTableBrowserLayout   (browser_layouts.h)
//
// The layout itself has no name; it stands among the children of a
// TSectionListLayout in a card's stored layout (edit_form_layout.h).
#pragma once

#include "uiframework/forms/layouts/edit_form_layout.h"

class TTableBrowser;
class TTableBrowserLayout;

class tSectionBrowserLayout : public TCustomSectionLayout {
  KALO_CLASS(tSectionBrowserLayout, TCustomSectionLayout)
 public:
  // Empty, for reading.
  explicit tSectionBrowserLayout(TComponent* Owner = nullptr) : TCustomSectionLayout(Owner) {}
  // Captures the browser's layout into an owned TTableBrowserLayout.
  explicit tSectionBrowserLayout(TTableBrowser* Browser);

  // A copy of the browser layout is applied to the browser (its bounds,
  // joins, sorts and columns); this layout stays as it was, so that it can
  // serve again. Nothing without a browser layout.
  void Apply(TTableBrowser* Browser);

  // Owned; nil when absent.
  TTableBrowserLayout* TableBrowserLayout() const { return tableBrowserLayout_; }

  void Loaded() override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TTableBrowserLayout* tableBrowserLayout_ = nullptr;
};
