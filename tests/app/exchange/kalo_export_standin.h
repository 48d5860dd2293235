// The stand-in export package of the guest domain's export tests, extended
// by what the program's exporters read back, and a database with the demo's
// registrations beside the export's tables.
#pragma once

#include <string>

#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/guestdomain/export/export_fixture.h"

namespace kalotest {

// The stand-in, extended: its notifications are XML with an empty digest
// element; without "Keys" it takes each type's registrations of the period
// through "KaloPythonUtils", as the real package does; "NoDigest" leaves the
// digest element out; "InvalidScans" lists the
// types that report registrations without scans; "Hotel" is the count
// ExportHotel reports (with an archive when above 0).
inline const std::string kKaloPackageMain = std::string(exporttest::kPackageMain) + R"(

_Standin = TMainExporter

class TMainExporter(_Standin):
    def __init__(self, params):
        # What a run of the program's own exporters does not pass.
        params.setdefault('Trace', os.path.join(os.path.dirname(params['LogFileName']), 'trace.txt'))
        params.setdefault('OwnerId', 'OWN')
        params.setdefault('Stamp', os.path.basename(os.path.normpath(params['ExportDirName'])))
        params.setdefault('Prefixes', {'ExportMigCase': 'MigCs', 'ExportEditMigCase': 'MigCsEdit',
                                       'ExportUnregMigCase': 'UnregCs', 'ExportForm5Case': 'Form5'})
        self.selecting = 'Keys' not in params
        _Standin.__init__(self, params)
        self.ErrorCount = 0
        self.HasInvalidScans = False

    def _write(self, prefix, keys):
        p = self.p
        for k in keys:
            name = '%s%sW%dW#W%sW.xml' % (prefix, p['Stamp'], k, p['OwnerId'])
            signature = '' if p.get('NoDigest') else '  <ds:Signature><ds:DigestValue/></ds:Signature>\n'
            with open(os.path.join(p['ExportDirName'], name), 'w', encoding='utf-8') as f:
                f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                        '<notification xmlns:ds="http://www.w3.org/2000/09/xmldsig#">\n'
                        '  <key>%d</key>\n  <hotel>Гостиница &amp; "Центральная"</hotel>\n'
                        '%s</notification>\n' % (k, signature))

    def _select(self, name):
        import KaloPythonUtils
        p = self.p
        period = (p['LoDate'], p['LoTime'], p['HiDate'], p['HiTime'])
        if name == 'ExportForm5Case':
            table, key = KaloPythonUtils.SelectFromRegRFForExport(*period), 'КодРегРФ'
        else:
            kind = {'ExportMigCase': 2, 'ExportEditMigCase': 5, 'ExportUnregMigCase': 3}[name]
            table, key = KaloPythonUtils.SelectFromRegistryForExport(kind, *period), 'КодРегистр'
        keys = []
        for i in range(1, table.Count + 1):
            table.ItemGet(i)
            keys.append(table.Rec.FieldByName(key).AsInteger)
        p.setdefault('Keys', {})[name] = keys

    def _export(self, name, last):
        if self.selecting:
            self._select(name)
        count = _Standin._export(self, name, last)
        self.ErrorCount = len(self.ExportErrors)
        self.HasInvalidScans = name in self.p.get('InvalidScans', [])
        return count

    def ExportHotel(self):
        p = self.p
        self._trace('hotel %d %d %d %d' % (p['LoDate'], p['LoTime'], p['HiDate'], p['HiTime']))
        count = p.get('Hotel', 0)
        if count > 0:
            with open(os.path.join(p['ExportDirName'], 'hotel%s.zip' % p['Stamp']), 'wb') as f:
                f.write(b'PK' + b'h' * 98)
        self.ExportErrors = []
        return count
)";

// The export's tables with the demo's registrations beside them.
inline void DescribeWithRegistrations(TSchemaDef* d) {
  exporttest::DescribeTables(d);
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
}

}  // namespace kalotest
