// The framework's default answers to two questions of the data layer, the
// oldest handlers on the application list, so that higher libraries answer
// first.
#pragma once

// "RGAQGC66": the feature "DWDLZQQHQ" of a connection gets the
// application triggers (app_triggers.h).
void InstallAppTriggersFeature(bool Install);

// "HJ67PX03V": a name registered as a DB object of the connection is made a
// TDBObject owned by the record's owner, with that connection and
// definition; marked handled. Other names are left to the chain.
void InstallDBObjectDataSetDefault(bool Install);

// "L0VBSZ9XL" for a TField: the field of that name in the description of
// the field's table (found through its dataset), else the description the
// field keeps itself. Never marked handled.
void InstallFieldSpecDefault(bool Install);

// "8Y3NRH0Z0": a connection with SQL support describes the record by one
// generated query; any other reads the whole record by key and describes
// it by its meaning fields. Result tells whether the record was found.
// Never marked handled.
void InstallObjectDescriptionDefault(bool Install);
