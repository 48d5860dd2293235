// Labelled lists with their live registers, and the property path helpers.
// The registers serve only the diagnostic report; they are plain sets on
// the UI thread, like the lists themselves (a report holds thousands of
// lists, so leaving the register must not scan it).
#include "uiframework/reports/banded/ar_utils.h"

#include <map>
#include <unordered_set>

#include "core/sys/message_box.h"
#include "platform/os/codepage.h"

namespace {

// Built on first use, so a list that is itself a static object finds its register ready, and the
// register is destroyed only after that list has left it.
std::unordered_set<TAIList*>& ListList() {
  static std::unordered_set<TAIList*> list;
  return list;
}
std::unordered_set<TAIStringList*>& ListStringList() {
  static std::unordered_set<TAIStringList*> list;
  return list;
}

template <typename T>
void AppendCounts(const std::unordered_set<T*>& list, std::string& report) {
  std::map<std::string, int> counts;
  for (const T* item : list) ++counts[item->Label()];
  for (const auto& [label, count] : counts)
    report += label + " = " + std::to_string(count) + "\r\n";
}

}  // namespace

// The register holds bare addresses that AppendCounts reads through, so a list has to leave it
// before its memory goes.
TAIList::TAIList(std::string Label) : label_(std::move(Label)) { ListList().insert(this); }
TAIList::~TAIList() { ListList().erase(this); }

TAIStringList::TAIStringList(std::string Label) : label_(std::move(Label)) {
  ListStringList().insert(this);
}
TAIStringList::~TAIStringList() { ListStringList().erase(this); }

std::string GetAIListCounts() {
  std::string report = "Lists\r\n";
  AppendCounts(ListList(), report);
  report += "StringLists\r\n";
  AppendCounts(ListStringList(), report);
  return report;
}

void ShowAIListCounts() {
  // The core's box takes OEM text.
  MessageBox(os::AnsiToOem(GetAIListCounts()), kMbKindInformation | kMbOk);
}

std::string Upper(const std::string& S) { return os::UpperCase1251(S); }

bool CT(const std::string& A, const std::string& B) { return Upper(A) == Upper(B); }

void StrToPropList(const std::string& S, TStrings& List) {
  List.Clear();
  if (S.empty()) return;
  const std::string upper = Upper(S);
  size_t start = 0;
  // Start is the first character not yet taken. "font..size." gives "FONT", skips the empty part
  // between the two dots, gives "SIZE", and the line after the loop adds the empty last part.
  for (size_t dot = upper.find('.'); dot != std::string::npos; dot = upper.find('.', start)) {
    if (dot > start) List.Add(upper.substr(start, dot - start));
    start = dot + 1;
  }
  List.Add(upper.substr(start));
}

std::string PropListToStr(const TStrings& List) {
  std::string s;
  for (int i = 0; i < List.Count(); ++i) {
    if (i > 0) s += '.';
    s += List.Get(i);
  }
  return s;
}

std::string GetProp(std::string& S) {
  const size_t dot = S.find('.');
  if (dot == std::string::npos) return "";
  // A leading dot hands back the whole text with its dot, so ".B" returns ".B" and leaves S empty,
  // whereas "A.B.C" leaves "A" and returns "B.C": only the first dot splits.
  if (dot == 0) return std::exchange(S, std::string());
  std::string rest = S.substr(dot + 1);
  S.resize(dot);
  return rest;
}

std::string ExtractFilePathAndNameOnly(const std::string& S) {
  // The last dot ends what is kept; earlier dots are left out one by one, so "a.b.txt" gives "ab".
  const size_t last = S.rfind('.');
  if (last == std::string::npos) return S;
  std::string result;
  for (size_t i = 0; i < last; ++i)
    if (S[i] != '.') result += S[i];
  return result;
}

std::string SafeVarToStr(const Variant& V) {
  if (V.IsEmpty() || V.IsNull()) return "";
  return VarToStr(V);
}
