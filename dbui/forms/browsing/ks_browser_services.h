// What browsers over engine connections get from the database services:
// their footer sums (one TKSCalculateSumFields per browser, dying with it),
// the code commands of codifiers, and the path under which edit-form
// layouts are kept per station and user.
#pragma once

#include "core/bus/sbase_class.h"

class TTableBrowser;

class TKSCalculateSumFields : public TSBaseClass {
  KALO_CLASS(TKSCalculateSumFields, TSBaseClass)
 public:
  // Answers the browser's "C3XJLFXZH" and dies with the browser.
  explicit TKSCalculateSumFields(TTableBrowser* Browser);
  TTableBrowser* Browser() const { return browser_; }

 private:
  void hnd_CalcSumFields(TComEvent& Event);
  TTableBrowser* browser_;
};

// Installs (true) or removes the handler of "GFQK08AMF" that gives every
// browser its sum calculator.
void InstallKSCalculateSumFields(bool Install);
// Installs (true) or removes the handler of "GFQK08AMF" that gives the grid
// of every browser over a codifier its engine code commands (after the
// framework's own handlers).
void InstallKsCodeView(bool Install);
// Installs (true) or removes the answer to "8JAW0L2WS" for engine
// connections: "\<station>\<user>\Form_<form>".
void InstallKSEditFormLayoutPath(bool Install);
