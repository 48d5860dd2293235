// The rows of the bulk-load and update benchmarks, the same on both sides:
// ID (a permutation of 0..1000002, so unique but unsorted), CODE of 16
// (unique), NAME and NOTE of 40, blank-padded.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <string>

namespace bench {

inline constexpr size_t kGuestCode = 16;
inline constexpr size_t kGuestText = 40;

inline int32_t MixedId(int32_t i) { return static_cast<int32_t>((int64_t{i} * 48271) % 1000003); }

inline std::string Padded(std::string s, size_t length) {
  s.resize(length, ' ');
  return s;
}
inline std::string GuestCode(int32_t i) {
  return Padded("C" + std::to_string(MixedId(i) * 7 + 3), kGuestCode);
}
inline std::string GuestText(int32_t i) { return Padded("Guest " + std::to_string(i), kGuestText); }
inline const std::string& GuestNote() {
  static const std::string note = Padded("Registered at the front desk", kGuestText);
  return note;
}

// Inserts rows 0..count-1 into guests (id INTEGER, code TEXT, name TEXT,
// note TEXT) of `db`, in whatever transaction the caller holds.
inline void InsertCodedGuests(sqlite3* db, int32_t count) {
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT INTO guests VALUES (?, ?, ?, ?)", -1, &insert, nullptr) !=
      SQLITE_OK) {
    std::abort();
  }
  const std::string& note = GuestNote();
  for (int32_t i = 0; i < count; ++i) {
    const std::string code = GuestCode(i);
    const std::string name = GuestText(i);
    sqlite3_bind_int(insert, 1, MixedId(i));
    sqlite3_bind_text(insert, 2, code.data(), static_cast<int>(code.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, note.data(), static_cast<int>(note.size()), SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
}

}  // namespace bench
