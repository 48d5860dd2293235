// Posting a dataset so that an error raised while posting is first offered
// to the application: handlers of "B6D6WTL1A" (the duplicate-key handling of
// the record input layer is one) may deal with it, for instance with a
// dialog of their own, and declare it handled; then it does not propagate.
// The action is a closure, so the same wrapper serves a plain post and the
// pre-posting of master records.
#pragma once

#include <string_view>

#include "core/refs/safe_ref.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/interface.h"

class IPostClosure : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{019CBC61-11AB-4ED3-83D9-6F3B6AC27306}");
  static constexpr std::string_view Name = "IPostClosure";
  virtual void Execute(TDataSet* DataSet) = 0;
};

class IPostWrapper : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{AF0BB023-EEAF-4F15-B4DC-1962CB056347}");
  static constexpr std::string_view Name = "IPostWrapper";
  // Requires the dataset to exist still (contract). Runs the closure; an
  // Exception it raises goes to kEvHandlePostError first and propagates
  // unchanged unless a handler set Handled. Anything else propagates at
  // once.
  virtual void Execute() = 0;
  // Nil once the dataset was freed.
  virtual TDataSet* GetDataSet() = 0;
};

// A post failed (application list; data: TEvent_HandlePostError; no
// default). A handler that deals with the error sets Handled.
inline constexpr std::string_view kEvHandlePostError = "B6D6WTL1A";
struct TEvent_HandlePostError {
  IPostWrapper* PostWrapper = nullptr;
  Exception* Error = nullptr;
  bool Handled = false;
};

class TPostWrapper : public TInterfacedObject, public IPostWrapper {
  KALO_CLASS(TPostWrapper, TInterfacedObject)
 public:
  TPostWrapper(TDataSet* DataSet, ComPtr<IPostClosure> Closure);
  ~TPostWrapper() override;

  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IPostWrapper>(this, iid, out);
  }
  void Execute() override;
  TDataSet* GetDataSet() override { return dataSet_->InstanceAs<TDataSet>(); }

 private:
  TSafeRef* dataSet_;
  ComPtr<IPostClosure> closure_;
};

// Posts the dataset.
class TPostClosure : public TInterfacedObject, public IPostClosure {
  KALO_CLASS(TPostClosure, TInterfacedObject)
 public:
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IPostClosure>(this, iid, out);
  }
  void Execute(TDataSet* DataSet) override { DataSet->Post(); }
};

ComPtr<IPostWrapper> CreatePostWrapper(TDataSet* DataSet, ComPtr<IPostClosure> Closure);
// A wrapper with a TPostClosure, executed at once.
void WrappedPost(TDataSet* DataSet);
