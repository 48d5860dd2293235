// Choice lists of documents show a person's own documents first: a named
// request narrows the list, and a button under the list lifts it to show
// all documents.
#pragma once

#include <string>

#include "uiframework/forms/browser/table_browser.h"

class TSAction;
class TControl;

// The stored frame with the action and its button.
inline constexpr char kDocumentFilterFrame[] = "{4DC7EABB-4617-438A-A686-E9D498AF7FDC}";
inline constexpr char kShowAllDocumentsButton[] = "SpeedButton_ShowAllDocuments";
inline constexpr char kShowAllDocumentsAction[] = "Action_ShowAllDocuments";

// Puts the frame's button (26 pixels high) at the bottom of the browser;
// the button runs the action, which removes the request named RequestName
// from the browser's dataset, reads the list again and disables itself.
// Frees itself with the connector.
class TDocumentFilterPlugin : public TTableBrowserPlugIn {
  KALO_CLASS(TDocumentFilterPlugin, TTableBrowserPlugIn)
 public:
  TDocumentFilterPlugin(TTableBrowserConnector* Connector, std::string RequestName);
  TSAction* Action() const { return action_; }
  TControl* Button() const { return button_; }

 private:
  void hnd_Click(TComEvent& Event);
  void hnd_Execute(TComEvent& Event);
  std::string requestName_;
  TSAction* action_;
  TControl* button_;
};

// Waits for Browser to be prepared ("GFQK08AMF" with its connector) and
// then gives it a TDocumentFilterPlugin; frees itself with Browser.
class TDocumentFilterPluginCreator : public TSBaseClass {
  KALO_CLASS(TDocumentFilterPluginCreator, TSBaseClass)
 public:
  TDocumentFilterPluginCreator(TTableBrowser* Browser, std::string RequestName);
  ~TDocumentFilterPluginCreator() override;

 private:
  void hnd_Prepare(TComEvent& Event);
  TTableBrowser* browser_;
  std::string requestName_;
};
