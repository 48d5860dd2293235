/*
 * Carries the master source and field name of a dataset limit through a component that publishes
 * them as properties. SetLimit copies them from an existing limit and SetupLimit writes them into
 * a limit, while NewDataSetLimitFactory picks the component class for a given limit and fills it.
 */
#include "uiframework/requests/dataset_limit_factories.h"

#include "platform/classes/dataset.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/requests/dataset_limits.h"

void tADataSetLimitFactory::SetLimit(tLimit* Limit) {
  TAbstractLimitFactory::SetLimit(Limit);
  auto* limit = dynamic_cast<tADataSetLimit*>(Limit);
  // A limit of another class leaves the stored source and name as they were.
  if (limit == nullptr) return;
  master_ = limit->MasterDataSource();
  fieldName_ = limit->MasterFieldName();
}

void tADataSetLimitFactory::SetupLimit(tLimit*& Limit, TCustomConnection* Connection) {
  // The kind's own flags survive whatever the stream says.
  const bool isSet = Limit->HasFlag(lfVirtual);
  TAbstractLimitFactory::SetupLimit(Limit, Connection);
  // Has to follow the inherited call, which may change the flags; lfVirtual returns to its value
  // on entry and lfOnCall is set regardless.
  Limit->SetFlag(lfVirtual, isSet);
  Limit->SetFlag(lfOnCall, true);
  auto* limit = dynamic_cast<tADataSetLimit*>(Limit);
  if (limit == nullptr) return;
  limit->SetMasterFieldName(fieldName_);
  limit->SetMasterDataSource(master_);
}

tLimit* tDataSetValueLimitFactory_1v::CreateLimit() {
  return new tDataSetValueLimit(0, "", nullptr, nullptr);
}

tLimit* tDataSetLimitFactory_1v::CreateLimit() {
  return new tDataSetLimit(0, "", nullptr, nullptr);
}

KALO_PUBLISHED(tADataSetLimitFactory) {
  p.Property("MasterDataSource", &tADataSetLimitFactory::MasterDataSource,
             &tADataSetLimitFactory::SetMasterDataSource);
  p.Property("FieldName", &tADataSetLimitFactory::FieldName, &tADataSetLimitFactory::SetFieldName);
}

TComponent* NewDataSetLimitFactory(TObject* Obj, TComponent* Owner) {
  auto* limit = dynamic_cast<tLimit*>(Obj);
  if (limit == nullptr) return nullptr;
  tADataSetLimitFactory* made = nullptr;
  // The class name must match in full, apart from case, so a limit of a derived class gets no
  // factory.
  if (SameText(limit->ClassName(), "tDataSetLimit")) made = new tDataSetLimitFactory_1v();
  if (SameText(limit->ClassName(), "tDataSetValueLimit")) made = new tDataSetValueLimitFactory_1v();
  if (made == nullptr) return nullptr;
  // The limit is read inside the callback, once the factory is handed to PlaceFactory with its
  // owner.
  return PlaceFactory(made, Owner, [&](tADataSetLimitFactory* f) { f->SetLimit(limit); });
}

std::vector<TClass> DataSetLimitFactoryClasses() {
  return {tADataSetLimitFactory::StaticClass(), tDataSetValueLimitFactory_1v::StaticClass(),
          tDataSetLimitFactory_1v::StaticClass(), TDataSetValueLimitFactory::StaticClass(),
          TDataSetLimitFactory::StaticClass()};
}
