#include "platform/data_dir.h"

#include <filesystem>

namespace kestra {

std::string findDataDir(const std::string& compiledDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!compiledDir.empty() && fs::is_directory(compiledDir, ec)) return compiledDir;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path beside = exe.parent_path().parent_path() / "data";
        if (fs::is_directory(beside, ec)) return beside.string();
    }
    return compiledDir;
}

}  // namespace kestra
