// The demo database's fields that reading a document's machine-readable
// zone needs of the dictionaries: the zone's letter of a document type
// ("КодВМЧЗ" of "S_DOCUM"), the three-letter code of a state ("Альфа3" of
// "S_STATE") and the code of subdivision of an issuing authority
// ("КодПодрФМС" of "S_FMS"), which imported pre-registrations bring.
// Included by tests/descriptions/schema/kst_test_util.h after the groups
// whose tables it extends.
#pragma once

namespace ksttest {

inline void AddOcrDemoFields(TSchemaDef* d) {
  using demo::kInput;
  using demo::UseNamed;
  UseNamed(d->FindSubSchemaAddr("S_DOCUM"), "КодВМЧЗ", "Код вида в машиночитаемой записи",
           indASCII, 2, kVisLeft, kInput);
  UseNamed(d->FindSubSchemaAddr("S_STATE"), "Альфа3", "Код государства (альфа-3)", indASCII, 3,
           kVisLeft, kInput);
  UseNamed(d->FindSubSchemaAddr("S_FMS"), "КодПодрФМС", "Код подразделения", indASCII, 7,
           kVisLeft, kInput);
}

}  // namespace ksttest
