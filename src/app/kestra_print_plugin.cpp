// libkestra-print.so: the print plug-in (platform/printer/print_plugin.h).
// It holds the printing work that needs large libraries, the print preview
// into a PDF (cairo, fontconfig, freetype) and the CUPS client, so that the
// program loads them only when it first prints. Every call catches what it
// throws: nothing but a status crosses back.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "models/preview/cups_pages.h"
#include "models/preview/pdf_printer_port.h"
#include "models/print/printer_definition.h"
#include "platform/dos/dos.h"
#include "platform/printer/print_plugin.h"

struct kestra_pdf_document {
    std::unique_ptr<kestra::PrinterPort> port;
    kestra::PrinterProfile profile;  // of the job being laid out
};

namespace {

using kestra::DosError;

void setText(char* out, size_t size, const std::string& text) {
    std::snprintf(out, size, "%s", text.c_str());
}

int report(kestra_print_status* status, int code, const std::string& detail,
           const std::string& message) {
    status->code = code;
    setText(status->detail, sizeof status->detail, kestra::printerDetail(detail));
    setText(status->message, sizeof status->message, message);
    return code;
}

int succeed(kestra_print_status* status) {
    return report(status, 0, {}, {});
}

// Runs `work`, turning what it throws into the status.
template <typename Work>
int guarded(kestra_print_status* status, Work work) {
    try {
        work();
        return succeed(status);
    } catch (const DosError& e) {
        return report(status, e.code, e.detail.empty() ? e.what() : e.detail, e.what());
    } catch (const kestra::PreviewError& e) {
        return report(status, kestra::ErrorCodes::DeviceFault, e.reason, e.what());
    } catch (const std::exception& e) {
        return report(status, kestra::ErrorCodes::DeviceFault, e.what(), e.what());
    }
}

kestra::DefinitionStrings definitionOf(const kestra_print_job* job) {
    kestra::DefinitionStrings out;
    if (job->definition == nullptr) return out;
    for (int i = 0; i < KESTRA_PRINT_DEFINITION_ITEMS; ++i) {
        const kestra_print_bytes& item = job->definition[i];
        out.emplace_back(reinterpret_cast<const char*>(item.data), item.size);
    }
    return out;
}

kestra_pdf_document* pdfOpen(const char* path, kestra_print_status* status) {
    auto document = std::make_unique<kestra_pdf_document>();
    kestra_pdf_document* raw = document.get();
    const int code = guarded(status, [&] {
        std::shared_ptr<const kestra::PreviewFonts> fonts;
        try {
            fonts = kestra::PreviewFonts::load();
        } catch (const kestra::PreviewError& e) {
            throw kestra::PreviewError(std::string("cannot print into ") + path + ": " + e.what(),
                                       e.reason);
        }
        document->port = kestra::makePdfPrinterPort(
            path, [raw] { return raw->profile; }, kestra::systemPaper(), std::move(fonts));
    });
    return code == 0 ? document.release() : nullptr;
}

int pdfAddJob(kestra_pdf_document* document, const kestra_print_job* job,
              kestra_print_status* status) {
    return guarded(status, [&] {
        document->profile = kestra::profileFromDefinitionStrings(definitionOf(job));
        try {
            for (size_t i = 0; i < job->stream.size; ++i) document->port->send(job->stream.data[i]);
            document->port->endJob();
        } catch (...) {
            document->port->abandonJob();
            throw;
        }
    });
}

void pdfClose(kestra_pdf_document* document) {
    delete document;
}

// The destination gets the bytes or the pages as KESTRA_CUPS chooses (the
// program refuses to start with a wrong word there). A job that waits in a
// busy queue succeeds with its note as the detail.
int cupsSubmit(const kestra_print_job* job, kestra_print_status* status) {
    std::string note;
    const int code = guarded(status, [&] {
        kestra::SpoolJob spooled{{job->stream.data, job->stream.size},
                                 job->title != nullptr ? job->title : "",
                                 definitionOf(job)};
        std::shared_ptr<const kestra::PreviewFonts> fonts;
        note = kestra::printThroughCups(
            spooled, kestra::cupsSendChoiceFromEnvironment().value_or(kestra::CupsSendChoice::Auto),
            fonts);
    });
    if (code == 0) setText(status->detail, sizeof status->detail, kestra::printerDetail(note));
    return code;
}

constexpr kestra_print_plugin Table{
    KESTRA_PRINT_PLUGIN_ABI, sizeof(kestra_print_plugin), pdfOpen, pdfAddJob, pdfClose, cupsSubmit,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const kestra_print_plugin*
kestra_print_plugin_table() {
    return &Table;
}
