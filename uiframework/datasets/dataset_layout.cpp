/*
 * Carries join and sort descriptions and option lines from one dataset to another, or through
 * storage. The constructor that is given a dataset clones its descriptions, and Apply passes the
 * held ones on and leaves the layout without them, so a second Apply hands over nil. A held
 * description may or may not be a component owned by the layout: Release removes that tie before
 * the description is freed or given away. In storage the two descriptions travel as children with
 * fixed names, written by GetChildren and taken back in Loaded.
 */
#include "uiframework/datasets/dataset_layout.h"

#include "descriptions/components/component_utils.h"
#include "uiframework/datasets/merid_db_intf.h"

KALO_PUBLISHED(TDataSetLayout) {
  p.Property("Options", &TDataSetLayout::Options, &TDataSetLayout::SetOptions);
}

namespace {

constexpr char kJoinsName[] = "Joins";
constexpr char kSortsName[] = "Sorts";

// Comma text: items separated by ","; an item holding a blank, a control
// character, a quote or a comma is quoted, its quotes doubled.
std::string ToCommaText(const TStrings& list) {
  // A single empty item would otherwise give an empty text, which reads back as no items at all.
  if (list.Count() == 1 && list.Get(0).empty()) return "\"\"";
  std::string text;
  for (int i = 0; i < list.Count(); ++i) {
    const std::string item = list.Get(i);
    if (i > 0) text += ',';
    bool quote = false;
    // Items are quoted when needed: the item a "b" holds a blank and quotes, so it is written as
    // "a ""b""".
    for (unsigned char c : item) quote = quote || c <= ' ' || c == '"' || c == ',';
    if (!quote) {
      text += item;
      continue;
    }
    text += '"';
    for (char c : item) {
      if (c == '"') text += '"';
      text += c;
    }
    text += '"';
  }
  return text;
}

void FromCommaText(TStrings& list, const std::string& text) {
  list.Clear();
  size_t i = 0;
  auto blank = [&](size_t k) { return static_cast<unsigned char>(text[k]) <= ' '; };
  while (i < text.size() && blank(i)) ++i;
  // Each pass reads one item and the separator after it. Blanks end an unquoted item just as a
  // comma does, so a b gives two items, while a,,b gives three with an empty one in the middle.
  while (i < text.size()) {
    std::string item;
    if (text[i] == '"') {
      for (++i; i < text.size(); ++i) {
        if (text[i] == '"') {
          // A doubled quote stands for one quote inside the item; a single one closes it. A text
          // that ends before the closing quote yields what was read so far.
          if (i + 1 < text.size() && text[i + 1] == '"') {
            item += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        item += text[i];
      }
    } else {
      while (i < text.size() && text[i] != ',' && !blank(i)) item += text[i++];
    }
    list.Add(item);
    while (i < text.size() && blank(i)) ++i;
    if (i < text.size() && text[i] == ',') {
      ++i;
      while (i < text.size() && blank(i)) ++i;
    }
  }
}

}  // namespace

TDataSetLayout::TDataSetLayout(TComponent* Owner)
    : factory::tSComponent(Owner), options_(new TStringList) {}

TDataSetLayout::TDataSetLayout(TComponent* Owner, TDataSet* DataSet) : TDataSetLayout(Owner) {
  ComPtr<ISDataSetLayout> layout;
  if (Supports(DataSet, ISDataSetLayout::IID, layout)) {
    // Clones are taken because the dataset keeps its own descriptions, while the layout frees or
    // gives away what it holds.
    if (TJoinInfo* joins = layout->GetJoinInfo()) {
      SetJoinInfo(As<TJoinInfo>(CloneComponent(joins, nullptr, nullptr)));
    }
    if (TSortInfo* sorts = layout->GetSortInfo()) {
      SetSortInfo(As<TSortInfo>(CloneComponent(sorts, nullptr, nullptr)));
    }
  }
  ComPtr<IMeridOracleDataSet> oracle;
  if (Supports(DataSet, IMeridOracleDataSet::IID, oracle) &&
      oracle->GetHintFirstRowsUseState() == hfrus_Use) {
    AddOption(kOptionFirstRowsHint);
  }
}

TDataSetLayout::~TDataSetLayout() {
  FreeObject(options_);
  // A description held by pointer alone is not freed by the component base class, so both are
  // detached and freed here.
  FreeObject(Release(joinInfo_));
  FreeObject(Release(sortInfo_));
}

// Leaves joinInfo_ and sortInfo_ as they are: the caller must overwrite the field or be done with
// it. Nil passes through.
TComponent* TDataSetLayout::Release(TComponent* Info) {
  if (Info != nullptr && Info->Owner() == this) RemoveComponent(Info);
  return Info;
}

void TDataSetLayout::SetJoinInfo(TJoinInfo* Info) {
  // Setting the held description again must do nothing, or it would be freed and then kept.
  if (Info == joinInfo_) return;
  FreeObject(Release(joinInfo_));
  joinInfo_ = Info;
}

void TDataSetLayout::SetSortInfo(TSortInfo* Info) {
  if (Info == sortInfo_) return;
  FreeObject(Release(sortInfo_));
  sortInfo_ = Info;
}

void TDataSetLayout::Apply(TDataSet* DataSet) {
  if (DataSet == nullptr) return;
  ComPtr<ISDataSetLayout> layout;
  if (Supports(DataSet, ISDataSetLayout::IID, layout)) {
    // The dataset owns what it is given: the layout lets go first.
    TJoinInfo* joins = As<TJoinInfo>(Release(joinInfo_));
    TSortInfo* sorts = As<TSortInfo>(Release(sortInfo_));
    // Cleared before the hand-over, so the layout no longer refers to objects that the dataset may
    // free.
    joinInfo_ = nullptr;
    sortInfo_ = nullptr;
    layout->SetJoinInfo(joins);
    layout->SetSortInfo(sorts);
  }
  ComPtr<IMeridOracleDataSet> oracle;
  if (Supports(DataSet, IMeridOracleDataSet::IID, oracle) && IsOptionExist(kOptionFirstRowsHint)) {
    oracle->SetHintFirstRowsUseState(hfrus_Use);
  }
  ComPtr<IMeridDataSet> merid;
  // Comes last, so that the rebuild works with the new joins, sorts and hint; a closed dataset is
  // left closed.
  if (DataSet->Active() && Supports(DataSet, IMeridDataSet::IID, merid)) merid->Rebuild();
}

bool TDataSetLayout::IsEmpty(TDataSet* DataSet) {
  ComPtr<ISDataSetLayout> layout;
  if (Supports(DataSet, ISDataSetLayout::IID, layout) &&
      (layout->GetJoinInfo() != nullptr || layout->GetSortInfo() != nullptr)) {
    return false;
  }
  ComPtr<IMeridOracleDataSet> oracle;
  return !(Supports(DataSet, IMeridOracleDataSet::IID, oracle) &&
           oracle->GetHintFirstRowsUseState() == hfrus_Use);
}

int TDataSetLayout::OptionIndex(const std::string& Name) const {
  // IndexOfName finds lines of the form name=value and IndexOf finds bare names, so both forms
  // count as the same option.
  const int named = options_->IndexOfName(Name);
  return named >= 0 ? named : options_->IndexOf(Name);
}

bool TDataSetLayout::IsOptionExist(const std::string& Name) const { return OptionIndex(Name) >= 0; }

bool TDataSetLayout::IsOptionExist(const std::string& Name, std::string& Value) const {
  const int index = OptionIndex(Name);
  // A bare line has no name part, so the comparison fails for it and Value becomes empty.
  Value = index >= 0 && options_->Names(index) == Name ? options_->ValueFromIndex(index)
                                                       : std::string();
  return index >= 0;
}

void TDataSetLayout::AddOption(const std::string& Name, const std::string& Value) {
  const std::string line = Value.empty() ? Name : Name + "=" + Value;
  // With a bare line "a" present, adding "a" with value "1" turns that line into "a=1", and adding
  // "a" without a value turns it back.
  const int index = OptionIndex(Name);
  if (index >= 0) {
    options_->Put(index, line);
  } else {
    options_->Add(line);
  }
}

std::string TDataSetLayout::Options() const { return ToCommaText(*options_); }

void TDataSetLayout::SetOptions(const std::string& Text) { FromCommaText(*options_, Text); }

void TDataSetLayout::Loaded() {
  factory::tSComponent::Loaded();
  // A second call (an owner that needs the layout before the reader gets
  // to it) finds no children and keeps what the first one took.
  if (auto* joins = TakeChild<TJoinInfo>(this, kJoinsName)) SetJoinInfo(joins);
  if (auto* sorts = TakeChild<TSortInfo>(this, kSortsName)) SetSortInfo(sorts);
}

void TDataSetLayout::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  factory::tSComponent::GetChildren(Proc, Root);
  for (auto [info, name] : {std::pair<TComponent*, const char*>{joinInfo_, kJoinsName},
                            std::pair<TComponent*, const char*>{sortInfo_, kSortsName}}) {
    // A description owned by this layout is already among its components, so only the ones held by
    // pointer are passed here.
    if (info == nullptr || info->Owner() == this) continue;
    const std::string own = info->Name();
    // The fixed name is lent for the length of the call, since Loaded looks the child up by it;
    // the description's own name comes back even when Proc throws.
    info->SetName(name);
    try {
      Proc(info);
    } catch (...) {
      info->SetName(own);
      throw;
    }
    info->SetName(own);
  }
}

const TObjectXMLClasses& DataSetLayoutClasses() {
  static const TObjectXMLClasses classes{"TDataSetLayout", "TJoinInfo", "tJoinItem", "TSortInfo",
                                         "tSortItem"};
  return classes;
}
