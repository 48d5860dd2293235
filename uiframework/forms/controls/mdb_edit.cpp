/*
 * Adds behaviour to the data-aware edit at several points. Handlers installed by the constructor
 * act on Tab and on typed characters, ValidateEdit tidies the text before it is written, and
 * MDataChange takes over the link's data and activity notices to add what the field's description
 * says.
 */
#include "uiframework/forms/controls/mdb_edit.h"

#include <algorithm>

#include "descriptions/schema/schema_intf.h"
#include "platform/classes/fields.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/number_text.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/widget_classes.h"

namespace {

// Number texts group thousands with a blank.
constexpr char kThousandSeparator = ' ';

bool IsFloatField(TField* field) {
  return dynamic_cast<TFloatField*>(field) != nullptr || dynamic_cast<TBCDField*>(field) != nullptr;
}

bool IsNumericType(DataType type) {
  // The range test relies on the order of the enumerators between indShortInt and indExtended.
  return (type >= indShortInt && type <= indExtended) || type == indLargeInt || type == indBcd ||
         type == indFMTBcd;
}

}  // namespace

TMDBEdit::TMDBEdit(TComponent* AOwner) : TDBEdit(AOwner) {
  DataLink()->SetOnDataChange(TNotifyEvent::Bind<&TMDBEdit::MDataChange>(this));
  DataLink()->SetOnActiveChange(TNotifyEvent::Bind<&TMDBEdit::MDataChange>(this));
  InstallEventHandler(this, kEvFormTab, TComEventHandler::Bind<&TMDBEdit::hnd_Tab>(this));
  InstallEventHandler(this, kEvControlKeyPress,
                      TComEventHandler::Bind<&TMDBEdit::hnd_KeyPress>(this));
}

void TMDBEdit::hnd_Tab(TComEvent& event) {
  if (DataLink()->IsModified()) {
    // The text must be tidied before UpdateRecord hands it to the field. An exception here skips
    // PassEvent.
    ValidateEdit();
    DataLink()->UpdateRecord();
  }
  PassEvent(event);
}

void TMDBEdit::hnd_KeyPress(TComEvent& event) {
  auto* d = static_cast<TEvent_Control_KeyPress*>(event.Data);
  if (d->Key == ',' && IsFloatField(Field())) d->Key = '.';
  PassEvent(event);
}

void TMDBEdit::ValidateEdit() {
  std::string text = TrimmedText(Text());
  TField* field = Field();
  if (auto* time = dynamic_cast<TTimeField*>(field); time != nullptr &&
                                                     time->DisplayFormat() == kShortTimeFormat &&
                                                     text.size() >= 5 && text.ends_with("__")) {
    // "12:__" becomes "12:00": the minutes start at index 3.
    text.replace(3, 2, "00");
  }
  if (dynamic_cast<TNumericField*>(field) != nullptr)
    text.erase(std::remove(text.begin(), text.end(), kThousandSeparator), text.end());
  if (text != Text()) SetText(text);
}

void TMDBEdit::MDataChange(TObject* Sender) {
  // The link now calls this method instead of DataChange, so the inherited display has to be asked
  // for here.
  DataChange(Sender);
  TField* field = Field();
  if (field == nullptr) return;
  SetAlignment(field->Alignment());
  if ((ComponentState() & csDesigning) != 0) return;
  ComPtr<IFieldSpec> spec;
  if (!TryExtractFieldSpec(field, spec)) return;
  ComPtr<IDataTypeSpec> type = spec->GetDataTypeSpec();
  if (type.get() == nullptr) return;
  // A length that is already set wins over the described one.
  if (IsNumericType(type->GetTypeId()) && MaxLength() == 0) SetMaxLength(type->GetDisplayWidth());
  ComPtr<ICodeTypeSpec> code;
  // A null code is shown as empty text unless its type asks for nulls to be shown.
  if (field->IsNull() && Supports(type.get(), ICodeTypeSpec::IID, code) && !code->GetShowNull())
    SetText(std::string());
}

KALO_WIDGET_CLASS(TMDBEdit);
