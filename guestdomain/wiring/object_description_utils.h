// The one-line description of a record, built part by part from the fields
// of the dataset positioned on it and of rows linked to it. Each part is
// left out when its value is empty, so that a description reads well
// whatever the record holds; separators are never doubled and never end
// the text. Used by the guest domain's descriptions and by the program's.
#pragma once

#include <string>
#include <string_view>

class TDataSet;
class TField;

// The characters that separate the parts of a description.
inline constexpr std::string_view ObjectDescriptionSeparators = ",.;";

// A value on the caller's stack: every adding operation returns the builder
// so that calls are chained. The dataset must outlive the builder.
class TObjectDescriptionBuilder {
 public:
  TObjectDescriptionBuilder(TDataSet* DataSet, std::string Text = {});

  // Nothing for an empty value; otherwise a blank (unless the text is empty
  // or the format starts with a separator) and the format with its one
  // "%s" replaced by the value.
  TObjectDescriptionBuilder& AddPartStr(std::string_view Format, const std::string& Value);
  // AddStrFromField for an empty format; otherwise AddPartStr of the trimmed
  // display text when the field is given and not null.
  TObjectDescriptionBuilder& AddPartFromField(std::string_view Format, TField* Field);
  // A blank (unless the text is empty) and the trimmed display text; nothing
  // for a nil or null field.
  TObjectDescriptionBuilder& AddStrFromField(TField* Field);
  // AddStrFromField of the dataset's field; raises the dataset's field
  // lookup error when there is no such field.
  TObjectDescriptionBuilder& AddStrFromFieldName(const std::string& FieldName);
  // With LinkedTable and KeyField given: FieldName of the LinkedTable row
  // whose LinkedKeyField (KeyField when empty) equals the dataset's
  // KeyField, added by AddPartFromField; nothing when there is no such row.
  // Otherwise AddPartFromField of the dataset's own FieldName (raises when
  // missing).
  TObjectDescriptionBuilder& AddPart(std::string_view Format, const std::string& FieldName,
                                     const std::string& LinkedTable = {},
                                     const std::string& KeyField = {},
                                     const std::string& LinkedKeyField = {});
  // Trims the text and appends Separator unless the text is empty or
  // already ends with a separator.
  TObjectDescriptionBuilder& AddSeparator(char Separator);

  // The text without blanks, control characters and separators at both ends.
  std::string GetDescription() const;

  TDataSet* DataSet() const { return dataSet_; }

 private:
  TDataSet* dataSet_;
  std::string text_;
};
