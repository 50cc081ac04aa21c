#pragma once

// Whether the machine has a network connection: a network interface other than the loopback
// that is up, running and has an address.
bool IsConnected();
