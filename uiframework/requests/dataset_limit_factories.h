// The stored form of the limits bound to a window (dataset_limits.h): the
// master data source as a component reference and the master field name.
// The detail dataset is not stored: the request list of a dataset that
// adopts the request gives it.
#pragma once

#include <string>
#include <vector>

#include "uiframework/requests/limit_factories.h"

class TDataSource;

class tADataSetLimitFactory : public TAbstractLimitFactory {
  KALO_CLASS(tADataSetLimitFactory, TAbstractLimitFactory)
 public:
  TDataSource* MasterDataSource() const { return master_; }
  void SetMasterDataSource(TDataSource* v) { master_ = v; }
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& v) { fieldName_ = v; }

  void SetLimit(tLimit* Limit) override;
  void SetupLimit(tLimit*& Limit, TCustomConnection* Connection) override;

 private:
  TDataSource* master_ = nullptr;
  std::string fieldName_;
};

class tDataSetValueLimitFactory_1v : public tADataSetLimitFactory {
  KALO_CLASS(tDataSetValueLimitFactory_1v, tADataSetLimitFactory)
 public:
  tLimit* CreateLimit() override;
};

class tDataSetLimitFactory_1v : public tADataSetLimitFactory {
  KALO_CLASS(tDataSetLimitFactory_1v, tADataSetLimitFactory)
 public:
  tLimit* CreateLimit() override;
};

// The class names of older streams; they read as the classes above.
class TDataSetValueLimitFactory : public tDataSetValueLimitFactory_1v {
  KALO_CLASS(TDataSetValueLimitFactory, tDataSetValueLimitFactory_1v)
};
class TDataSetLimitFactory : public tDataSetLimitFactory_1v {
  KALO_CLASS(TDataSetLimitFactory, tDataSetLimitFactory_1v)
};

// The classes above, for streaming (req_factories.h registers them).
std::vector<TClass> DataSetLimitFactoryClasses();
// A new factory owned by Owner for a limit bound to a window; nil for any
// other object.
TComponent* NewDataSetLimitFactory(TObject* Obj, TComponent* Owner);
