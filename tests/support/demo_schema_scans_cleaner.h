// The date of the last change of a registration's scan ("ДатаИзмен." of
// "REG_FILE"), by which the scans cleaner chooses the scans to delete. The
// field is found or added by name. Included by
// tests/descriptions/schema/kst_test_util.h after its demo helpers.
#pragma once

namespace ksttest {

inline void AddScansCleanerDemoFields(TSchemaDef* d) {
  demo::UseNamed(d->FindSubSchemaAddr("REG_FILE"), "ДатаИзмен.", "Дата изменения", indDate, 10,
                 kVisRight, demo::kInput);
}

}  // namespace ksttest
