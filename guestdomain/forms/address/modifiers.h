// The house-number modifiers on an address card: four pairs of virtual
// fields (type of "TP_MD_HS" and value) in a memory dataset beside the
// card's address. From them come the composite text of the address
// ("ДопАтрибут": "корп. 2, стр. 1") and the modifiers attribute that the
// record triggers turn into "MDF_ADDR" rows when the address is posted;
// nothing is written to "MDF_ADDR" before that.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/datasets/virtual_fields.h"
#include "uiframework/input/field_validator.h"

class TComponent;
class TDataSource;

inline constexpr int kModifierPairs = 4;
inline constexpr std::array<const char*, kModifierPairs> kModifierTypeFields = {
    "ТипМодфДом", "ТипМодфДом2", "ТипМодфДом3", "ТипМодфДом4"};
inline constexpr std::array<const char*, kModifierPairs> kModifierValueFields = {
    "Модификат", "Модификат2", "Модификат3", "Модификат4"};
// The card's component whose dataset holds the pairs.
inline constexpr char kModifiersDataSourceName[] = "DataSource_Modifiers";

inline constexpr char SModifierValueWithoutType[] =
    "Если указано значение модификатора, необходимо указать и его тип.";
inline constexpr char SModifierTypeWithoutValue[] =
    "Если указан тип модификатора, необходимо указать и его значение.";
inline constexpr char SModifierTypeRepeated[] =
    "В адресе не должно быть нескольких модификаторов одного типа.";

// Keeps the composite text of a card up to date: rebuilt on every change of
// a type or a value, and when the modifiers' record is prepared while the
// card is being edited. Freed with Form.
class TFHHouseNumberModifiers : public TSBaseClass {
  KALO_CLASS(TFHHouseNumberModifiers, TSBaseClass)
 public:
  // Form holds kModifiersDataSourceName (EFindComponentByName_NotFound
  // otherwise); CompositeField is the field of the card's dataset that gets
  // the text.
  TFHHouseNumberModifiers(TComponent* Form, std::string CompositeField, TDataSource* CardSource);

  // Each pair with a type as its short name ("КорНазв", read once per type)
  // with "." and its value, joined by ", ". Written only when it differs;
  // an empty card is put into insert, any other into edit.
  void SetCompositeModifier();
  std::string CompositeText();
  TDataSet* GetDataSet() const;
  TDataSet* GetModifiersDataSet() const;
  TDataSetRecordController* GetModifiersRecordController() const;

 private:
  std::string ShortName(int32_t Type);
  void OnPairChanged(TField*, const Variant&, TChangeType);
  void hnd_PrepareRecord(TComEvent& event);

  std::string compositeField_;
  TDataSource* cardSource_;
  TDataSource* modifiersSource_;
  std::map<int32_t, std::string> shortNames_;
};

// The pair rules on the modifiers' record controller: a value needs a type,
// a type a value (both checked with the whole record), and no type may be
// chosen twice.
class TModifiersFieldValidator : public TFieldValidator {
  KALO_CLASS(TModifiersFieldValidator, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};

// The pairs from and to the address: filled from the "MDF_ADDR" rows of the
// card's address (or, for a copy not yet saved, of the address it was
// duplicated from) in ascending "Порядок"; written back as the modifiers
// attribute of the card's dataset, which is marked modified.
class TVFHHouseNumberModifiers : public TVirtualFieldsHandler {
  KALO_CLASS(TVFHHouseNumberModifiers, TVirtualFieldsHandler)
 public:
  void SetVirtualFields() override;
  void SetFromVirtualFields() override;
  // The pairs are read-only while the address may not be changed.
  void CheckVirtualFieldsEnabled() override;
};
