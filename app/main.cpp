// The program Kalo: the front desk of a hotel.
#include "app/kalo_program.h"

int main(int argc, char** argv) { return KaloMain(argc, argv); }
