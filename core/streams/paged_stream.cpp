// Page geometry and the page-by-page read and write loops.
#include "core/streams/paged_stream.h"

#include <algorithm>

#include "core/streams/page_walk.h"

namespace {

[[noreturn]] void RaiseNoPage() { throw EStreamError("Страница отсутствует"); }

}  // namespace

int64_t TPGStream::GetSize() { return (pageCount_ - 1) * pageSize_ + lastPageBytes_; }

void TPGStream::SetSize(int64_t NewSize) { SetGeometry(NewSize); }

void TPGStream::Extend(int64_t N) { SetGeometry(GetSize() + N); }

void TPGStream::SetGeometry(int64_t Size) {
  if (pageSize_ == 0) {
    pageCount_ = 1;
    lastPageBytes_ = 0;
    return;
  }
  pageCount_ = Size / pageSize_;
  lastPageBytes_ = static_cast<int32_t>(Size % pageSize_);
  if (lastPageBytes_ == 0 && pageCount_ > 0) {
    lastPageBytes_ = pageSize_;
  } else {
    ++pageCount_;
  }
}

int32_t TPGStream::PageBytes(int64_t Page) const {
  return Page == pageCount_ - 1 ? lastPageBytes_ : pageSize_;
}

bool TPGStream::RequestFor(int64_t P, tPageRequest& Request) {
  if (P < 0 || P >= GetSize()) return false;
  Request.Page = P / pageSize_;
  Request.Offset = static_cast<int32_t>(P % pageSize_);
  Request.Count = PageBytes(Request.Page) - Request.Offset;
  return true;
}

template <class Step>
void TPGStream::Walk(int64_t Start, int64_t Count, Step&& step) {
  const bool walked = WalkPages<tPageRequest>(
      Start, Count, [this](int64_t p, tPageRequest& r) { return RequestFor(p, r); },
      [&](const tPageRequest& r, int64_t done) {
        step(r, done);
        SetPosition(Start + done + r.Count);
      });
  if (!walked) RaiseNoPage();
}

int32_t TPGStream::Read(void* Buffer, int32_t Count) {
  int64_t pos = Position();
  if (pos < 0) RaiseNoPage();
  const int32_t n =
      static_cast<int32_t>(std::clamp<int64_t>(GetSize() - pos, 0, std::max(Count, 0)));
  auto* out = static_cast<char*>(Buffer);
  Walk(pos, n, [&](const tPageRequest& r, int64_t done) { ReadPage(r, out + done); });
  return n;
}

int32_t TPGStream::Write(const void* Buffer, int32_t Count) {
  int64_t pos = Position();
  if (pos < 0) RaiseNoPage();
  if (Count <= 0) return 0;
  const int64_t growth = pos + Count - GetSize();
  if (growth > 0) Extend(growth);
  const auto* in = static_cast<const char*>(Buffer);
  Walk(pos, Count, [&](const tPageRequest& r, int64_t done) { WritePage(r, in + done); });
  return Count;
}
