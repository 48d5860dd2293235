/*
 * One RegisterClasses call covers the field and table spec factories together with the join and
 * sort classes and their items.
 */
#include "descriptions/components/common_registration.h"

#include "descriptions/components/fields_layout.h"
#include "descriptions/components/table_factory.h"

void RegisterCommonClasses() {
  RegisterClasses({TFieldSpecFactory::StaticClass(), TJoinInfo::StaticClass(),
                   tJoinItem::StaticClass(), TSortInfo::StaticClass(), tSortItem::StaticClass(),
                   TTableSpecFactory::StaticClass()});
}
