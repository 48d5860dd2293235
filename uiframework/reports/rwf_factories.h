// The report file (".rwf"): one class-library component stream ("TPF0",
// platform/classes/component_format.h) whose root is a tFSColFactory with an
// empty name and a fixed tree below it:
//
//   Tree                 tSComponent       the data nodes, in node order
//     item<n>            tFDItemFactory    one node (n from 1)
//       TransfInfo       tSComponent       its path: Item<k> of tTransfInfo
//       Request          request factory   absent without a request
//       SortInfo         tSComponent       item<k> of tSortItem; absent when empty
//   Rec                  TMemRecordFactory the report parameters
//   Lines                tSComponent       the print lines; absent without lines
//     item<n>            tFFStrFactory     one line
//       item<k>          a field factory   one field of the line, in order
//
// References between objects are written as their name paths from the root
// ("Tree.item3", "Lines.item4.item2") and resolved after the whole stream
// was read; a path that does not resolve leaves the reference empty.
//
// Texts are Unicode in the stream (a string when all ASCII, else UTF-8 when
// shorter than UTF-16, else UTF-16; any string kind is read) and kept here
// in the code page the model uses: 866 for node names, common code, fonts,
// colours, conditions, constant texts and file names, 1251 for database
// field names and parameter names.
//
// Report files come from storages, archives and mail: a stream may create
// only the classes of RWFClasses(), and every length, count and nesting
// level is checked by the stream reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "descriptions/db_const.h"
#include "platform/classes/stream.h"
#include "uiframework/reports/rwf_flags.h"
#include "uiframework/requests/req_factories.h"

class tARField;

// Registers the classes below (and the request and record factories).
// Once a process; later calls do nothing.
void RegisterReportFactoryClasses();
// The answer to the factory request (kEvCreateFactoryByObject) for reports
// ("tFsCol") and report fields, installed at the library's start (with the
// classes) and removed at its end (rwf_build.cpp).
void InstallReportFactoryAnswer();
void UninstallReportFactoryAnswer();

// Whether a stored report may create the class (without regard to case).
bool RWFClassAllowed(const std::string& ClassName);

class tFSColFactory;
// Reads a report file's root from Stream's position. A damaged stream
// raises EReadError (a class outside the report classes included); a root
// of another class gives nil. The caller owns the result.
tFSColFactory* ReadRWFFactory(TStream& Stream);
// Writes the root and its tree at Stream's position.
void WriteRWFFactory(TStream& Stream, tFSColFactory* Root);

// The report (root). ErrorList is not stored.
class tFSColFactory : public TReqOwnerComponent {
  KALO_CLASS(tFSColFactory, TReqOwnerComponent)
 public:
  tFSColFactory();
  ~tFSColFactory() override;

  const std::vector<std::string>& ErrorList() const { return errors_; }
  void AddError(const std::string& Text) { errors_.push_back(Text); }
  void ClearErrorMessages() { errors_.clear(); }

  uint64_t wFlags() const { return flags_; }
  void SetwFlags(uint64_t v) { flags_ = v; }
  TComponent* pTree() const { return tree_; }
  void SetpTree(TComponent* v) { SetReference(tree_, v); }
  const std::string& CommonCode() const { return commonCode_; }
  void SetCommonCode(const std::string& v) { commonCode_ = v; }
  TComponent* pParam() const { return param_; }
  void SetpParam(TComponent* v) { SetReference(param_, v); }
  TComponent* Lines() const { return lines_; }
  void SetLines(TComponent* v) { SetReference(lines_, v); }
  uint8_t PageSize() const { return pageSize_; }
  void SetPageSize(uint8_t v) { pageSize_ = v; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // "HG3YIXN50" sent to the factory: the text joins ErrorList.
  void hnd_NotifyInvalid(TComEvent& event);

  std::vector<std::string> errors_;
  uint64_t flags_ = 0;
  TComponent* tree_ = nullptr;
  std::string commonCode_;
  TComponent* param_ = nullptr;
  TComponent* lines_ = nullptr;
  uint8_t pageSize_ = 0;
};

// One data node.
class tFDItemFactory : public TReqOwnerComponent {
  KALO_CLASS(tFDItemFactory, TReqOwnerComponent)
 public:
  const std::string& ItemName() const { return itemName_; }
  void SetItemName(const std::string& v) { itemName_ = v; }
  uint64_t wFlags() const { return flags_; }
  void SetwFlags(uint64_t v) { flags_ = v; }
  RequestType Oper() const { return oper_; }
  void SetOper(RequestType v) { oper_ = v; }
  TComponent* TransfInfo() const { return transfInfo_; }
  void SetTransfInfo(TComponent* v) { SetReference(transfInfo_, v); }
  TComponent* RequestFactory() const { return request_; }
  void SetRequestFactory(TComponent* v) { SetReference(request_, v); }
  TComponent* SortInfo() const { return sortInfo_; }
  void SetSortInfo(TComponent* v) { SetReference(sortInfo_, v); }
  TComponent* OwnerNode() const { return ownerNode_; }
  void SetOwnerNode(TComponent* v) { SetReference(ownerNode_, v); }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  std::string itemName_;
  uint64_t flags_ = 0;
  RequestType oper_ = slNone;
  TComponent* transfInfo_ = nullptr;
  TComponent* request_ = nullptr;
  TComponent* sortInfo_ = nullptr;
  TComponent* ownerNode_ = nullptr;
};

// One print line.
class tFFStrFactory : public TReqOwnerComponent {
  KALO_CLASS(tFFStrFactory, TReqOwnerComponent)
 public:
  tFFStrKind StrKind() const { return kind_; }
  void SetStrKind(tFFStrKind v) { kind_ = v; }
  uint64_t StrFlags() const { return flags_; }
  void SetStrFlags(uint64_t v) { flags_ = v; }

 private:
  tFFStrKind kind_ = vRegStr;
  uint64_t flags_ = 0;
};

// The base of the field factories: the properties every report field has.
// Sets are stored member sets (rwf_flags.h).
class tARFieldFactory : public TReqOwnerComponent {
  KALO_CLASS(tARFieldFactory, TReqOwnerComponent)
 public:
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& v) { fieldName_ = v; }
  uint8_t VisLen() const { return visLen_; }
  void SetVisLen(uint8_t v) { visLen_ = v; }
  uint8_t VisDec() const { return visDec_; }
  void SetVisDec(uint8_t v) { visDec_ = v; }
  uint64_t VisFlag() const { return visFlag_; }
  void SetVisFlag(uint64_t v) { visFlag_ = v; }
  uint64_t PrintFlag() const { return printFlag_; }
  void SetPrintFlag(uint64_t v) { printFlag_ = v; }
  uint64_t FontDescr() const { return fontDescr_; }
  void SetFontDescr(uint64_t v) { fontDescr_ = v; }
  const std::string& FontName() const { return fontName_; }
  void SetFontName(const std::string& v) { fontName_ = v; }
  double Interval() const { return interval_; }
  void SetInterval(double v) { interval_ = v; }
  const std::string& Color() const { return color_; }
  void SetColor(const std::string& v) { color_ = v; }
  tNodeEvent EventType() const { return eventType_; }
  void SetEventType(tNodeEvent v) { eventType_ = v; }
  TComponent* ManNode() const { return manNode_; }
  void SetManNode(TComponent* v) { SetReference(manNode_, v); }
  TComponent* CENode() const { return ceNode_; }
  void SetCENode(TComponent* v) { SetReference(ceNode_, v); }
  const std::string& CEFName() const { return ceFName_; }
  void SetCEFName(const std::string& v) { ceFName_ = v; }
  const std::string& ExistDataIf() const { return existDataIf_; }
  void SetExistDataIf(const std::string& v) { existDataIf_ = v; }
  tRFPosType PosType() const { return posType_; }
  void SetPosType(tRFPosType v) { posType_ = v; }
  int32_t FieldPosX() const { return posX_; }
  void SetFieldPosX(int32_t v) { posX_ = v; }
  int32_t FieldPosY() const { return posY_; }
  void SetFieldPosY(int32_t v) { posY_ = v; }
  bool NoShiftCP() const { return noShiftCP_; }
  void SetNoShiftCP(bool v) { noShiftCP_ = v; }
  int32_t FieldSizeX() const { return sizeX_; }
  void SetFieldSizeX(int32_t v) { sizeX_ = v; }
  int32_t FieldSizeY() const { return sizeY_; }
  void SetFieldSizeY(int32_t v) { sizeY_ = v; }
  bool DefinePrint() const { return definePrint_; }
  void SetDefinePrint(bool v) { definePrint_ = v; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  std::string fieldName_;
  uint8_t visLen_ = 0;
  uint8_t visDec_ = 0;
  uint64_t visFlag_ = 0;
  uint64_t printFlag_ = 0;
  uint64_t fontDescr_ = 0;
  std::string fontName_;
  double interval_ = 0;
  std::string color_;
  tNodeEvent eventType_ = neWithStr;
  TComponent* manNode_ = nullptr;
  TComponent* ceNode_ = nullptr;
  std::string ceFName_;
  std::string existDataIf_;
  tRFPosType posType_ = rfpAboveBaseLine;
  int32_t posX_ = 0, posY_ = 0;
  bool noShiftCP_ = false;
  int32_t sizeX_ = 0, sizeY_ = 0;
  bool definePrint_ = false;
};

// Text fields: StrData in code page 866.
class tARFStrFactory : public tARFieldFactory {
  KALO_CLASS(tARFStrFactory, tARFieldFactory)
 public:
  const std::string& StrData() const { return strData_; }
  void SetStrData(const std::string& v) { strData_ = v; }

 private:
  std::string strData_;
};

// Fields over a source node.
class tARFNodeFactory : public tARFieldFactory {
  KALO_CLASS(tARFNodeFactory, tARFieldFactory)
 public:
  TComponent* SrcNode() const { return srcNode_; }
  void SetSrcNode(TComponent* v) { SetReference(srcNode_, v); }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TComponent* srcNode_ = nullptr;
};

// Fields over a field of the source node's table (SrcFName in 1251).
class tARFDBFieldFactory : public tARFNodeFactory {
  KALO_CLASS(tARFDBFieldFactory, tARFNodeFactory)
 public:
  const std::string& SrcFName() const { return srcFName_; }
  void SetSrcFName(const std::string& v) { srcFName_ = v; }

 private:
  std::string srcFName_;
};

class tRFNullFactory : public tARFieldFactory {
  KALO_CLASS(tRFNullFactory, tARFieldFactory)
};
class tRFStrFactory : public tARFStrFactory {
  KALO_CLASS(tRFStrFactory, tARFStrFactory)
};
class tRFPartValueFactory : public tARFieldFactory {
  KALO_CLASS(tRFPartValueFactory, tARFieldFactory)
 public:
  TComponent* SrcField() const { return srcField_; }
  void SetSrcField(TComponent* v) { SetReference(srcField_, v); }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TComponent* srcField_ = nullptr;
};
// The parameter's name in StrData, in 1251.
class tRFParamFactory : public tARFieldFactory {
  KALO_CLASS(tRFParamFactory, tARFieldFactory)
 public:
  const std::string& StrData() const { return strData_; }
  void SetStrData(const std::string& v) { strData_ = v; }

 private:
  std::string strData_;
};
class tRFCalcFactory : public tARFStrFactory {
  KALO_CLASS(tRFCalcFactory, tARFStrFactory)
};
class tRFExceptionFactory : public tARFStrFactory {
  KALO_CLASS(tRFExceptionFactory, tARFStrFactory)
};
class tRFShNameFactory : public tARFDBFieldFactory {
  KALO_CLASS(tRFShNameFactory, tARFDBFieldFactory)
};
class tRFFlNameFactory : public tARFDBFieldFactory {
  KALO_CLASS(tRFFlNameFactory, tARFDBFieldFactory)
};
class tRFValueFactory : public tARFDBFieldFactory {
  KALO_CLASS(tRFValueFactory, tARFDBFieldFactory)
};
class tRFNumberFactory : public tARFNodeFactory {
  KALO_CLASS(tRFNumberFactory, tARFNodeFactory)
};
class tRFGroupTotalFactory : public tARFDBFieldFactory {
  KALO_CLASS(tRFGroupTotalFactory, tARFDBFieldFactory)
 public:
  FunCalcType FuncType() const { return funcType_; }
  void SetFuncType(FunCalcType v) { funcType_ = v; }
  TComponent* GrpNode() const { return grpNode_; }
  void SetGrpNode(TComponent* v) { SetReference(grpNode_, v); }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  FunCalcType funcType_ = fFunNone;
  TComponent* grpNode_ = nullptr;
};
class tRFReportFactory : public tARFNodeFactory {
  KALO_CLASS(tRFReportFactory, tARFNodeFactory)
 public:
  const std::string& ReportName() const { return reportName_; }
  void SetReportName(const std::string& v) { reportName_ = v; }
  bool ExecForNode() const { return execForNode_; }
  void SetExecForNode(bool v) { execForNode_ = v; }

 private:
  std::string reportName_;
  bool execForNode_ = false;
};
class tRFPictureFactory : public tARFStrFactory {
  KALO_CLASS(tRFPictureFactory, tARFStrFactory)
};
class tRFPageBreakFactory : public tARFieldFactory {
  KALO_CLASS(tRFPageBreakFactory, tARFieldFactory)
};
