// Descriptions for the binary-data definition tests. Table SCANS: "НОМЕР" (int32, main key), then "Нач.Данных"
// (carrying `startFlags`), "N файла" (byte, only with `volumes`), "Размер",
// "СохрРазмер", "CRCресурса"; table PLAIN: "НОМЕР" only. The database
// folder is `folder`; SCANS has its own key `key` when it is not empty.
#pragma once

#include <cstdint>
#include <string>

class TSchemaDef;
class TSubSchema;

TSchemaDef* NewBinDataSchema(const std::string& folder, bool volumes, const std::string& key,
                             uint32_t startFlags = 0);
void FreeBinDataSchema(TSchemaDef* schema);
TSubSchema* SchemaTable(TSchemaDef* schema, const std::string& name);
