// The values a new foreign guest's registration starts with: the hotel's
// registration address, and for a copy of another registration the fields
// it must not inherit cleared and the configured host side and organisation.
#pragma once

#include <string>
#include <vector>

class TCustomConnection;
class TDataSet;

inline constexpr char _SRegistrationDatePreset[] = "Дата регистрации предустановлена в текущую";

// The fields a copied registration starts without, besides the residence
// document's fields.
extern const std::vector<std::string> RegistryDuplicateClearedFields;

// How many "ADDR_REG" rows are actual ("КодАктуал" 1); Address gets the
// "КодАдреса" of the first.
int ActualHotelAddressCount(TCustomConnection* Connection, int32_t& Address);
// "АдрРегистр" := "КодАдреса" of the only actual ("КодАктуал" 1) "ADDR_REG"
// row; emptied when there is none or more than one. DataSet must be in a
// writing state.
void PresetRegistrationAddress(TDataSet* DataSet);
// Clears RegistryDuplicateClearedFields and the residence document's
// fields, then takes "КодПрСтор" from the configuration's "Приним.стор" and
// "КодОрганиз" from its "Организация", each only when the configuration
// has a value there. DataSet must be in a writing state.
void PresetDuplicatedRegistration(TDataSet* DataSet);
