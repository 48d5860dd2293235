// tSearchData: conditions, their ranges and their filters.
#include "engine/results/search_data.h"

#include <cstring>

#include "engine/base/exceptions.h"
#include "engine/tables/journal.h"

std::string PaddedText(const void* value, int32_t length) {
  const char* text = static_cast<const char*>(value);
  std::string out(static_cast<size_t>(length), ' ');
  // The search stops at `length`, so a value that fills the key needs no terminator. For length 5,
  // "AB" followed by a zero becomes "AB" and three spaces; whatever follows the zero is dropped.
  const void* zero = std::memchr(text, 0, static_cast<size_t>(length));
  const size_t n = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - text)
                                   : static_cast<size_t>(length);
  out.replace(0, n, text, n);
  return out;
}

tSearchData::~tSearchData() = default;

void tSearchData::Reset() {
  empty_ = false;
  type_ = 0;
  value1_ = nullptr;
  value2_ = nullptr;
  mask_.reset();
  filter_ = tFilterMethod();
  postFilter_ = tFilterMethod();
  detail_ = nullptr;
  text1_.clear();
  text2_.clear();
  prefixClasses_.clear();
  spellingsDecide_ = false;
}

void tSearchData::SetCondition(tTabHandle table, int32_t element, int32_t kind, const void* value1,
                               const void* value2) {
  // Comes before the checks, so a refused condition leaves nothing of the previous one behind.
  Reset();
  if (kind > 15 || kind < 0) throw EKSCException(kKsBadCondition);
  if (value1 == nullptr && kind != 0) throw EKSCException(kKsNoKeyValue);
  if (value2 == nullptr && (kind == 1 || kind == 5 || kind == 8 || kind == 11)) {
    throw EKSCException(kKsNoKeyValue);
  }
  tTab& t = **table;
  // Element numbers run from 0 up to and including the number of head elements: with 3 of them, 0
  // to 3 pass and 4 is refused.
  const int32_t details = static_cast<int32_t>(t.Head().Elements.size()) + 1;
  if (element >= details || (element < 0 && element != kRecNumElement)) {
    throw EKSCException(kKsBadKeyNumber);
  }
  // The record number has no detail of its own here and borrows the one at index 0, including its
  // comparison.
  detail_ = &t.Detail(element == kRecNumElement ? 0 : element);
  compare_ = detail_->KeyCompare;
  const bool text = detail_->Type == 0;
  if ((kind == 13 || kind == 14) && !text) throw EKSCException(kKsNotCharKey);
  if (kind >= 1 && kind <= 12) {
    if (text) {
      // Text values are copied and padded to the key length, and the pointers refer to these
      // copies, so text1_ and text2_ must not change while the condition is in use. Other values
      // are kept as the caller's pointers and have to outlive the condition.
      text1_ = PaddedText(value1, detail_->KeyLength);
      value1_ = text1_.data();
      if (value2 != nullptr) {
        text2_ = PaddedText(value2, detail_->KeyLength);
        value2_ = text2_.data();
      }
    } else {
      value1_ = value1;
      value2_ = value2;
    }
    // Kinds 13 to 15 leave type_ at 0 here; SetPattern may still set it to 5.
    type_ = kind;
  }
  switch (kind) {
    case 1:
      filter_ = tFilterMethod::Bind<&tSearchData::amCmpBetween>(this);
      break;
    case 2:
      filter_ = tFilterMethod::Bind<&tSearchData::amCmpEqual>(this);
      break;
    case 3:
      filter_ = tFilterMethod::Bind<&tSearchData::amCmpGreat>(this);
      break;
    case 4:
    case 12:
      filter_ = tFilterMethod::Bind<&tSearchData::amCmpNot_Less>(this);
      break;
    case 5:
      filter_ = tFilterMethod::Bind<&tSearchData::amCmpIn_Range>(this);
      break;
    case 6:
      filter_ = tFilterMethod::Bind<&tSearchData::amCmpLess>(this);
      break;
    case 7:
    case 10:
      filter_ = tFilterMethod::Bind<&tSearchData::amCmpNot_Great>(this);
      break;
    case 8:
      filter_ = tFilterMethod::Bind<&tSearchData::amCmpNot_Between>(this);
      break;
    case 9:
      filter_ = tFilterMethod::Bind<&tSearchData::amCmpNot_Equal>(this);
      break;
    case 11:
      filter_ = tFilterMethod::Bind<&tSearchData::amCmpNot_In_Range>(this);
      break;
    case 13:
    case 14:
      SetPattern(t, kind, value1);
      break;
    case 15:
      // Here value1 is not a key value but the address of the caller's own filter function, and
      // value2 is the pointer bound to it, which may be null.
      filter_ = tFilterMethod::FromFunctionPointer(
          reinterpret_cast<tFilterMethod::Thunk>(const_cast<void*>(value1)),
          const_cast<void*>(value2));
      postFilter_ = filter_;
      break;
    default:
      // Reached by kind 0, which passes the checks above but has no filter.
      throw EKSCException(kKsBadCondition);
  }
  if (type_ == 1 || type_ == 5 || type_ == 8 || type_ == 11) {
    // Types 1 and 8 leave out their bounds, 5 and 11 include them. From 7 to 7, type 1 can match
    // nothing while type 5 still matches 7; from 8 to 7 both are empty. The negated types then
    // match every value, so their range is dropped by type_ 0. A mask's prefix range arrives here
    // as type 5.
    const int c = compare_(value1_, value2_);
    if ((type_ == 1 && c >= 0) || (type_ == 5 && c > 0)) empty_ = true;
    if ((type_ == 8 && c >= 0) || (type_ == 11 && c > 0)) type_ = 0;
  }
}

void tSearchData::SetPattern(tTab& t, int32_t kind, const void* text) {
  // The mask is prepared for the whole key: a mask as long as the key then
  // matches exactly that value.
  const int32_t length = detail_->KeyLength;
  // Reading stops at kMaxKeyFieldLength bytes if no zero comes earlier.
  std::string mask(static_cast<const char*>(text),
                   strnlen(static_cast<const char*>(text), kMaxKeyFieldLength));
  mask_ = CreateTestMask(mask);
  const bool anyCase = kind == 14;
  mask_->Prepare(mask, length, anyCase ? 1 : 0);
  // Cut to the key length, or the padding sizes computed below would wrap around.
  const std::string prefix = mask_->Prefix.substr(0, static_cast<size_t>(length));
  if (prefix.empty()) {
    // Without a fixed prefix there is no range to narrow the search: type_ stays 0 and each value
    // must go through the filter.
    filter_ = mask_->AllMatch || !mask_->TestFixedData
                  ? tFilterMethod::Bind<&tSearchData::PassAll>(this)
                  : tFilterMethod::Bind<&tSearchData::MaskWhole>(this);
    postFilter_ = filter_;
    return;
  }
  // The range of the prefix: followed by the least bytes, then by the
  // greatest.
  text1_ = prefix + std::string(static_cast<size_t>(length) - prefix.size(), '\0');
  // For key length 4 and prefix "AB" the range runs from "AB" with two 0x00 bytes to "AB" with two
  // 0xFF bytes.
  text2_ = prefix + std::string(static_cast<size_t>(length) - prefix.size(), '\xFF');
  if (anyCase) {
    const auto n = static_cast<uint32_t>(prefix.size());
    // Only the prefix bytes are converted, not the padding. For "Ab" the bounds begin with "AB"
    // and "ab", so in plain byte order the range also takes in keys such as "Zz"; the mask has to
    // sort those out.
    if (t.CaseUp() != nullptr) t.CaseUp()(text1_.data(), n);
    if (t.CaseLow() != nullptr) t.CaseLow()(text2_.data(), n);
  }
  value1_ = text1_.data();
  value2_ = text2_.data();
  type_ = 5;
  if (mask_->AllMatch) {
    // The range alone decides here, and postFilter_ stays as Reset left it.
    filter_ = tFilterMethod::Bind<&tSearchData::amCmpIn_Range>(this);
    return;
  }
  filter_ = tFilterMethod::Bind<&tSearchData::MaskWhole>(this);
  if (anyCase) {
    // Lying in the range does not prove that a key begins with the prefix in some spelling, so the
    // whole mask is tested again.
    postFilter_ = filter_;
    if (const auto* wild = dynamic_cast<tWCTestMask*>(mask_.get()); wild != nullptr) {
      // One class for each prefix character, in order, so the list is as long as the prefix after
      // its cut to the key length.
      for (const char c : prefix) prefixClasses_.push_back(WildCaseClass(c));
      // "text*": a key that begins with one of the prefix's spellings is a
      // match, so the entries the seeks find need no test of their own (a
      // look-up's short prefix finds thousands).
      spellingsDecide_ = wild->Rest() == std::string("\x01*", 2) && prefix == mask_->Prefix &&
                         prefix.find('^') == std::string::npos;
    }
  } else if (mask_->TestPFFixedData) {
    // With exact case the range already fixes the prefix, so only the rest of the mask is left to
    // test. If the mask offers no such test, postFilter_ stays unset.
    postFilter_ = tFilterMethod::Bind<&tSearchData::MaskAfterPrefix>(this);
  }
}

int32_t tSearchData::MaskWhole(const void* v) {
  return mask_->TestFixedData(static_cast<const char*>(v));
}

int32_t tSearchData::MaskAfterPrefix(const void* v) {
  return mask_->TestPFFixedData(static_cast<const char*>(v));
}

int32_t tSearchData::PassAll(const void*) { return 1; }
int32_t tSearchData::amCmpBetween(const void* v) { return A(v) > 0 && B(v) < 0 ? 1 : 0; }
// The flip works because the positive test returns exactly 0 or 1; amCmpNot_In_Range relies on the
// same.
int32_t tSearchData::amCmpNot_Between(const void* v) { return amCmpBetween(v) ^ 1; }
int32_t tSearchData::amCmpEqual(const void* v) { return A(v) == 0 ? 1 : 0; }
int32_t tSearchData::amCmpNot_Equal(const void* v) { return A(v) != 0 ? 1 : 0; }
int32_t tSearchData::amCmpGreat(const void* v) { return A(v) > 0 ? 1 : 0; }
int32_t tSearchData::amCmpNot_Great(const void* v) { return A(v) <= 0 ? 1 : 0; }
int32_t tSearchData::amCmpLess(const void* v) { return A(v) < 0 ? 1 : 0; }
int32_t tSearchData::amCmpNot_Less(const void* v) { return A(v) >= 0 ? 1 : 0; }
int32_t tSearchData::amCmpIn_Range(const void* v) { return A(v) >= 0 && B(v) <= 0 ? 1 : 0; }
int32_t tSearchData::amCmpNot_In_Range(const void* v) { return amCmpIn_Range(v) ^ 1; }
