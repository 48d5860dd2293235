// The presentation choice over the layouts kept in the database: on the
// left the tables that keep layouts, on the right the frame
// "{A22A042C-...}" with the browser "LayoutBrowser" of the layouts stored
// under the table chosen on the left; the user picks one layout by its
// name.
#pragma once

#include <string>

#include "uiframework/forms/browser/presentation.h"

class tRootReq;

inline constexpr char kChoicePresentationLayout[] = "{A22A042C-7D56-49E4-8B9B-E7430DE4C2B9}";
// The request of the frame's browser: the rows whose parent row's "Name" is
// its parameter "Name".
inline constexpr char kLayoutBrowserRequest[] = "LayoutBrowserRequest";

class TChoicePresentationFormKS : public TCommonChoicePresentationForm {
  KALO_CLASS(TChoicePresentationFormKS, TCommonChoicePresentationForm)
 public:
  // Connection: an engine connection that keeps LAYOUTS; it must outlive
  // the form.
  explicit TChoicePresentationFormKS(TCustomConnection* Connection);

  // Shows the layouts of the table now current in the list.
  void RequeryLayouts() override;
  std::string GetLayoutFrameId() override { return kChoicePresentationLayout; }
  // The tables that keep layouts, sorted, duplicates ignored.
  TStringList* CreateTablesWithLayouts() override;
  // Any answer but OK is returned as it is; OK with no layout listed is
  // Cancel; otherwise the current table's name and title and the current
  // layout's name are the results.
  TModalResult ShowModal() override;

  // Shows the layouts stored under the table Name.
  void ApplyName(const std::string& Name);

 private:
  tRootReq* Request() const;
};

// Installs (true) or removes the answer to "CW9C9O7R1" for engine
// connections that keep LAYOUTS: a new TChoicePresentationFormKS.
void InstallChoicePresentationKS(bool Install);
