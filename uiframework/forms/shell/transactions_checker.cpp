/*
 * A repeated call adds nothing while the earlier checker lives; the safe reference, kept for the
 * whole process, tells whether it does.
 */
#include "uiframework/forms/shell/transactions_checker.h"

#include "core/refs/safe_ref.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/db_transactions.h"

void StartTransactionsStateChecker() {
  // Cleared when the checker goes with its application.
  static TSafeRef* current = new TSafeRef;
  if (!ApplicationExists() || current->Assigned()) return;
  current->set_Instance(
      new TIdleTransactionsStateChecker(Application()->IdleManager(), Application()));
}
