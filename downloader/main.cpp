// The program kalo-downloader: fetches updates of the system from the update
// source and hands them over for installation (downloader/start/).
#include "downloader/start/downloader_start.h"

int main(int argc, char** argv) { return DownloaderMain(argc, argv); }
