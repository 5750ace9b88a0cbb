// The computer's power: its batteries' charge and whether it runs on mains, as
// the kernel's power-supply folder tells it.
#pragma once

#include <string>

namespace platform {

// Where the kernel lists the power supplies, one folder each.
inline constexpr const char* powerSupplyFolder = "/sys/class/power_supply";

struct PowerStatus {
    bool hasBattery = false;
    int percent = 0;  // charge of the system batteries, 0-100
    int mains = -1;   // 1 on mains, 0 offline, -1 unknown
};

// The status read from a folder laid out as /sys/class/power_supply. Batteries
// of a mouse or keyboard (scope "Device") do not count.
PowerStatus readPowerStatus(const std::string& supplyFolder = powerSupplyFolder);

}  // namespace platform
