// A schema for the clustered-data tests: an owner GUEST (main key "ИД", and "ФИО"), a table DECOY that has
// the key but no cluster fields, and the cluster table SCANS ("ИД",
// "N кластера", "РазмДанных", "ДАННЫЕ" binary of `binaryLength` bytes).
#pragma once

#include <cstdint>

class TSchemaDef;

TSchemaDef* NewClusterSchema(uint16_t binaryLength);
void FreeClusterSchema(TSchemaDef* schema);
