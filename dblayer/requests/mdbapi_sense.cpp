#include "dblayer/requests/mdbapi_sense.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/sim_table.h"
#include "descriptions/schema/sub_schema.h"

namespace mdbapi {

namespace {

// The stored bytes of field n, with one more zero byte: text keys are
// searched zero-terminated.
std::string FieldBytes(const tIARecord* record, int16_t n) {
  std::string bytes(std::max<size_t>(record->FieldLen(n), record->IntFieldLen(n)) + 1, '\0');
  record->GetField(n, bytes.data());
  return bytes;
}

// One call of GetSenseText: the text built so far and the records met.
class SenseText {
 public:
  explicit SenseText(std::string skipName) : skip_(std::move(skipName)) {}

  // The record obj starts from counts as met when its table has a main key.
  void MarkStart(TObject* obj) {
    tIARecord* record = RecordOf(obj);
    const int key = FieldByFlag(obj, kSfMain, 1);
    if (record != nullptr && key > 0) visited_.emplace(GetName(obj), FieldBytes(record, static_cast<int16_t>(key)));
  }

  void Append(TObject* obj, bool referenced, int depth) {
    tIARecord* record = RecordOf(obj);
    if (record == nullptr) return;
    tASubd* db = depth < kMaxSenseDepth ? GetOwnDataBase(obj) : nullptr;
    for (int n = 1; n <= record->FieldNum(); ++n) {
      if ((FieldFlag(obj, n) & kSfIsMean) == 0 || FieldName(obj, n) == skip_) continue;
      const std::string cls = FieldClass(obj, n);
      TSubSchema* descr = db != nullptr ? GetRefTableDescr(db, cls) : nullptr;
      if (Owned<tSimTable> ref = MakeRecord(descr)) {
        const int key = FieldNum(ref.get(), cls);
        if (key > 0 && Find(ref.get(), static_cast<int16_t>(key), FieldBytes(record, static_cast<int16_t>(n)))) {
          Append(ref.get(), true, depth + 1);
        }
        continue;
      }
      // A comma leads the first text a referenced record adds after others.
      if (!out_.empty()) {
        if (referenced) out_ += ",";
        referenced = false;
        out_ += " ";
      }
      out_ += TrimSp(FieldToStr(obj, n));
    }
  }

  const std::string& Text() const { return out_; }

 private:
  // A record of descr's table, or nil when none can be made.
  static Owned<tSimTable> MakeRecord(TSubSchema* descr) {
    if (descr == nullptr) return nullptr;
    try {
      return Owned<tSimTable>(GetDBRecord(descr));
    } catch (const EError&) {
      return nullptr;
    }
  }
  // Reads the record whose key field holds value; false when there is none
  // or it was met before in this call.
  bool Find(tSimTable* ref, int16_t key, const std::string& value) {
    if (GetFromKey(ref, key, value.data()) <= 0) return false;
    return visited_.emplace(GetName(ref), FieldBytes(ref->Record(), key)).second;
  }

  std::string skip_;
  std::string out_;
  std::set<std::pair<std::string, std::string>> visited_;
};

}  // namespace

std::string GetSenseStr(TObject* obj, const std::string& field, const void* value) {
  TSubSchema* descr = GetRefTableDescr(obj, field);
  if (descr == nullptr) return {};
  Owned<tSimTable> record(GetDBRecord(descr));
  const int key = FieldNum(record.get(), field);
  if (key <= 0 || GetFromKey(record.get(), static_cast<int16_t>(key), value) <= 0) return {};
  const int sense = FieldByFlag(record.get(), kSfIsMean, 1);
  return sense > 0 ? FieldToStr(record.get(), sense) : std::string();
}

std::string GetSenseText(TObject* obj, const std::string& skipName) {
  SenseText text(skipName);
  text.MarkStart(obj);
  text.Append(obj, false, 0);
  return text.Text();
}

}  // namespace mdbapi
