// The rules by which the report field editor builds fields: the kinds of
// report fields with their designer texts, the print event and node a kind
// sets, the check boxes of the field word, the presets a value field takes
// from the database schema, the names its lists offer and the checks of a
// group total. No windows here; the editor (field_editor.h of the widgets)
// shows and reads them. Texts are 1251 unless said otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uiframework/reports/report_model.h"

class TCustomConnection;

// Numbered as the editor counts them (the combo lists them otherwise).
enum tFieldKind : uint8_t {
  fkValue,
  fkStr,
  fkShName,
  fkFlName,
  fkTotal,
  fkParam,
  fkNumber,
  fkCalc,
  fkReport,
  fkException,
  fkPicture,
  fkPartValue,
  fkNull,
  fkPageBreak
};
inline constexpr int kFieldKindCount = fkPageBreak + 1;

inline constexpr char _SUnknownFieldKind[] = "Неизвестный тип поля отчета ";

// The designer's text of a kind ("Значение" ...).
std::string FieldKindText(tFieldKind Kind);
// The kind of a text; any other text raises a logged EError
// _SUnknownFieldKind followed by the text.
tFieldKind FieldKindOfText(const std::string& Text);
// A new empty field of the kind's class (the caller's).
tARField* NewFieldOfKind(tFieldKind Kind);
// The kinds whose class Field is (a field of a derived class fits its own
// kind only).
tFieldKind KindOfField(const tARField* Field);

// What a change to the kind sets: the print event (false: none) and the
// print node.
enum tKindPrintNode : uint8_t { kpnKeep, kpnSource, kpnRoot };
bool KindPrintEvent(tFieldKind Kind, tNodeEvent& Event);
tKindPrintNode KindPrintNode(tFieldKind Kind);

// "при печати строки" ... in tNodeEvent order; a text outside the first
// three counts as neEndRecSet.
std::string PrintEventText(tNodeEvent Event);
tNodeEvent PrintEventOfText(const std::string& Text);

// The check boxes of the field word: a box is checked when the word holds
// any bit of its mask and sets the whole mask when checked.
struct tFieldFlagBox {
  const char* Name;
  uint32_t Mask;
};
inline constexpr tFieldFlagBox kFieldFlagBoxes[] = {
    {"DontPrint", fvInVisible},         {"PrintSign", fvSign},
    {"Format", fvPoint | fvNoReturn},   {"PadLeft", fvLeadNull | fvSpaces},
    {"PrintZero", fvNull},              {"Trim", fvShrinkEmpty},
    {"ContinueRight", fvNoTrunc},       {"ContinueDown", fvNoVTrunc},
    {"Overflow", fvOverflow}};

// The alignment texts "влево", "по центру", "вправо" of a field word, and
// back (anything else is left-aligned).
std::string AlignText(uint32_t VisFlag);
uint32_t AlignOfText(const std::string& Text);

// The names a list of Node's table offers: every field of the table that
// is not secret for the current user, then "Текст" for a text table, or
// else "Фото" for a photo table (asked of Connection). None without a
// node or table.
std::vector<std::string> NodeFieldNames(TCustomConnection* Connection, const tFDItem* Node);

// The presets of a value field named Name of Table.
struct tValuePresets {
  bool Photo = false;           // the photo of a photo table: nothing to set
  bool DecimalEnabled = false;  // a float field that is no photo
  uint8_t Length = 0;           // the print length, at most 30
  uint8_t Decimals = 0;
  uint8_t Flags = 0;  // the schema's display flags
};
tValuePresets ValueFieldPresets(TCustomConnection* Connection, TObject* Table,
                                const std::string& Name);

// The report parameters a parameter field may take: the application's
// global parameters, then the fields of the parameter record. None without
// a parameter record.
std::vector<std::string> ReportParamNames(const tFSCol* Report);
// The fields a part value may be taken from: every named field of every
// line that is not Edited and no part value itself, as
// "<name>(<field>:<line>)" counted from 1. None without a parameter record.
struct tPartValueChoice {
  std::string Text;
  tARField* Field;
};
std::vector<tPartValueChoice> PartValueChoices(const tFSCol* Report, const tARField* Edited);

// The refusal of a group total with function FunctionText over Field of
// Source, grouped by Group (either node may be nil); empty when it may be
// built.
std::string GroupTotalRefusal(tFDItem* Source, tFDItem* Group, const std::string& FunctionText,
                              const std::string& Field);

// The field word of the alignment, the checked boxes (their masks) and the
// number kind.
uint32_t FieldWordOf(const std::string& Align, uint32_t CheckedMasks, bool InWords);
