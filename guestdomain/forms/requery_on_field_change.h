// Data that a card shows beside a field and that depends on the field's
// value (the owner's name and birth date beside a chosen owner) re-read
// when the value changes: once, at the next idle pass, however many changes
// came before it, and never while an asynchronous request of the card's
// connection runs.
#pragma once

#include <string>

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"

class TIdleClient;
class TIdleManager;
class TTableBrowser;
class TTableDataSource;

class TFHRequeryDataSourceOnFieldChange : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHRequeryDataSourceOnFieldChange, TCommonViewEditFormHandler)
 public:
  // Follows FieldName of the card's dataset with an idle client of
  // IdleManager, which the handler frees.
  TFHRequeryDataSourceOnFieldChange(tCommonViewEditForm* Form, const std::string& FieldName,
                                    TIdleManager* IdleManager);

 protected:
  ~TFHRequeryDataSourceOnFieldChange() override;
  // The dataset to re-read.
  virtual TDataSet* GetRequeryDataSet() = 0;

 private:
  void FieldChanged(TField* Field, const Variant& PrevValue, TChangeType ChangeType);
  void Requery();

  TIdleClient* idle_;  // owned
};

// Re-reads the dataset of a table browser of the card.
class TFHRequeryTableBrowserOnFieldChange : public TFHRequeryDataSourceOnFieldChange {
  KALO_CLASS(TFHRequeryTableBrowserOnFieldChange, TFHRequeryDataSourceOnFieldChange)
 public:
  TFHRequeryTableBrowserOnFieldChange(tCommonViewEditForm* Form, TTableBrowser* Browser,
                                      const std::string& FieldName);

 protected:
  TDataSet* GetRequeryDataSet() override;

 private:
  TTableBrowser* browser_;
};

// Re-reads the dataset of a table data source of the card.
class TFHRequeryTableDataSourceOnFieldChange : public TFHRequeryDataSourceOnFieldChange {
  KALO_CLASS(TFHRequeryTableDataSourceOnFieldChange, TFHRequeryDataSourceOnFieldChange)
 public:
  TFHRequeryTableDataSourceOnFieldChange(tCommonViewEditForm* Form, TTableDataSource* DataSource,
                                         const std::string& FieldName);

 protected:
  TDataSet* GetRequeryDataSet() override;

 private:
  TTableDataSource* dataSource_;
};

// The browser or data source is found by name on the card (a missing one
// raises the look-up's error); the browser's idle manager serves the
// browser, the card's the data source.
void InstallTableBrowserRequery(tCommonViewEditForm* Form, const std::string& BrowserName,
                                const std::string& FieldName);
void InstallTableDataSourceRequery(tCommonViewEditForm* Form, const std::string& DataSourceName,
                                   const std::string& FieldName);
