#include "uiframework/reports/field_kinds.h"

#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "dblayer/bindata/tbd_names.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "descriptions/schema/ks_descr.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "uiframework/reports/photo_tables.h"
#include "uiframework/reports/report_open.h"
#include "uiframework/requests/param_lists.h"

namespace {

constexpr const char* kKindTexts[kFieldKindCount] = {
    "Значение", "Строка", "Короткое имя", "Полное имя", "Итог", "Значение параметра",
    "Номер записи", "Формула", "Отчет", "Исключение", "Изображение", "Часть значения",
    "Пусто", "Разрыв страницы"};

constexpr const char* kEventTexts[] = {"при печати строки", "при смене записей",
                                       "при смене записи", "после всех записей"};

constexpr char kPhotoField[] = "Фото";

bool IsFloat(int Type) { return Type >= indSingle && Type <= indExtended; }

bool SameText1251(const std::string& a, const std::string& b) {
  return os::UpperCase1251(a) == os::UpperCase1251(b);
}

}  // namespace

std::string FieldKindText(tFieldKind Kind) { return kKindTexts[Kind]; }

tFieldKind FieldKindOfText(const std::string& Text) {
  for (int k = 0; k < kFieldKindCount; ++k)
    if (Text == kKindTexts[k]) return static_cast<tFieldKind>(k);
  throw ELog(EError(_SUnknownFieldKind + Text), 1);
}

tARField* NewFieldOfKind(tFieldKind Kind) {
  switch (Kind) {
    case fkValue: return new tRFValue();
    case fkStr: return new tRFStr();
    case fkShName: return new tRFShName();
    case fkFlName: return new tRFFlName();
    case fkTotal: return new tRFGroupTotal();
    case fkParam: return new tRFParam();
    case fkNumber: return new tRFNumber();
    case fkCalc: return new tRFCalc();
    case fkReport: return new tRFReport();
    case fkException: return new tRFException();
    case fkPicture: return new tRFPicture();
    case fkPartValue: return new tRFPartValue();
    case fkNull: return new tRFNull();
    case fkPageBreak: return new tRFPageBreak();
  }
  return new tRFNull();
}

tFieldKind KindOfField(const tARField* Field) {
  return FieldKindOfText(os::OemToAnsi(Field->FieldTypeName()));
}

bool KindPrintEvent(tFieldKind Kind, tNodeEvent& Event) {
  switch (Kind) {
    case fkValue:
    case fkParam:
    case fkNumber:
    case fkCalc:
    case fkReport:
    case fkPartValue:
      Event = neNewCurRec;
      return true;
    case fkShName:
    case fkFlName:
      Event = neWithStr;
      return true;
    case fkTotal:
      Event = neNewRecSet;
      return true;
    default:
      return false;
  }
}

tKindPrintNode KindPrintNode(tFieldKind Kind) {
  switch (Kind) {
    case fkValue:
    case fkTotal:
    case fkNumber:
    case fkReport:
      return kpnSource;
    case fkParam:
    case fkCalc:
    case fkPartValue:
      return kpnRoot;
    default:
      return kpnKeep;
  }
}

std::string PrintEventText(tNodeEvent Event) { return kEventTexts[Event <= neEndRecSet ? Event : 3]; }

tNodeEvent PrintEventOfText(const std::string& Text) {
  for (int e = neWithStr; e < neEndRecSet; ++e)
    if (Text == kEventTexts[e]) return static_cast<tNodeEvent>(e);
  return neEndRecSet;
}

std::string AlignText(uint32_t VisFlag) {
  if ((VisFlag & fvCenter) != 0) return "по центру";
  if ((VisFlag & fvRightTrim) != 0) return "вправо";
  return "влево";
}

uint32_t AlignOfText(const std::string& Text) {
  if (Text == "вправо") return fvRightTrim;
  if (Text == "по центру") return fvCenter;
  return fvLeftTrim;
}

uint32_t FieldWordOf(const std::string& Align, uint32_t CheckedMasks, bool InWords) {
  return AlignOfText(Align) | CheckedMasks | (InWords ? fvWrite : 0);
}

std::vector<std::string> NodeFieldNames(TCustomConnection* Connection, const tFDItem* Node) {
  std::vector<std::string> names;
  TObject* table = Node != nullptr ? Node->Table() : nullptr;
  if (table == nullptr) return names;
  const std::string tableName = mdbapi::GetName(table);
  TSchemaDef* schema = mdbapi::SchemaOf(table);
  const int count = mdbapi::FieldCount(table);
  for (int n = 1; n <= count; ++n) {
    const std::string name = mdbapi::FieldName(table, n);
    if (schema != nullptr && IsSecretField(schema, tableName, name)) continue;
    names.push_back(name);
  }
  if (IsTBDField(mdbapi::DescrOf(table), count + 1)) {
    names.push_back(FieldNameEx(mdbapi::DescrOf(table), count + 1));
  } else if (GetPhotoInfoForTable(Connection, tableName) == 2) {
    names.push_back(kPhotoField);
  }
  return names;
}

tValuePresets ValueFieldPresets(TCustomConnection* Connection, TObject* Table,
                                const std::string& Name) {
  tValuePresets p;
  p.Photo = Name == kPhotoField && GetPhotoInfoForTable(Connection, mdbapi::GetName(Table)) == 2;
  if (p.Photo) return p;
  const int n = mdbapi::FieldNum(Table, Name);
  const int count = mdbapi::FieldCount(Table);
  if (Name == kTextFieldName && IsTBDField(mdbapi::DescrOf(Table), count + 1)) {
    p.Length = 20;
    return p;
  }
  if (n <= 0) return p;
  p.DecimalEnabled = IsFloat(mdbapi::nFieldType(Table, Name));
  p.Length = static_cast<uint8_t>(std::clamp<int32_t>(mdbapi::nFieldVLength(Table, Name), 0, 30));
  p.Decimals = p.DecimalEnabled ? static_cast<uint8_t>((mdbapi::nFieldSpec(Table, Name) >> 16) & 0xFF) : 0;
  p.Flags = mdbapi::nFieldVFlag(Table, Name);
  return p;
}

std::vector<std::string> ReportParamNames(const tFSCol* Report) {
  tIARecord* params = Report->Nodes()->ParamRec();
  std::vector<std::string> names;
  if (params == nullptr) return names;
  int index = -1;
  // No asking node: the application's parameters, then the record's own.
  const tFieldInfoMethod app{[](void*, int16_t Kind, const std::string& Name, int32_t Index) {
                               return AppFieldInfoProc != nullptr
                                          ? AppFieldInfoProc(nullptr, Kind, Name, Index)
                                          : 0;
                             },
                             nullptr};
  names = GetGParamList(app, TItemSet(), 0, index, "");
  for (int16_t n = 1; n <= params->FieldNum(); ++n) names.push_back(params->FieldName(n));
  return names;
}

std::vector<tPartValueChoice> PartValueChoices(const tFSCol* Report, const tARField* Edited) {
  std::vector<tPartValueChoice> choices;
  if (Report->Nodes()->ParamRec() == nullptr) return choices;
  for (int l = 0; l < Report->Count(); ++l) {
    tFFStr* line = Report->Line(l);
    for (int f = 0; f < line->Count(); ++f) {
      tARField* field = line->Field(f);
      if (field->FieldName.empty() || field == Edited || dynamic_cast<tRFPartValue*>(field) != nullptr)
        continue;
      choices.push_back({field->FieldName + Format("(%d:%d)", f + 1, l + 1), field});
    }
  }
  return choices;
}

std::string GroupTotalRefusal(tFDItem* Source, tFDItem* Group, const std::string& FunctionText,
                              const std::string& Field) {
  if (Source == nullptr) return "Не указан узел";
  if (Group == nullptr) return "Не указан управляющий узел";
  if (Group->Chief == nullptr)
    return "Узел \"База данных\" нельзя использовать в качестве управляющего";
  const tGroupTotalCheck check = GetGroupTotalNodesInfo(Group, Source);
  switch (check.Code) {
    case 1:
      return "Указанный узел не является подчиненным управляющего узла";
    case 2:
      return Format(
          "Этот узел не может быть выбран в качестве управляющего, т.к. запрос узла \"%s\" "
          "содержит ссылку на поле вышестоящего узла \"%s\". Итоги по таким парам узлов не "
          "поддерживаются.",
          check.Node->GetVName().c_str(), check.Upper->GetVName().c_str());
    case 3: {
      return Format(
          "Этот узел не может быть выбран в качестве управляющего, т.к. узел \"%s\" связан с "
          "вышестоящим через операцию \"%s\".\rИтоги по таким парам узлов не поддерживаются.",
          check.Node->GetVName().c_str(), LinkKindDisplayName(check.Node->Link).c_str());
    }
    default:
      break;
  }
  TObject* table = Source->Table();
  if (table == nullptr || SameText1251(FunctionText, "Количество")) return {};
  const int n = mdbapi::FieldNum(table, Field);
  const int type = n > 0 ? mdbapi::FieldType(table, n) : -1;
  if (SameText1251(FunctionText, "Сумма")) {
    const bool summable = (type >= indShortInt && type <= indExtended) ||
                          (type >= indLargeInt && type <= indFMTBcd);
    return summable ? std::string()
                    : "Для поля \"" + Field + "\" не поддерживается вычисление суммы";
  }
  if (n <= 0 || type == indMemo || type == indBinary)
    return "Для поля \"" + Field + "\" не поддерживается вычисление функционала";
  return {};
}
