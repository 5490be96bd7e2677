// A printer without commands: text, and the head movements of the control
// codes every printer knows. Escape sequences are skipped: a sequence of
// the definition whole, any other as ESC and the byte after it.
#include <algorithm>

#include "models/preview/printer_head.h"
#include "models/print/control_codes.h"

namespace kestra::preview {

namespace {

using namespace ControlCode;

class PlainReader : public LanguageReader {
  public:
    PlainReader(PrinterHead& head, std::vector<std::string> knownSequences)
        : LanguageReader(head), knownSequences_(std::move(knownSequences)) {
        head_.applyPageLength(head_.paper().length);
        head_.x = head_.leftMargin;
        head_.lineTop = TopOfForm;
    }

    size_t step(size_t pos) override {
        const uint8_t c = head_.at(pos);
        switch (c) {
            case Cr:
                head_.carriageReturn();
                break;
            case Lf:
                // A bare LF ends a line of a text file too.
                head_.carriageReturn();
                head_.lineFeed(head_.lineSpacing);
                break;
            case Ff:
                head_.carriageReturn();
                head_.formFeed();
                break;
            case Bs:
                head_.backspace(head_.charWidth());
                break;
            case Ht:
                head_.horizontalTab();
                break;
            case Esc:
                return skipEscape(pos);
            default:
                if (c >= ' ') head_.print(c);
                break;
        }
        return pos + 1;
    }

  private:
    size_t skipEscape(size_t pos) {
        const auto rest = head_.rest(pos);
        for (const std::string& seq : knownSequences_) {
            if (seq.size() <= rest.size() &&
                std::equal(seq.begin(), seq.end(), rest.begin(),
                           [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; })) {
                return pos + seq.size();
            }
        }
        return head_.skipCommand(pos, 2);
    }

    // The definition's control strings, longest first.
    std::vector<std::string> knownSequences_;
};

}  // namespace

std::unique_ptr<LanguageReader> makePlainReader(PrinterHead& head,
                                                std::vector<std::string> knownSequences) {
    return std::make_unique<PlainReader>(head, std::move(knownSequences));
}

}  // namespace kestra::preview
