// The active printer definition (to be completed by the printer work).
#pragma once

#include <string>

namespace kestra {

struct PrinterProfile {
    std::string name = "PLAIN";
};

}  // namespace kestra
