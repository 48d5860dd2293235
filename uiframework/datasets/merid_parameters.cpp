/*
 * Carries the SQL interfaces' calls over to the query dataset and its parameters, holding no value
 * besides the force flag. Lookups by name, position or index all end in GetParameter, which asks
 * the TParam by event for its wrapper and makes one only when none answers. That works because the
 * constructor hooks the wrapper to the parameter's events and the destructor unhooks it.
 */
#include "uiframework/datasets/merid_parameters.h"

#include "core/bus/bus.h"
#include "platform/os/codepage.h"
#include "platform/rtl/exception.h"

// --- TMeridSQLWrapper ---

void TMeridSQLWrapper::SetSQLText(const std::string& Value) {
  // The flag follows the call, so a text that SetSQL rejects by raising leaves it unchanged.
  FQuery->SetSQL(Value);
  if (!Value.empty()) FForceSQLText = true;
}

void TMeridSQLWrapper::SetSelectAllData(bool Value) {
  FQuery->FetchOptions().Unidirectional = Value;
  FQuery->FetchOptions().RecordCountMode = Value ? cmFetched : cmVisible;
}

ComPtr<ISQLParameter> TMeridSQLWrapper::ParamByName(const std::string& Name) {
  return GetParameter(FQuery->Params()->ParamByName(Name));
}

ComPtr<ISQLParameter> TMeridSQLWrapper::ParamByPosition(int Position) {
  return GetItem(Position - 1);
}

ComPtr<ISQLParameter> TMeridSQLWrapper::GetItem(int Index) {
  return GetParameter(FQuery->Params()->Items(Index));
}

// --- TMeridParameterWrapper ---

TMeridParameterWrapper::TMeridParameterWrapper(TParam* Param) : FParam(Param) {
  // FParam is a bare pointer that the destructor still uses, so the wrapper has to close before
  // the parameter is gone.
  InstallEventHandler(Param, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Param, kEvFindSQLParameter,
                      TComEventHandler::Bind<&TMeridParameterWrapper::hnd_Find>(this));
}

TMeridParameterWrapper::~TMeridParameterWrapper() {
  RemoveEventHandler(FParam, kEvFindSQLParameter,
                     TComEventHandler::Bind<&TMeridParameterWrapper::hnd_Find>(this));
  RemoveEventHandler(FParam, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

void TMeridParameterWrapper::hnd_Find(TComEvent& event) {
  *static_cast<TMeridParameterWrapper**>(event.Data) = this;
  event.Handled = true;
}

void TMeridParameterWrapper::SetAsWideString(const std::u16string& Value) {
  std::string text;
  // An unrepresentable character raises before the parameter is touched, so its earlier value
  // stays.
  if (!os::TryUtf16ToCp1251(Value, &text)) {
    throw EConvertError("Текст параметра " + FParam->Name() + " не представим в кодировке 1251");
  }
  FParam->SetAsString(text);
}

void TMeridParameterWrapper::SetAsWideMemo(const std::u16string& Value) {
  SetAsWideString(Value);
  FParam->SetDataType(ftMemo);
}

std::u16string TMeridParameterWrapper::GetAsWideString() {
  return os::Cp1251ToUtf16(FParam->AsString());
}

void TMeridParameterWrapper::SetPosition(int32_t) {
  DatabaseError("Позиция параметра " + FParam->Name() + " задаётся текстом запроса");
}

bool FindParameter(TParam* Param, TMeridParameterWrapper*& Wrapper) {
  // With no wrapper attached nothing writes to Wrapper, so nil has to be there beforehand to mean
  // "none".
  Wrapper = nullptr;
  SendEvent(Param, kEvFindSQLParameter, &Wrapper);
  return Wrapper != nullptr;
}

ComPtr<ISQLParameter> GetParameter(TParam* Param) {
  TMeridParameterWrapper* wrapper = nullptr;
  if (!FindParameter(Param, wrapper)) wrapper = new TMeridParameterWrapper(Param);
  return ComPtr<ISQLParameter>(wrapper);
}
