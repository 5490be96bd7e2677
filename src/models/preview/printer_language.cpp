// Recognising the command language from the sequences a definition or a job
// contains. Each language has sequences the others do not use (or use with
// another meaning); the one with the most of them wins.
#include "models/preview/printer_language.h"

#include <algorithm>
#include <array>

#include "models/print/control_codes.h"
#include "models/print/printer_definition.h"

namespace kestra {

namespace {

using ControlCode::Dc2;
using ControlCode::Esc;

constexpr std::array<std::pair<PrinterLanguage, std::string_view>, 5> Names{{
    {PrinterLanguage::Plain, "plain"},
    {PrinterLanguage::EscP, "escp"},
    {PrinterLanguage::EscP2, "escp2"},
    {PrinterLanguage::Proprinter, "proprinter"},
    {PrinterLanguage::Pcl, "pcl"},
}};

bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

struct Scores {
    int escP = 0;   // ESC/P, either generation
    int escP2 = 0;  // only the 24-pin generation
    int proprinter = 0;
    int pcl = 0;
};

// Counts the telling sequences at every ESC of `bytes`.
void score(std::string_view bytes, Scores& s) {
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] != Esc) continue;
        const char c = bytes[i + 1];
        const char d = i + 2 < bytes.size() ? bytes[i + 2] : '\0';
        switch (c) {
            case '(':
            case ')':
                // PCL fonts and symbol sets: ESC ( s..., ESC ( 10U; ESC/P2's
                // extended commands: ESC ( ^, ESC ( C, ...
                if (d == 's' || isDigit(d)) {
                    ++s.pcl;
                } else if (c == '(') {
                    ++s.escP;
                    ++s.escP2;
                }
                break;
            case '&':
            case '*':
                if (isLower(d)) ++s.pcl;
                break;
            case '@':  // initialise
            case 't':  // character table
            case 'w':  // double height
            case 'M':  // 12 cpi
            case 'P':  // 10 cpi (the Proprinter's ESC P takes a parameter)
            case '4':  // italic (the Proprinter's top of form)
            case '!':  // master select
                ++s.escP;
                break;
            case 'g':  // 15 cpi
            case 'x':  // letter quality
            case '+':  // n/360 inch spacing
                ++s.escP;
                ++s.escP2;
                break;
            case ':':  // 12 cpi
            case '^':  // one character from the all-characters chart
                ++s.proprinter;
                break;
            case '[':
                // ESC [ @ double height and the other ESC [ commands (an
                // ANSI terminal's ESC [ is followed by digits).
                if (d != '\0' && std::string_view("@gTKIdF\\").find(d) != std::string_view::npos) {
                    ++s.proprinter;
                }
                break;
            default:
                break;
        }
    }
}

PrinterLanguage winner(const Scores& s) {
    const int best = std::max({s.escP, s.proprinter, s.pcl});
    if (best == 0) return PrinterLanguage::Plain;
    if (s.pcl == best && s.escP < best && s.proprinter < best) return PrinterLanguage::Pcl;
    if (s.proprinter == best && s.escP < best) return PrinterLanguage::Proprinter;
    if (s.escP == best && s.proprinter < best) {
        return s.escP2 > 0 ? PrinterLanguage::EscP2 : PrinterLanguage::EscP;
    }
    return PrinterLanguage::Plain;  // a tie: no language stands out
}

// The control strings of a definition in file order: every string item but
// the return method.
std::vector<const std::string*> controlStrings(const PrinterProfile& p) {
    std::vector<const std::string*> strings;
    for (const StringMember member : DefinitionItemMembers)
        if (member != nullptr && member != &PrinterProfile::returnMethod)
            strings.push_back(&(p.*member));
    return strings;
}

}  // namespace

std::string_view languageName(PrinterLanguage language) {
    for (const auto& [l, name] : Names) {
        if (l == language) return name;
    }
    return "plain";
}

std::optional<PrinterLanguage> languageFromName(std::string_view name) {
    for (const auto& [l, n] : Names) {
        if (n == name) return l;
    }
    return std::nullopt;
}

PrinterLanguage detectLanguage(const PrinterProfile& profile) {
    if (profile.isPlain()) return PrinterLanguage::Plain;
    Scores s;
    for (const std::string* item : controlStrings(profile)) score(*item, s);
    // A lone DC2 selecting 10 cpi is the Proprinter's; ESC/P uses DC2 only
    // to end condensed printing.
    if (profile.pitch10 == std::string(1, Dc2)) ++s.proprinter;
    return winner(s);
}

PrinterLanguage detectStreamLanguage(std::string_view stream) {
    Scores s;
    score(stream, s);
    return winner(s);
}

std::vector<std::string> definitionSequences(const PrinterProfile& profile) {
    std::vector<std::string> out;
    for (const std::string* item : controlStrings(profile)) {
        if (!item->empty() && std::find(out.begin(), out.end(), *item) == out.end()) {
            out.push_back(*item);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return a.size() > b.size();
    });
    return out;
}

}  // namespace kestra
