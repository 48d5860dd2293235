// The base of every form handler that binds behaviour to a record card:
// it serves one card, dies with it, and gives its descendants the card's
// data source, dataset, record controller and connection.
#pragma once

#include "core/bus/sbase_class.h"
#include "uiframework/forms/cards/view_edit_form.h"

class TCustomConnection;
class TDataSetRecordController;

class TCommonViewEditFormHandler : public TSBaseClass {
  KALO_CLASS(TCommonViewEditFormHandler, TSBaseClass)
 public:
  // Freed with Form; nobody frees it.
  explicit TCommonViewEditFormHandler(tCommonViewEditForm* Form);
  // Stops listening to the card: a descendant whose constructor raises is
  // gone before the card, which must not call it back when it is freed.
  ~TCommonViewEditFormHandler() override;
  tCommonViewEditForm* Form;

  TDataSource* GetDataSource() const { return Form->DataSource; }
  TDataSet* GetDataSet() const { return GetDataSource()->DataSet(); }
  TDataSetRecordController* GetRecordController() const;
  TCustomConnection* GetConnection() const;
};
