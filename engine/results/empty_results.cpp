/*
 * Builds a result that has a kind, columns and perhaps a snapshot but no rows. The element and
 * table counts pick the kind, with oneTable deciding for a single table; value columns go in
 * before table columns, and the first table decides which snapshot fits. A local owner holds the
 * result throughout, so an early return frees it and leaves out null.
 */
#include "engine/results/empty_results.h"

#include <cstring>
#include <string>

#include "engine/api/api_call.h"
#include "engine/results/photo_results.h"
#include "engine/results/req_result.h"
#include "engine/results/results_api.h"

tKsStatus ksCreateEmptyMAB(tReqResult*& out, const ELEMENT* elements, int32_t elementCount,
                           const tTabHandle* tables, int32_t tableCount, tReqResult* const* photos,
                           int32_t photoCount, bool oneTable) {
  out = nullptr;
  return KsApiCall([&]() -> tKsStatus {
    // Rows of values may stand without tables (values built by the caller).
    if (elementCount < 1 && (tableCount < 1 || tables == nullptr)) return kKsBadOperand;
    // A count without an array is taken as zero: with two elements, null tables and tableCount 3,
    // the kind is kResValues and the table loop does not run.
    if (tables == nullptr) tableCount = 0;
    const int32_t kind = elementCount > 0 ? kResValues
                         : tableCount > 1 ? kResRows
                         : oneTable       ? kResRecordSet
                                          : kResList;
    auto r = MakeOwned<tReqResult>();
    r->SetKind(kind);
    for (int32_t i = 0; i < elementCount; ++i) {
      const ELEMENT& e = elements[i];
      r->AddSrcElement(e.Type, e.Size, std::string(e.Name, strnlen(e.Name, sizeof e.Name)));
    }
    tTab* first = nullptr;
    for (int32_t i = 0; i < tableCount; ++i) {
      tTab* t = nullptr;
      const tKsStatus st = amTestTableHandle(tables[i], 0, t);
      if (st != kKsOk) return st;
      if (first == nullptr) first = t;
      // Record numbers stand for the table only in a record set; elsewhere
      // its rows hold record handles.
      r->AddTable(tables[i], kind == kResRecordSet, t->Name());
    }
    if (photoCount > 0) {
      tReqResult* source = photos[0];
      if (source == nullptr) {
        tPhotoRef photo;
        const tKsStatus st = tTablePhoto::Make(*first, photo);
        if (st != kKsOk) return st;
        r->SetPhoto(std::move(photo));
      } else if (source->Photo() == nullptr) {
        return kKsNoResults;
      } else if (&source->Photo()->Table() != first) {
        return kKsOtherTable;
      } else {
        r->SetPhoto(source->Photo());
      }
    }
    const tKsStatus st = r->MakeEmpty();
    // The caller becomes the owner only after MakeEmpty succeeds; otherwise r still destroys the
    // result.
    if (st == kKsOk) out = r.release();
    return st;
  });
}
