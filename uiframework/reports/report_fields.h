// The report fields of the run-time model: `tARField` and its kinds. A field
// belongs to its print line (tFFStr, report_model.h) and is freed with it.
//
// Node references: the managing node and the emptiness-test node are weak
// (cleared when the node goes); the source node of a node field, the group
// node of a total and the source field of a part value are strong (the
// field goes with them). tFSCol keeps that rule when it frees a node or a
// field (DropNodeUses, DropFieldUses).
//
// Texts are code page 866 except FieldName, CEFName, SrcFName and a
// parameter's name (1251, database names).
#pragma once

#include <cstdint>
#include <string>

#include "descriptions/db_const.h"
#include "lib/objects/sobject.h"
#include "uiframework/reports/rwf_flags.h"

class tFDItem;
class tFFStr;
class tFFElDS;
class tRWFExec;

// The font of a field: the style set (bit i = member i of tMPFontDescr),
// font name, line interval and colour.
struct tRepFont {
  uint16_t Style = 0;
  std::string Name;
  double Interval = 0;
  std::string Color;
  friend bool operator==(const tRepFont&, const tRepFont&) = default;
};

// What every field holds (kept apart so that a copy of a field copies its
// data and never its object identity).
struct tARFieldData {
  tFFStr* Owner = nullptr;
  tFDItem* ManNode = nullptr;
  tFDItem* CENode = nullptr;
  tRFPosType PosType = rfpAboveBaseLine;
  int32_t FieldPosX = 0, FieldPosY = 0;
  bool NoShiftCP = false;
  int32_t FieldSizeX = 0, FieldSizeY = 0;
  std::string FieldName;
  uint8_t VisLen = 0;
  uint8_t VisDec = 0;
  uint32_t VisFlag = 0;  // tRepFieldFlags bits
  uint8_t PrintFlag = 0;
  tRepFont Font;
  tNodeEvent EventType = neWithStr;
  std::string CEFName;
  std::string ExistDataIf;
  bool DefinePrint = false;
  tFFElDS* State = nullptr;  // during a run
};

class tARField : public objlib::tSObject, public tARFieldData {
  KALO_CLASS(tARField, objlib::tSObject)
 public:
  tARField() = default;
  // Same data, references included; the copy gets its owner from its line.
  tARField(const tARField& Other) : objlib::tSObject(), tARFieldData(Other) {}
  tARField& operator=(const tARField&) = delete;

  // A copy of the same class and data (references included), without line.
  virtual tARField* Clone() const { return new tARField(*this); }
  // The kind's name (string resource texts) and the designer's text, 866.
  virtual std::string FieldTypeName() const { return {}; }
  virtual std::string GetAsStr() const { return {}; }
  // The run state of the field (report output adds the field's own
  // filling); the executor owns it.
  virtual tFFElDS* CreateState(tRWFExec* Exec);
};

class tARFStr : public tARField {
  KALO_CLASS(tARFStr, tARField)
 public:
  tARField* Clone() const override { return new tARFStr(*this); }
  std::string GetAsStr() const override { return StrData; }
  std::string StrData;
};

class tARFNode : public tARField {
  KALO_CLASS(tARFNode, tARField)
 public:
  tARField* Clone() const override { return new tARFNode(*this); }
  tFDItem* SrcNode = nullptr;
};

class tARFDBField : public tARFNode {
  KALO_CLASS(tARFDBField, tARFNode)
 public:
  tARField* Clone() const override { return new tARFDBField(*this); }
  std::string SrcFName;
};

#define KALO_REPORT_FIELD(Class, Parent)                        \
  KALO_CLASS(Class, Parent)                                     \
 public:                                                        \
  tARField* Clone() const override { return new Class(*this); } \
  std::string FieldTypeName() const override;                   \
  std::string GetAsStr() const override;

class tRFNull : public tARField {
  KALO_REPORT_FIELD(tRFNull, tARField)
};
class tRFStr : public tARFStr {
  KALO_REPORT_FIELD(tRFStr, tARFStr)
};
class tRFPartValue : public tARField {
  KALO_REPORT_FIELD(tRFPartValue, tARField)
  tARField* SrcField = nullptr;
};
class tRFParam : public tARFStr {
  KALO_REPORT_FIELD(tRFParam, tARFStr)
};
class tRFCalc : public tARFStr {
  KALO_REPORT_FIELD(tRFCalc, tARFStr)
};
class tRFException : public tARFStr {
  KALO_REPORT_FIELD(tRFException, tARFStr)
};
class tRFShName : public tARFDBField {
  KALO_REPORT_FIELD(tRFShName, tARFDBField)
};
class tRFFlName : public tARFDBField {
  KALO_REPORT_FIELD(tRFFlName, tARFDBField)
};
class tRFValue : public tARFDBField {
  KALO_REPORT_FIELD(tRFValue, tARFDBField)
};
class tRFNumber : public tARFNode {
  KALO_REPORT_FIELD(tRFNumber, tARFNode)
};
class tRFGroupTotal : public tARFDBField {
  KALO_REPORT_FIELD(tRFGroupTotal, tARFDBField)
  FunCalcType FuncType = fFunNone;
  tFDItem* GrpNode = nullptr;
};
class tRFReport : public tARFNode {
  KALO_REPORT_FIELD(tRFReport, tARFNode)
  std::string ReportName;
  bool ExecForNode = false;
};
class tRFPicture : public tARFStr {
  KALO_REPORT_FIELD(tRFPicture, tARFStr)
};
class tRFPageBreak : public tARField {
  KALO_REPORT_FIELD(tRFPageBreak, tARField)
};

#undef KALO_REPORT_FIELD
