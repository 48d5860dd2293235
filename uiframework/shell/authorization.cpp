#include "uiframework/shell/authorization.h"

bool TAlgorithmRight::GetRight(TAuthorization* Authorization, const std::string& Code) {
  return Authorization != nullptr && Authorization->GetAlgorithmRight(Code);
}
