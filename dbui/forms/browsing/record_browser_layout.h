// The default report of a record browser: one line for every field that
// the record's details show, its name on the left in blue italic and its
// value on the right in bold. Texts that a single line cannot show well
// (memos) and binary data get no line, nor do fields described as not
// shown in details (or not described at all).
#pragma once

class TDataSet;
class TfrxBand;
class TfrxDataSet;

// Lays the lines of DataSet's fields into Band, the values bound to the
// fields through Connector: the first line at top 1, each line as high as
// the taller of its two texts (one and a half times its font's height),
// the next below it. The band gets top 0 and the lines' total height.
void LayOutRecordLines(TfrxBand* Band, TDataSet* DataSet, TfrxDataSet* Connector);
