// The presentation choice over the layouts kept in the database: on the
// left the top-level sections of the registry table LAYOUTS, on the right a
// browser of the layouts stored under the chosen section; the user picks
// one layout by its name.
#pragma once

#include <string>

#include "platform/widgets/forms.h"

class TCustomConnection;
class TListBox;
class TStringList;
class TTableBrowser;
class tRootReq;

inline constexpr char kChoicePresentationLayout[] = "{A22A042C-7D56-49E4-8B9B-E7430DE4C2B9}";
inline constexpr char kLayoutBrowserRequest[] = "LayoutBrowserRequest";

class TChoicePresentationFormKS : public TForm {
  KALO_CLASS(TChoicePresentationFormKS, TForm)
 public:
  // Loads the layout and sets up the browser of LAYOUTS on Connection
  // (which must outlive the form).
  TChoicePresentationFormKS(TComponent* AOwner, TCustomConnection* Connection);

  // The layout's identifier.
  static std::string GetLayoutId() { return kChoicePresentationLayout; }
  // A new sorted list (duplicates ignored) of the names of the rows without
  // a parent; the caller owns it.
  TStringList* GetNames();
  // Shows the layouts under the section Name.
  void ApplyName(const std::string& Name);
  // Any answer but OK is returned as it is; OK with no layout shown is
  // Cancel; otherwise the section and the layout's name are kept.
  TModalResult ShowModal();

  // The results of an accepted choice: the section and the layout's name.
  const std::string& Section() const { return section_; }
  const std::string& LayoutName() const { return layoutName_; }
  TTableBrowser* Browser() const { return browser_; }
  TListBox* NameList() const { return list_; }

 private:
  void on_NameClick(TObject* Sender);
  tRootReq* Request() const;

  TCustomConnection* connection_;
  TTableBrowser* browser_ = nullptr;
  TListBox* list_ = nullptr;
  std::string section_;
  std::string layoutName_;
};

// Installs (true) or removes the answer to "CW9C9O7R1" for engine
// connections: a new TChoicePresentationFormKS.
void InstallChoicePresentationKS(bool Install);
