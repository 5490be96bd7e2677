// The one open form (to be completed by the form document work).
#pragma once

namespace kestra {

struct FormDocument {
    int width = 80;
};

}  // namespace kestra
