// What kestra-fill tells its user on standard error: the problems found in
// the input (the first ones listed, the rest counted), and the progress of
// a long run on a terminal.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace kestra::fill {

// The name every message starts with.
inline constexpr const char* Program = "kestra-fill";
// A message's last line when nothing was written, or printed.
inline constexpr const char* NothingWritten = "nothing was written";
inline constexpr const char* NothingPrinted = "nothing was printed";

// The problems found: the first ones listed, the rest counted, so that a
// file of a million bad records costs no more memory than one of twenty.
class Problems {
  public:
    void add(std::string text);
    bool any() const { return count_ > 0; }
    // Each problem listed, then the count of the rest and `nothing`.
    void report(std::ostream& err, const char* nothing) const;

  private:
    std::vector<std::string> list_;
    size_t count_ = 0;
};

// "done / total" on one line of a terminal, written again as the count
// grows by a thousandth of the total, and ended when the work is.
class Progress {
  public:
    Progress(std::ostream& err, bool on, size_t total, const char* what)
        : err_(err), on_(on && total > 0), total_(total), what_(what) {}
    ~Progress() { end(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void step(size_t done);
    // Ends the line, so that a message after it starts on its own.
    void end();

  private:
    std::ostream& err_;
    bool on_;
    size_t total_;
    const char* what_;
    size_t last_ = 0;
    bool shown_ = false;
};

}  // namespace kestra::fill
