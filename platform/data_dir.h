// Where the installed data files (the help file, the printer definitions)
// are: the directory compiled in when it exists, else the data folder of a
// build tree beside the running executable (build/app/kestra -> build/data).
#pragma once

#include <string>

namespace kestra {

std::string findDataDir(const std::string& compiledDir);

}  // namespace kestra
