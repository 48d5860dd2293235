/*
 * Looks up dialog texts in the module's resources; a numeric key is searched as its decimal
 * digits.
 */
#include "dbui/forms/designer/frx_texts.h"

#include "core/sys/resources.h"
#include "dbui/forms/tarqks_forms_module.h"

std::string frxGet(const std::string& Key) {
  std::string text;
  if (!FindModuleResource(TarqksFormsModule(), RT_FRXTEXT, Key, &text)) return Key;
  return text;
}

std::string frxGet(int Id) { return frxGet(std::to_string(Id)); }
