// The pages of a picture held as bytes: a TIFF page by page through
// libtiff, any other format Qt reads (the frames of a GIF, the images of an
// icon) through its image reader; a picture of one image has one page.
#pragma once

#include <QImage>
#include <memory>
#include <string>

class TPicturePages {
 public:
  // Bytes must outlive the reader.
  explicit TPicturePages(const std::string& Bytes);
  ~TPicturePages();
  TPicturePages(const TPicturePages&) = delete;
  TPicturePages& operator=(const TPicturePages&) = delete;

  // 0 when the bytes hold no picture that can be read.
  int Count() const { return count_; }
  // Page Index (from 0); a null image when it cannot be read.
  QImage Page(int Index);

 private:
  struct State;
  std::unique_ptr<State> state_;
  int count_ = 0;
};
