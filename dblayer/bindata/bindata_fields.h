// Which tables carry binary data: a table has a store exactly when its
// description holds the descriptor fields that tie each record to one
// resource, with the types below.
#pragma once

#include <optional>
#include <string>

#include "descriptions/db_const.h"

class TSubSchema;

// Start of the resource head in its volume (int32, required).
inline constexpr char kBinDataStartField[] = "Нач.Данных";
// Volume number (byte, word or int32; without it the store has one volume).
inline constexpr char kBinDataVolumeField[] = "N файла";
// Size of the value before compression (int32, optional).
inline constexpr char kBinDataSizeField[] = "Размер";
// Stored length of the resource, head included (int32, required).
inline constexpr char kBinDataStoredSizeField[] = "СохрРазмер";
// Resource CRC (int32, required).
inline constexpr char kBinDataCrcField[] = "CRCресурса";

// The data type of the table's field found by `name`; none without it.
std::optional<DataType> SubSchemaFieldType(const TSubSchema* table, const char* name);

// The table's description has the binary-data descriptor fields.
bool SubSchemaHasBinData(const TSubSchema* table);
// It has the volume-number field (a multi-volume store).
bool SubSchemaHasBinDataVolumes(const TSubSchema* table);
