// Checking the file of kestra FILE.
#include "shell/start_file.h"

#include <system_error>

#include "platform/dos/dos.h"

namespace kestra {

// Checks run in order and the first failure returns its reason; `out` is written only after the
// last one, so a refused file leaves it untouched.
std::string checkStartFile(const std::filesystem::path& file, StartFile& out) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    // `status` follows links, so a dangling link ends here too.
    if (ec || !fs::exists(status)) return file.string() + ": no such file";
    if (fs::is_directory(status))
        return file.string() + " is a directory; start kestra in it to see its forms";
    if (!fs::is_regular_file(status)) return file.string() + " is not a file";
    const std::string name = file.filename().string();
    const std::string dosName = dosname::upper(name);
    // The dot is tested separately: README is refused for lacking one.
    if (!dosname::fits83(dosName) || dosName.find('.') == std::string::npos)
        return name +
               " is not a DOS 8.3 name (up to 8 characters, a dot and up to 3, without blanks "
               "or \" * + , / : ; < = > ? [ \\ ] |): Kestra opens only such files; copy it to "
               "one, e.g. FORM.FM_";
    // Made absolute first, because a bare FORM.FM_ has an empty parent path.
    const fs::path absolute = fs::absolute(file, ec);
    if (ec) return file.string() + ": " + ec.message();
    out.directory = absolute.parent_path();
    out.name = dosName;
    return {};
}

}  // namespace kestra
