// kestra-print-pdf: turns a captured printer byte stream into a PDF of the
// pages the printer would print, laid out by the print preview.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "models/preview/pdf_printer_port.h"
#include "models/preview/print_preview.h"
#include "models/print/printer_definition.h"

namespace {

using namespace kestra;

constexpr int ExitFailure = 1;
// A job of a form is a few kilobytes; the stream is laid out page by page,
// so this bounds the time a runaway stream takes, not the memory.
constexpr size_t MaxStreamBytes = size_t{1} << 30;

const cli::ProgramText Text{
    "kestra-print-pdf",
    "kestra-print-pdf [--printer FILE.PRT] [--paper a4|letter]\n"
    "                        [--language plain|escp|escp2|proprinter|pcl] IN OUT.pdf\n",
    "Lays out the printer byte stream IN (\"-\": standard input) as the printer\n"
    "would print it and writes the pages to OUT.pdf.\n"
    "\n"
    "  --printer FILE.PRT  the printer definition the stream was made for; its\n"
    "                      control strings tell the command language\n"
    "  --paper a4|letter   the paper in the printer (default: $PAPERSIZE, else\n"
    "                      /etc/papersize, else letter); a stream may set its own\n"
    "                      page length, and a line wider than the paper goes on\n"
    "                      14 7/8 x 11 inch wide-carriage fanfold\n"
    "  --language NAME     read the stream in this language: plain, escp (Epson\n"
    "                      9-pin), escp2 (Epson 24-pin), proprinter (IBM), pcl (HP)\n"
    "  --help              show this text and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "Without --printer and --language the language is recognised from the stream.\n"
    "Commands the preview does not carry out are skipped and reported.\n"};

// Reads a whole file (or standard input for "-"), at most `limit` bytes.
std::optional<std::vector<uint8_t>> readInput(const std::string& name, size_t limit,
                                              std::string& error) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (name != "-") {
        file.open(name, std::ios::binary);
        if (!file) {
            error = "cannot read " + name + ": " + std::strerror(errno);
            return std::nullopt;
        }
        in = &file;
    }
    std::vector<uint8_t> bytes;
    char buffer[1 << 16];
    while (*in) {
        in->read(buffer, sizeof buffer);
        bytes.insert(bytes.end(), buffer, buffer + in->gcount());
        if (bytes.size() > limit) {
            error = name + " is larger than " + std::to_string(limit) + " bytes";
            return std::nullopt;
        }
    }
    if (in->bad()) {
        error = "cannot read " + name;
        return std::nullopt;
    }
    return bytes;
}

int fail(const std::string& message) {
    std::cerr << "kestra-print-pdf: " << message << "\n";
    return ExitFailure;
}

// What the command line asks for: the stream (files[0]) laid out with
// `options` into the PDF files[1], for the definition in `printerFile`
// (none: the language is recognised from the stream).
struct Request {
    std::string printerFile;
    PreviewOptions options;
    std::vector<std::string> files;
};

// The request of `args`, or nothing, with `status` the exit status of the
// refused command line.
std::optional<Request> readArguments(const std::vector<std::string>& args, int& status) {
    Request r;
    std::optional<PaperKind> paper;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--printer" || arg == "--paper" || arg == "--language";
        std::string refused;
        if (takesValue && i + 1 >= args.size()) {
            refused = arg + " needs a value";
        } else if (arg == "--printer") {
            r.printerFile = args[++i];
        } else if (arg == "--paper") {
            paper = paperFromName(args[++i]);
            if (!paper) refused = "unknown paper " + args[i];
        } else if (arg == "--language") {
            r.options.language = languageFromName(args[++i]);
            if (!r.options.language) refused = "unknown language " + args[i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            refused = "unknown option " + arg;
        } else {
            r.files.push_back(arg);
        }
        if (!refused.empty()) {
            status = cli::refuse(Text, refused);
            return std::nullopt;
        }
    }
    if (r.files.size() != 2) {
        status = cli::refuse(Text, "takes a stream and a PDF to write");
        return std::nullopt;
    }
    r.options.paper = paper.value_or(systemPaper());
    return r;
}

// What the preview could not do as the printer would, on standard error.
void reportJob(const PrintedJob& job) {
    if (job.skippedCommands > 0) {
        std::cerr << "kestra-print-pdf: skipped " << job.skippedCommands
                  << " command(s) the preview does not carry out:";
        for (const std::string& s : job.skippedSamples) std::cerr << "\n  " << s;
        std::cerr << "\n";
    }
    if (job.endedInCommand) std::cerr << "kestra-print-pdf: the stream ends inside a command\n";
    if (job.widerThanPaper) {
        std::cerr << "kestra-print-pdf: a line is wider than the paper; the job went on "
                     "wide-carriage fanfold\n";
    }
}

// The stream laid out into the PDF with `profile`. Returns the exit status.
int writePdf(const Request& r, const PrinterProfile& profile) {
    try {
        FileSource stream(r.files[0], MaxStreamBytes);
        const auto fonts = PreviewFonts::load();
        PdfWriter pdf(*fonts, r.files[1]);
        const PrintedJob job = previewJobInto(stream, profile, r.options, pdf);
        pdf.finish(paperSize(r.options.paper));
        reportJob(job);
    } catch (const PreviewError& e) {
        return fail(e.what());
    } catch (const std::bad_alloc&) {
        return fail("out of memory; " + r.files[1] + " was not written");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (std::optional<int> code = cli::sharedOptions(Text, args)) return *code;
    int status = 0;
    std::optional<Request> request = readArguments(args, status);
    if (!request) return status;
    PrinterProfile profile = plainPrinterProfile();
    if (!request->printerFile.empty()) {
        std::string error;
        auto definition = readInput(request->printerFile, MaxDefinitionBytes, error);
        if (!definition) return fail(error);
        try {
            profile = parsePrinterDefinition(*definition);
        } catch (const DamagedDefinition& e) {
            return fail(request->printerFile + " is damaged: " + e.what());
        }
    } else {
        request->options.guessFromStream = true;
    }
    return writePdf(*request, profile);
}
