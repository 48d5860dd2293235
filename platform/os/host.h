// The computer as the network knows it: its name and its addresses.
#pragma once

#include <string>
#include <vector>

namespace os {

// The computer's host name ("" when the system does not tell).
std::string HostName();
// The numeric addresses (IPv4 and IPv6) of the interfaces that are up,
// loopback excluded, in the system's order.
std::vector<std::string> NetworkAddresses();

}  // namespace os
