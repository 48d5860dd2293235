// TTableBrowserForm: the list window of a table, a form holding one table
// browser that fills it. The first time the grid sizes its columns the form
// takes the width the columns need and the height the records need, within
// the screen's work area; request texts name its data source by the form's
// caption; a desktop saves it as a TTableBrowserFormFactory.
//
// TTableBrowserFormFactory: the storable description of such a window (see
// abstract_db_form_factory.h) with the grid's columns ("GridLayout") and
// whether the grid shows codes as a tree.
#pragma once

#include <string>
#include <vector>

#include "platform/widgets/forms.h"
#include "uiframework/forms/browser/abstract_db_form_factory.h"

class TCustomConnection;
class TGridLayout;
class TTableBrowser;

class TTableBrowserForm : public TForm {
  KALO_CLASS(TTableBrowserForm, TForm)
 public:
  TTableBrowserForm() : TTableBrowserForm(nullptr) {}
  // With its browser, client-aligned, centred on the main form; the form is
  // not resized to its content by the resizer.
  explicit TTableBrowserForm(TComponent* Owner);

  TTableBrowser* Browser() const { return browser_; }
  // Takes Browser as the form's: its data source is named by the caption in
  // requests and its grid's first automatic sizing sizes the form.
  void SetBrowser(TTableBrowser* Browser);
  // Applies the layout of the kind with the browser unaligned (so that the
  // layout's bounds count), then aligns it to the client area again.
  void ApplyLayout(const std::string& LayoutName);
  // DoSetupHeight, then the form is kept above the work area's bottom.
  void SetupHeight();
  // The client height the browser needs, at most the work area's height.
  virtual void DoSetupHeight();

  TCustomConnection* Connection() const;
  // Also closes the form with the form of its dataset's master.
  void SetConnection(TCustomConnection* Value);
  std::string TableName() const;
  void SetTableName(const std::string& Value);

 private:
  void hnd_CreateFactory(TComEvent& Event);
  void hnd_DataSourceName(TComEvent& Event);
  void hnd_BeforeAutoSize(TComEvent& Event);

  TTableBrowser* browser_ = nullptr;
};

class TTableBrowserFormFactory : public TAbstractDBFormFactory {
  KALO_CLASS(TTableBrowserFormFactory, TAbstractDBFormFactory)
 public:
  TTableBrowserFormFactory() : TTableBrowserFormFactory(nullptr) {}
  // For reading: with an empty browser form of its own.
  explicit TTableBrowserFormFactory(TComponent* Owner);
  // Captured from Form: the browser's pending grid layout itself (it moves
  // here) or the grid's columns, and the joins nobody uses left out.
  TTableBrowserFormFactory(TComponent* Owner, TTableBrowserForm* Form);

  TTableBrowserForm* GetForm() const;
  TDataSet* GetDataSet() override;
  TDataSource* GetDataSource() override;
  // "UserRequest" and "AdminRequest".
  std::vector<std::string> GetRequestsNames() override;
  // Checks the stored layouts against the table, binds the form to
  // Connection and the table, sets the form up and hands the grid layout
  // to the browser.
  void SetupForm(TCustomConnection* Connection, double XScale, double YScale) override;

  bool HierarchyView() const { return hierarchyView_; }
  void SetHierarchyView(bool Value) { hierarchyView_ = Value; }
  TGridLayout* GridLayout() const { return gridLayout_; }
  // Takes Layout as the stored columns; the one held before is freed.
  void TakeGridLayout(TGridLayout* Layout);

  void Loaded() override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  bool hierarchyView_ = true;
  TGridLayout* gridLayout_ = nullptr;  // owned child
};
