// Schema descriptions of dataset fields for tests: the fields of one
// dataset answer the field-description extraction by name, each with its
// type, title and input rules; the answers are withdrawn with the object.
#pragma once

#include <map>
#include <string>

#include "core/bus/bus.h"
#include "descriptions/schema/schema_items.h"
#include "platform/classes/dataset.h"

class FieldDescriptions {
 public:
  explicit FieldDescriptions(TDataSet* DataSet) : dataSet_(DataSet) {
    InstallAppEventHandler(kEvExtractFieldSpec,
                           ProcToEventHandler(this, &FieldDescriptions::Answer));
  }
  ~FieldDescriptions() {
    RemoveAppEventHandler(kEvExtractFieldSpec,
                          ProcToEventHandler(this, &FieldDescriptions::Answer));
  }
  FieldDescriptions(const FieldDescriptions&) = delete;
  FieldDescriptions& operator=(const FieldDescriptions&) = delete;

  // Describes the field; the description may be changed further.
  TCustomizedFieldSpec* Add(const std::string& FieldName, DataType Type, const std::string& Title,
                            bool CanInput = true, bool CanEdit = true, bool NotNull = false) {
    auto* raw = new TCustomizedFieldSpec;
    specs_[FieldName] = ComPtr<IFieldSpec>(raw);
    TDataTypeSpec* type = CreateDataTypeSpecByDataType(Type);
    type->SetTypeId(Type);
    raw->set_DataTypeSpec(type);
    raw->set_Name(Title);
    raw->set_Description(Title);
    raw->CanInput = CanInput;
    raw->CanEdit = CanEdit;
    raw->IsNotNull = NotNull;
    return raw;
  }

 private:
  static void Answer(void* self, TComEvent& event) {
    auto* specs = static_cast<FieldDescriptions*>(self);
    auto* data = static_cast<TEvent_ExtractFieldSpec*>(event.Data);
    auto* field = dynamic_cast<TField*>(data->Obj);
    if (field == nullptr || field->DataSet() != specs->dataSet_) return;
    auto found = specs->specs_.find(field->FieldName());
    if (found == specs->specs_.end()) return;
    data->Spec = found->second;
    event.Handled = true;
  }

  TDataSet* dataSet_;
  std::map<std::string, ComPtr<IFieldSpec>> specs_;
};
