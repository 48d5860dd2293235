// Data connectors: what bands and text cells of a report read their records
// and fields from. TfrxDataSet is the cursor the engine walks, under the
// name users see (UserName); TfrxDBDataset reads a dataset of the class
// library.
#pragma once

#include <string>
#include <vector>

#include "platform/classes/dataset.h"
#include "platform/rtl/variant.h"
#include "platform/widgets/reportpack/frx_component.h"

class TfrxDataSet : public TfrxDialogComponent {
  KALO_CLASS(TfrxDataSet, TfrxDialogComponent)
  KALO_FRX_VALUE(std::string, UserName, "")
 public:
  using TfrxDialogComponent::TfrxDialogComponent;
  TfrxDataSet() : TfrxDataSet(nullptr) {}

  // The cursor: nothing to read here.
  virtual void First() {}
  virtual void Next() {}
  virtual bool Eof() const { return true; }
  // The number of the current record, from 1.
  virtual int RecNo() const { return 0; }
  // The field's value in the current record; Null for an unknown field.
  virtual Variant Value(const std::string& FieldName) const;
  virtual bool HasField(const std::string& FieldName) const;
  virtual std::vector<std::string> FieldNames() const { return {}; }
};

class TfrxDBDataset : public TfrxDataSet {
  KALO_CLASS(TfrxDBDataset, TfrxDataSet)
 public:
  TfrxDBDataset() : TfrxDBDataset(nullptr) {}
  explicit TfrxDBDataset(TComponent* AOwner) : TfrxDataSet(AOwner) {}

  // The dataset read; not owned (the report or its caller owns it). An
  // inactive dataset is opened by First.
  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* Value);

  void First() override;
  void Next() override;
  bool Eof() const override;
  int RecNo() const override;
  Variant Value(const std::string& FieldName) const override;
  bool HasField(const std::string& FieldName) const override;
  std::vector<std::string> FieldNames() const override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TDataSet* dataSet_ = nullptr;
  int recNo_ = 0;
};
