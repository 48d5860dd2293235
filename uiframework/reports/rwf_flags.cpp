// Member names of the report file's sets and the word <-> set conversions.
#include "uiframework/reports/rwf_flags.h"

#include "core/exceptions/exceptions.h"
#include "platform/rtl/format.h"

const TTypeInfo kReportFlagsType{
    tkSet, "tReportFlags", {"efRecord", "efNoPaging", "efGraphicPreview"}, nullptr};
const TTypeInfo kFdItemFlagsType{
    tkSet, "tFdItemFlags", {"nfExtUse", "nfExtSort", "nfParUse", "nfInvalid"}, nullptr};
const TTypeInfo kParaFlagSetType{tkSet, "tParaFlagSet", {"vNoSplit", "vKeepWithNext"}, nullptr};
const TTypeInfo kMPFontDescrType{
    tkSet,
    "tMPFontDescr",
    {"fsCondensed", "fsDoubleHeight", "fsDoubleWidth", "fsDoublePrint", "fsBold", "fsItalic",
     "fsUnderline", "fsSubscript", "fsSuperscript", "fsNLQ", "fsElite", "fsSanserif", "fsDefault",
     "fsTrueType"},
    nullptr};
const TTypeInfo kRepFieldFlagsType{
    tkSet,
    "tRepFieldFlags",
    {"fvLeftTrim", "fvCenter", "fvRightTrim", "fvInVisible", "fvSign", "fvPoint", "fvNoReturn",
     "fvEnableV", "fvWrite", "fvLeadNull", "fvSpaces", "fvNull", "fvShrinkEmpty", "fvNoTrunc",
     "fvNoVTrunc", "fvOverflow"},
    nullptr};
const TTypeInfo kRepPrintFlagsType{tkSet, "tRepPrintFlags", {"rptflWrapHoleWords"}, nullptr};

template <size_t N>
uint64_t WordToSet(uint32_t word, const std::array<uint32_t, N>& bits, const char* message) {
  uint64_t set = 0;
  for (size_t i = 0; i < N; ++i) {
    if ((word & bits[i]) != 0) {
      set |= uint64_t{1} << i;
      word &= ~bits[i];
    }
  }
  if (word != 0) throw ELog(EError(Format(message, static_cast<int>(word))), 1);
  return set;
}

uint64_t ReportWordToSet(uint16_t word) {
  return WordToSet(word, kReportFlagBits, _SUnknownReportFlags);
}
uint64_t NodeWordToSet(uint16_t word) {
  return WordToSet(word & ~kNodeRunMarks, kNodeFlagBits, _SUnknownNodeFlags);
}
uint64_t FieldWordToSet(uint32_t word) {
  return WordToSet(word, kRepFieldFlagBits, _SUnknownRepFieldFlags);
}
uint64_t PrintWordToSet(uint8_t word) {
  return WordToSet(word, kRepPrintFlagBits, _SUnknownRepPrintFlags);
}
