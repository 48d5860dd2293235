/*
 * Builds one line of text from optional parts. The Add methods append to text_ and put the blank
 * before a part themselves, so the order of the chained calls is the order of the text.
 * AddSeparator may follow a part that turned out empty, since it neither starts the text with a
 * separator nor doubles one, and GetDescription cuts what is left over at the ends.
 */
#include "guestdomain/wiring/object_description_utils.h"

#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/number_text.h"
#include "uiframework/datasets/key_lookups.h"

namespace {

bool IsSeparator(char c) { return ObjectDescriptionSeparators.find(c) != std::string_view::npos; }

// Blanks, control characters and separators.
bool IsEdge(char c) { return static_cast<unsigned char>(c) <= ' ' || IsSeparator(c); }

}  // namespace

TObjectDescriptionBuilder::TObjectDescriptionBuilder(TDataSet* DataSet, std::string Text)
    : dataSet_(DataSet), text_(std::move(Text)) {}

TObjectDescriptionBuilder& TObjectDescriptionBuilder::AddPartStr(std::string_view Format,
                                                                 const std::string& Value) {
  if (Value.empty()) return *this;
  // The test for an empty format must come first, because front() needs at least one character.
  if (!text_.empty() && (Format.empty() || !IsSeparator(Format.front()))) text_ += ' ';
  const size_t at = Format.find("%s");
  // Without "%s" the value only decides whether the fixed text appears.
  if (at == std::string_view::npos) {
    text_ += Format;
    return *this;
  }
  text_.append(Format.substr(0, at)).append(Value).append(Format.substr(at + 2));
  return *this;
}

TObjectDescriptionBuilder& TObjectDescriptionBuilder::AddPartFromField(std::string_view Format,
                                                                       TField* Field) {
  // AddPartStr would add just a blank for an empty format, so the bare value takes another way.
  if (Format.empty()) return AddStrFromField(Field);
  if (Field != nullptr && !Field->IsNull()) AddPartStr(Format, TrimmedText(Field->DisplayText()));
  return *this;
}

TObjectDescriptionBuilder& TObjectDescriptionBuilder::AddStrFromField(TField* Field) {
  if (Field == nullptr || Field->IsNull()) return *this;
  if (!text_.empty()) text_ += ' ';
  text_ += TrimmedText(Field->DisplayText());
  return *this;
}

TObjectDescriptionBuilder& TObjectDescriptionBuilder::AddStrFromFieldName(
    const std::string& FieldName) {
  return AddStrFromField(dataSet_->FieldByName(FieldName));
}

TObjectDescriptionBuilder& TObjectDescriptionBuilder::AddPart(std::string_view Format,
                                                              const std::string& FieldName,
                                                              const std::string& LinkedTable,
                                                              const std::string& KeyField,
                                                              const std::string& LinkedKeyField) {
  if (LinkedTable.empty() || KeyField.empty()) {
    return AddPartFromField(Format, dataSet_->FieldByName(FieldName));
  }
  TMeridDB_Record* rec = nullptr;
  const bool found = GetRecByKey(LinkedTable, LinkedKeyField.empty() ? KeyField : LinkedKeyField,
                                 dataSet_, KeyField, {FieldName}, rec);
  const Owned<TMeridDB_Record> owned(rec);
  if (found) AddPartFromField(Format, rec->FieldByName(FieldName));
  return *this;
}

TObjectDescriptionBuilder& TObjectDescriptionBuilder::AddSeparator(char Separator) {
  // Trimming first puts the separator right behind the last word. A text ending in "И." gets no
  // comma, because "." is itself a separator.
  text_ = TrimmedText(text_);
  if (!text_.empty() && !IsSeparator(text_.back())) text_ += Separator;
  return *this;
}

std::string TObjectDescriptionBuilder::GetDescription() const {
  // Works on positions only, so text_ stays as built and more parts can follow. A closing period
  // is cut too: "д. 5, корп." gives "д. 5, корп".
  size_t begin = 0;
  size_t end = text_.size();
  while (begin < end && IsEdge(text_[begin])) ++begin;
  while (end > begin && IsEdge(text_[end - 1])) --end;
  return text_.substr(begin, end - begin);
}
