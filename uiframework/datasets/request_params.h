// The parameter record of a request (the values of its parameter limits)
// seen as a dataset, and set field by field.
#pragma once

#include <cstdint>
#include <string>

class TDataSet;
class TObject;

inline constexpr char _SNoReqParamRec[] = "Не удалось получить запись параметров запроса.";

// When the request has a parameter record: an open record dataset bound to
// it (the caller's; the record stays the request's) and true; otherwise nil
// and false.
bool TryGetReqParamRec(TObject* Request, TDataSet*& DataSet);
// The same; a request without a parameter record raises ESException
// _SNoReqParamRec.
TDataSet* GetReqParamRec(TObject* Request);
// Sets the integer field ParamName of the request's parameter record; a
// request without one raises ESException _SNoReqParamRec.
void SetReqParam(TObject* Request, const std::string& ParamName, int32_t Value);
// The same for a text field.
void SetReqParam(TObject* Request, const std::string& ParamName, const std::string& Value);
