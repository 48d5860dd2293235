// The page walk shared by the paged streams: a transfer of `count` units from
// `position` cut into one request per page.
#pragma once

#include <algorithm>
#include <cstdint>

// `locate(position, request)` fills the request for a position (its Page and
// Offset, and in Count what is left of that page), or answers false when the
// position lies outside the stream. `step(request, done)` moves request.Count
// units that start `done` units into the caller's buffer. Returns false when
// a position could not be located; the steps before it have run.
template <class Request, class Locate, class Step>
bool WalkPages(int64_t position, int64_t count, Locate&& locate, Step&& step) {
  for (int64_t done = 0; done < count;) {
    Request request;
    if (!locate(position + done, request)) return false;
    request.Count =
        static_cast<decltype(request.Count)>(std::min<int64_t>(request.Count, count - done));
    step(request, done);
    done += request.Count;
  }
  return true;
}
