// Printer profiles for tests of the pitch choices: a definition with the
// given pitch strings, as it stands right after a load.
#pragma once

#include <string>
#include <utility>

#include "models/print/printer_profile.h"

namespace kestra::test {

// " Off" shown while 10 CPI is pending, as after a load; an empty string is
// a pitch the definition does not offer (10 CPI is offered even then).
inline PrinterProfile withPitches(std::string p10, std::string p12, std::string p15) {
    PrinterProfile p;
    p.name = "TEST";
    p.pitch10 = std::move(p10);
    p.pitch12 = std::move(p12);
    p.pitch15 = std::move(p15);
    p.pendingPitch = p.pitch10;
    return p;
}

}  // namespace kestra::test
