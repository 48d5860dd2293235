// The display widths of codes and record identifiers follow from their
// stored layout: a code of Size bytes shows each byte as PosPerPart
// characters with a separator between the parts; a record identifier
// shows its counter and its network address as two decimal numbers with a
// separator.
#pragma once

#include <cstdint>

uint16_t GetCodeDisplayWidth(int32_t Size, int32_t PosPerPart);
uint16_t GetRecordIdDisplayWidth(int32_t Size, int32_t BitsForNetAddr);
