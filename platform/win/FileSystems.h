#pragma once
// The file systems mounted on the machine: what a drive list offers.
#include <string>
#include <vector>

// Root paths of the mounted, ready file systems ("/" first), without
// duplicates.
std::vector<std::string> MountedFileSystems();
