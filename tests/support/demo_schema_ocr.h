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
  // Another group (the CSV import's state codes) may have made a field
  // already; a table takes each name once.
  const auto use = [d](const char* table, const char* name, const char* title, uint16_t size) {
    TSubSchema* t = d->FindSubSchemaAddr(table);
    if (t->FindField(name) < 0 && t->FindAliasField(name) < 0)
      demo::UseNamed(t, name, title, indASCII, size, kVisLeft, demo::kInput);
  };
  use("S_DOCUM", "КодВМЧЗ", "Код вида в машиночитаемой записи", 2);
  use("S_STATE", "Альфа3", "Код государства (альфа-3)", 3);
  use("S_FMS", "КодПодрФМС", "Код подразделения", 7);
}

}  // namespace ksttest
