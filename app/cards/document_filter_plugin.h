// Choice lists of documents show a person's own documents first: a named
// request narrows the list, and a button under the list lifts it to show
// all documents.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "uiframework/forms/browser/table_browser.h"

class TSAction;
class TControl;
class TDataSet;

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

// A request's integer parameter and the card's field that gives its value.
using TRequestParamFields = std::vector<std::pair<std::string, std::string>>;

// The stored request RequestId over DOCUMENT (loaded on Card's connection),
// each parameter set from its field of Card unless that is empty, added to
// Browser's dataset under RequestId, and the button that lifts it attached.
void OfferDocumentsByRequest(TTableBrowser* Browser, TDataSet* Card, const char* RequestId,
                             const TRequestParamFields& Params);
