// The progress windows of database operations: a plain one and one that
// also shows the byte totals of an archive being written. Each owns its
// handler: the handler goes with the window, and the window goes when the
// progress it follows is freed.
#pragma once

#include <string>

#include "platform/widgets/forms.h"

class tProgress;
class TVCLBaseProgressHandler;

inline constexpr char kFormProgressLayoutId[] = "{E38CE081-9478-4F85-904C-508BD63A8E6A}";
inline constexpr char kFormCompressionProgressLayoutId[] = "{C4815662-5ABD-4BEE-8348-E7319D744515}";

class TfmProgress : public TForm {
  KALO_CLASS(TfmProgress, TForm)
 public:
  // Loads the layout, checks its controls and makes the handler.
  explicit TfmProgress(TComponent* AOwner = nullptr);

  tProgress* GetProgress() const;
  void SetProgress(tProgress* Progress);
  TVCLBaseProgressHandler* Handler() const { return handler_; }

 protected:
  TfmProgress(TComponent* AOwner, const char* Layout);

  TVCLBaseProgressHandler* handler_ = nullptr;  // freed with the form
};

class TfmCompressionProgress : public TfmProgress {
  KALO_CLASS(TfmCompressionProgress, TfmProgress)
 public:
  explicit TfmCompressionProgress(TComponent* AOwner = nullptr);
};

// A new progress followed by Form (caption set when given); a failure frees
// the progress and passes on. The caller owns the progress; freeing it
// frees the form.
Owned<tProgress> CreateProgress(const std::string& Caption, TfmProgress* Form);
