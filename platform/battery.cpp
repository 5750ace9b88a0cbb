/*
 * Condenses a folder of power supplies into one status: the batteries' charges are averaged, and
 * mains comes from the supplies that report whether they are online. The batteries' own states
 * decide about mains when no such report exists. A missing or malformed file reads as empty or -1
 * and leads to a fallback, not an error.
 */
#include "platform/battery.h"

#include <algorithm>
#include <fstream>

#include "platform/folders.h"

namespace platform {

namespace {

// The first line of a file of the supply, without trailing blanks; empty when
// the file is missing.
std::string readLineOf(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
        line.pop_back();
    return line;
}

// A whole number from a file of the supply, or -1.
long long numberOf(const std::string& file) {
    std::string text = readLineOf(file);
    // Eighteen digits fit in a long long, so stoll cannot overflow; a minus sign fails the digit
    // test and gives -1.
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoll(text);
}

}  // namespace

PowerStatus readPowerStatus(const std::string& supplyFolder) {
    PowerStatus status;
    int batteries = 0, percentSum = 0;
    bool mainsSeen = false, mainsOnline = false;
    int charging = 0, discharging = 0;
    for (const std::string& name : listFolder(supplyFolder).value_or(std::vector<std::string>{})) {
        const std::string supply = pathIn(supplyFolder, name) + "/";
        std::string type = readLineOf(supply + "type");
        // Batteries of a mouse or a keyboard are not the computer's.
        if (readLineOf(supply + "scope") == "Device") continue;
        if (type == "Battery") {
            // Only a plain 0 skips the battery; without the file the answer is -1 and it counts.
            if (numberOf(supply + "present") == 0) continue;
            long long percent = numberOf(supply + "capacity");
            if (percent < 0) {
                long long now = numberOf(supply + "energy_now"),
                          full = numberOf(supply + "energy_full");
                if (now < 0 || full <= 0) {
                    now = numberOf(supply + "charge_now");
                    full = numberOf(supply + "charge_full");
                }
                // Adding half of the divisor rounds to nearest: 2 of 3 gives (200 + 1) / 3 = 67.
                // Without a usable pair the battery counts as 0 percent.
                percent = now >= 0 && full > 0 ? (now * 100 + full / 2) / full : 0;
            }
            ++batteries;
            percentSum += static_cast<int>(std::clamp<long long>(percent, 0, 100));
            std::string state = readLineOf(supply + "status");
            if (state == "Discharging")
                ++discharging;
            else if (state == "Charging" || state == "Full" || state == "Not charging")
                ++charging;
        } else if (!type.empty()) {
            long long online = numberOf(supply + "online");
            if (online < 0) continue;
            mainsSeen = true;
            if (online > 0) mainsOnline = true;
        }
    }
    status.hasBattery = batteries > 0;
    // Each battery weighs the same whatever its capacity: 50 and 81 give (131 + 1) / 2 = 66.
    if (status.hasBattery) status.percent = (percentSum + batteries / 2) / batteries;
    if (mainsSeen)
        status.mains = mainsOnline ? 1 : 0;
    else if (charging > 0)
        status.mains = 1;
    else if (discharging > 0)
        status.mains = 0;
    return status;
}

}  // namespace platform
