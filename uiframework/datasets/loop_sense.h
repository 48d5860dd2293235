// The meaning text of a dataset's current record, built from the record
// datasets of the system's own DBMS: the display texts of its meaning fields
// in field order, where a meaning field that refers to another table is
// replaced by the meaning text of the referenced record (read by key through
// the dataset's connection). The object-description handler uses it when the
// connection offers no SQL support (see object_descriptions_gen.h for the
// SQL form, whose text it matches but for the commas).
#pragma once

#include <string>

#include "platform/classes/dataset.h"

// Text := the texts of DataSet's meaning fields, skipping fields without a
// field spec and every field named KeyFieldName (exactly, at every level).
// Parts are separated by " "; a referenced record's text follows the text
// before it after ", ". Each reference (referenced table and field) is
// followed once: met again, it ends the walk of the record it is met in, so
// references in a circle end. Errors of the look-ups pass on.
void LoopSense(TDataSet* DataSet, const std::string& KeyFieldName, std::string& Text);
