#include "uiframework/shell/versions.h"

#include "core/exceptions/exceptions.h"
#include "platform/rtl/number_text.h"

namespace {

std::vector<std::string> SplitParts(const std::string& text) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (;;) {
    const size_t dot = text.find('.', at);
    parts.push_back(text.substr(at, dot == std::string::npos ? std::string::npos : dot - at));
    if (dot == std::string::npos) return parts;
    at = dot + 1;
  }
}

int64_t PartValue(const std::string& part, const std::string& whole) {
  int64_t n = 0;
  if (!TryStrToInt64(part, n)) throw ELog(EError("Некорректно задана версия: " + whole), 1);
  return n;
}

int Sign(int64_t d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

}  // namespace

int CompareVersions(const std::string& A, const std::string& B) {
  if (A.empty() && B.empty()) return 0;
  std::vector<std::string> a = SplitParts(A), b = SplitParts(B);
  if (a.size() != b.size()) return Sign(static_cast<int64_t>(a.size()) - int64_t(b.size()));
  // A suffix such as " beta" or "-rc1" after the last number does not count.
  for (std::string* last : {&a.back(), &b.back()}) {
    const size_t cut = last->find_first_of(" -");
    if (cut != std::string::npos) last->resize(cut);
  }
  for (size_t i = 0; i < a.size(); ++i) {
    const int d = Sign(PartValue(a[i], A) - PartValue(b[i], B));
    if (d != 0) return d;
  }
  return 0;
}

TStringList* VersionsToList(const std::vector<std::string>& Names,
                            const std::vector<std::string>& Values) {
  Owned<TStringList> list = MakeOwned<TStringList>();
  list->SetSorted(true);
  list->SetDuplicates(dupError);
  for (size_t i = 0; i < Names.size() && i < Values.size(); ++i)
    list->Add(Names[i] + "=" + Values[i]);
  return list.release();
}

bool CompareVersionList(const TStrings& A, const TStrings& B, int Relation) {
  const TStrings& shorter = B.Count() < A.Count() ? B : A;
  for (int i = 0; i < shorter.Count(); ++i) {
    const std::string name = shorter.Names(i);
    if (CompareVersions(A.Values(name), B.Values(name)) == Relation) return false;
  }
  if (A.Count() != B.Count()) return Relation != (A.Count() < B.Count() ? -1 : 1);
  return true;
}
