// `TPGStream`: a stream that cuts its size into pages and moves its bytes
// page by page through two abstract operations, ReadPage and WritePage. The
// page cache (cache_stream.h) is its one descendant.
//
// Page geometry: size = (PageCount - 1) * PageSize + LastPageBytes; an empty
// stream has one page of 0 bytes. A position P lies in page P div PageSize at
// offset P mod PageSize.
#pragma once

#include <cstdint>

#include "core/streams/stream_wrapper.h"

// One page operation: Count bytes (never more than what is left in the
// page) at byte Offset of page Page.
struct tPageRequest {
  int32_t Count = 0;
  int64_t Page = 0;
  int32_t Offset = 0;
};

class TPGStream : public TStreamWrapper {
  KALO_CLASS(TPGStream, TStreamWrapper)
 public:
  // Base as for TStreamWrapper; the geometry starts as one empty page of
  // PageSize 0 until a descendant sets it.
  explicit TPGStream(TStream* Base = nullptr) : TStreamWrapper(Base) {}

  int32_t PageSize() const { return pageSize_; }
  int64_t PageCount() const { return pageCount_; }
  int32_t LastPageBytes() const { return lastPageBytes_; }

  // The size from the page geometry.
  int64_t GetSize() override;
  // The page geometry for NewSize.
  void SetSize(int64_t NewSize) override;
  // Reads up to the end through ReadPage. A position at or beyond the end
  // reads nothing; a negative position raises EStreamError "Страница
  // отсутствует".
  int32_t Read(void* Buffer, int32_t Count) override;
  // Writes through WritePage, first growing the geometry when the write ends
  // beyond the size; returns Count. A negative position raises as Read.
  int32_t Write(const void* Buffer, int32_t Count) override;

  virtual void ReadPage(const tPageRequest& Request, void* Buffer) = 0;
  virtual void WritePage(const tPageRequest& Request, const void* Buffer) = 0;
  // The page geometry for the size plus N.
  virtual void Extend(int64_t N);

 protected:
  void SetPageSize(int32_t Value) { pageSize_ = Value; }
  // Sets PageCount and LastPageBytes for a size of Size bytes.
  void SetGeometry(int64_t Size);
  // The bytes of page Page: LastPageBytes for the last page, else PageSize.
  int32_t PageBytes(int64_t Page) const;
  // The request for position P; false when P lies outside 0 .. size - 1.
  bool RequestFor(int64_t P, tPageRequest& Request);
  // Moves Count bytes from position Start page by page through `step`
  // (request, bytes done so far), setting the position after each page.
  template <class Step>
  void Walk(int64_t Start, int64_t Count, Step&& step);

 private:
  int32_t pageSize_ = 0;
  int64_t pageCount_ = 1;
  int32_t lastPageBytes_ = 0;
};
