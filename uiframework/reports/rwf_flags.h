// The enumerations and sets of the report file (".rwf") and the bit tables
// between the stored sets and the flag words of the run-time model.
//
// A stored set is written by the names of its members (bit i of the set
// value is member i of its type). The model keeps the node, report, field
// and print options as bit words whose bits are not the member positions:
// kNodeFlagBits and its neighbours map member i to its bit.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/rtl/typinfo.h"

enum tFFStrKind : uint8_t {
  vRegStr,
  vCondRegStr,
  vPageHlStr,
  vPageUlStr,
  vHeadLnStr,
  vUnderLnStr,
  vTableHlStr
};
enum tNodeEvent : uint8_t { neWithStr, neNewRecSet, neNewCurRec, neEndRecSet };
enum tRFPosType : uint8_t { rfpAboveBaseLine, rfpCenterBaseLine, rfpBelowBaseLine, rfpAbsolute };

KALO_ENUM_TYPE(tFFStrKind, "tFFStrKind",
               {"vRegStr", "vCondRegStr", "vPageHlStr", "vPageUlStr", "vHeadLnStr", "vUnderLnStr",
                "vTableHlStr"})
KALO_ENUM_TYPE(tNodeEvent, "tNodeEvent", {"neWithStr", "neNewRecSet", "neNewCurRec", "neEndRecSet"})
KALO_ENUM_TYPE(tRFPosType, "tRFPosType",
               {"rfpAboveBaseLine", "rfpCenterBaseLine", "rfpBelowBaseLine", "rfpAbsolute"})

extern const TTypeInfo kReportFlagsType;    // efRecord .. efGraphicPreview
extern const TTypeInfo kFdItemFlagsType;    // nfExtUse .. nfInvalid
extern const TTypeInfo kParaFlagSetType;    // vNoSplit, vKeepWithNext
extern const TTypeInfo kMPFontDescrType;    // fsCondensed .. fsTrueType
extern const TTypeInfo kRepFieldFlagsType;  // fvLeftTrim .. fvOverflow
extern const TTypeInfo kRepPrintFlagsType;  // rptflWrapHoleWords

// Report word bits.
inline constexpr uint16_t efRecord = 0x0001;
inline constexpr uint16_t efNoPaging = 0x0002;
inline constexpr uint16_t efGraphicPreview = 0x0004;
// Node word bits; 0x4000 and 0x8000 are marks of a run, never stored.
inline constexpr uint16_t nfExtUse = 0x0010;
inline constexpr uint16_t nfExtSort = 0x0020;
inline constexpr uint16_t nfParUse = 0x1000;
inline constexpr uint16_t nfInvalid = 0x2000;
inline constexpr uint16_t kNodeRunMarks = 0xC000;
// Model forms of the paragraph and font sets (bit i = member i).
inline constexpr uint8_t vNoSplit = 0x01;
inline constexpr uint8_t vKeepWithNext = 0x02;
inline constexpr uint16_t fsDoubleHeight = 0x0002;
inline constexpr uint16_t fsDefault = 0x1000;
inline constexpr uint16_t fsTrueType = 0x2000;
// Field word bits the run reads (the layout bits are the formatters' own,
// dblayer/records/type_to_str.h).
inline constexpr uint32_t fvLeftTrim = 0x1;
inline constexpr uint32_t fvCenter = 0x2;
inline constexpr uint32_t fvRightTrim = 0x4;
inline constexpr uint32_t fvNull = 0x8;
inline constexpr uint32_t fvNoTrunc = 0x80;
inline constexpr uint32_t fvNoVTrunc = 0x100;
inline constexpr uint32_t fvSpaces = 0x4000;
inline constexpr uint32_t fvInVisible = 0x8000;
inline constexpr uint32_t fvOverflow = 0x40000000;
inline constexpr uint32_t fvShrinkEmpty = 0x80000000;
// The bits the field editor sets besides (the formatters read them).
inline constexpr uint32_t fvLeadNull = 0x10;
inline constexpr uint32_t fvSign = 0x20;
inline constexpr uint32_t fvPoint = 0x40;
inline constexpr uint32_t fvNoReturn = 0x800;
inline constexpr uint32_t fvWrite = 0x2000;
// Print byte: wrap whole words.
inline constexpr uint8_t rptflWrapHoleWords = 0x01;

inline constexpr std::array<uint32_t, 3> kReportFlagBits = {efRecord, efNoPaging, efGraphicPreview};
inline constexpr std::array<uint32_t, 4> kNodeFlagBits = {nfExtUse, nfExtSort, nfParUse, nfInvalid};
inline constexpr std::array<uint32_t, 16> kRepFieldFlagBits = {
    0x1,    0x2,  0x4,    0x8000, 0x20,       0x40, 0x800, 0x1000,
    0x2000, 0x10, 0x4000, 0x8,    0x80000000, 0x80, 0x100, 0x40000000};
inline constexpr std::array<uint32_t, 1> kRepPrintFlagBits = {0x01};

inline constexpr char _SUnknownReportFlags[] = "Неизвестная комбинация опций отчета %d";
inline constexpr char _SUnknownNodeFlags[] = "Неизвестная комбинация опций узла отчета %d";
inline constexpr char _SUnknownRepFieldFlags[] = "Неизвестная комбинация опций поля отчета %d";
inline constexpr char _SUnknownRepPrintFlags[] =
    "Неизвестная комбинация опций печати поля отчета %d";

// A stored set as a model word.
template <size_t N>
uint32_t SetToWord(uint64_t set, const std::array<uint32_t, N>& bits) {
  uint32_t word = 0;
  for (size_t i = 0; i < N; ++i) {
    if ((set >> i) & 1) word |= bits[i];
  }
  return word;
}

// Model words as stored sets: bits outside the table raise a logged EError
// (_SUnknownReportFlags and its neighbours) with the bits left over.
uint64_t ReportWordToSet(uint16_t word);
// The run marks 0x4000 and 0x8000 are dropped.
uint64_t NodeWordToSet(uint16_t word);
uint64_t FieldWordToSet(uint32_t word);
uint64_t PrintWordToSet(uint8_t word);
