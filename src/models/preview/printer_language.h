// The command languages the print preview understands, and how the one in
// use is recognised from a printer definition's control strings (or from a
// captured stream when no definition is given).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/print/printer_profile.h"

namespace kestra {

enum class PrinterLanguage {
    Plain,       // text only: CR, LF, FF, BS and HT move the head, escapes are skipped
    EscP,        // Epson ESC/P, 9-pin printers
    EscP2,       // Epson ESC/P2, 24-pin printers
    Proprinter,  // IBM Proprinter
    Pcl,         // HP PCL 5
};

// "plain", "escp", "escp2", "proprinter", "pcl".
std::string_view languageName(PrinterLanguage language);
std::optional<PrinterLanguage> languageFromName(std::string_view name);

// The language of a definition: the PLAIN printer is Plain; otherwise the
// language whose typical sequences its strings hold most often. A
// definition in no known language is Plain (its own sequences are skipped,
// see definitionSequences).
PrinterLanguage detectLanguage(const PrinterProfile& profile);

// The same judgement over the bytes of a captured print job.
PrinterLanguage detectStreamLanguage(std::string_view stream);

// The definition's non-empty control strings, longest first: what a Plain
// reading of a job skips whole where it finds one.
std::vector<std::string> definitionSequences(const PrinterProfile& profile);

}  // namespace kestra
