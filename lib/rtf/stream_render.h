// A renderer that collects its output as text instead of drawing: the body
// goes to a temporary file while rendering (reports can be long), and the
// descendant puts a header and a footer around it when the document is
// saved.
#pragma once

#include <memory>
#include <string>

#include "lib/render/render.h"
#include "platform/classes/stream.h"

class tTempFileStream;

class tAStreamRender : public tARender {
  KALO_CLASS(tAStreamRender, tARender)
 public:
  tAStreamRender();
  ~tAStreamRender() override;

  TColor BackColor = clWhite;
  TColor TextColor = clBlack;

  // Appends Text to the body (nothing for an empty text).
  void AddData(const std::string& Text);
  virtual std::string GetHeader() = 0;
  virtual std::string GetFooter() = 0;
  // Completes what is pending in the body.
  virtual void FlushRender() {}

 protected:
  // Copies the body written so far to Out.
  void WriteBodyTo(TStream& Out);
  bool BodyEmpty();

 private:
  void WriteBuffer();

  // A buffer of 64 KiB in front of the file, so that small runs do not each
  // cost a system call.
  std::string buffer_;
  tTempFileStream* body_ = nullptr;
};
