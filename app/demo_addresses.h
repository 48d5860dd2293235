// The addresses of the demo database: a small extract of the address
// register made up for the demonstration (one federal city and one region
// with a city, their districts and streets), the types of house-number
// modifiers, and the hotel's own address.
#pragma once

class TMeridDB_Connection;

// Writes them into the new demo database's empty tables.
void FillDemoAddresses(TMeridDB_Connection* Connection);
