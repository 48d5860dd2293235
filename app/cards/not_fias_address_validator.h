// The content of addresses entered outside the address classifier: before
// a registration is saved, its address must name a region and a town or
// settlement; the clerk is offered the address card to fill what is
// missing.
#pragma once

#include <string>

#include "core/bus/event.h"
#include "uiframework/input/field_validator.h"

class TCustomConnection;
class TCustomForm;
class TDBObjectChoice;

inline constexpr char _SAddressFieldWrong[] = "Некорректное значение поля %s = %d";
inline constexpr char _SNotFiasAddressWrong[] = "Некорректная запись адреса не ФИАС";
inline constexpr char _SAddressPartMissing[] = "В %s не указан %s.";
inline constexpr char _SFillAddressPart[] =
    "Заполните соответствующее поле в карточке адреса и сохраните.";
inline constexpr char _SFillAddressButton[] = "Заполнить поле";
inline constexpr char kRegionFrameNotFias[] = "DBEditFrame_Region_NotFIAS";
inline constexpr char kCityFrameNotFias[] = "DBEditFrame_City_NotFIAS";

// Asks whether to open the address card to fill the missing part (Message
// says which); true for "Заполнить поле". The default is a warning box with
// "Заполнить поле" (the default button) and Cancel; tests replace it.
using TFillAddressQuestion = bool (*)(const std::string& Message);
extern TFillAddressQuestion AskFillAddressPart;

class TFVRegistryNotFIASAddressContent : public TFieldValidator {
  KALO_CLASS(TFVRegistryNotFIASAddressContent, TFieldValidator)
 public:
  // PlaceText names the address in messages ("адресе регистрации"). The
  // field's edit frame on Form must hold a related-object chooser (a
  // contract).
  TFVRegistryNotFIASAddressContent(TDataSetRecordController* Controller, TCustomForm* Form,
                                   std::string PlaceText, std::string AddressFieldName);

 protected:
  // On post only, for a set address field: an ADDRESS row must exist, an
  // address outside the classifier must have its A_N_FIAS row (both
  // refused with their messages), and a region and a town or settlement
  // must be named. A missing part is offered to be filled in the address
  // card, opened at the part's frame; declined, or still missing once the
  // card is closed, the post ends silently (EAbort).
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;

 private:
  // The missing part's message and frame name; empty when complete.
  std::string MissingPart(TField* Field, std::string& FrameName);
  void hnd_CreateCard(TComEvent& Event);
  void hnd_FrameReset(TComEvent& Event);

  std::string placeText_;
  std::string fieldName_;
  TDBObjectChoice* choice_;
  std::string frameName_;  // while the address card is open
  TCustomConnection* connection_;
};
