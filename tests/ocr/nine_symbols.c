/* A stand-in engine library for the binding's tests: every entry point the
   binding looks up but TessBaseAPIProcessPages, so a library that lacks one
   of them can be offered to it. None is ever called. */
void* TessBaseAPICreate(void) { return 0; }
void TessBaseAPIDelete(void* h) { (void)h; }
int TessBaseAPIInit3(void* h, const char* p, const char* l) { (void)h; (void)p; (void)l; return -1; }
void TessDeleteText(const char* t) { (void)t; }
void TessBaseAPISetImage(void* h, const unsigned char* d, int w, int he, int b, int l) {
  (void)h; (void)d; (void)w; (void)he; (void)b; (void)l;
}
void TessBaseAPISetRectangle(void* h, int l, int t, int w, int he) {
  (void)h; (void)l; (void)t; (void)w; (void)he;
}
int TessBaseAPIRecognize(void* h, void* m) { (void)h; (void)m; return -1; }
char* TessBaseAPIGetUTF8Text(void* h) { (void)h; return 0; }
void TessBaseAPISetPageSegMode(void* h, int m) { (void)h; (void)m; }
void TessBaseAPISetImage2(void* h, void* p) { (void)h; (void)p; }
