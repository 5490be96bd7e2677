// The print plug-in's boundary: the printing work that needs large libraries
// (the print preview's PDF renderer with cairo, fontconfig and freetype; the
// CUPS client) lives in a shared library of its own, libkestra-print.so,
// which the program opens with dlopen when the first job needs it. The
// program itself starts with the C and C++ run-times and terminfo alone.
//
// The boundary is a C table of functions, so nothing of C++ (exceptions,
// the standard library's layout) crosses it: bytes and C strings in, a
// status out. The plug-in is built with the program and must have the same
// ABI version; a plug-in that is missing or of another version is a printer
// error naming it (print_plugin_loader.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Raised whenever a function, a field or the meaning of one changes.
#define KESTRA_PRINT_PLUGIN_ABI 2
// The one symbol the plug-in exports: a function returning its table.
#define KESTRA_PRINT_PLUGIN_ENTRY "kestra_print_plugin_table"
#define KESTRA_PRINT_PLUGIN_FILE "libkestra-print.so"

// A run of bytes the caller owns for the length of the call.
typedef struct {
    const uint8_t* data;
    size_t size;
} kestra_print_bytes;

// The number of items of a printer definition (a .PRT file).
#define KESTRA_PRINT_DEFINITION_ITEMS 31

// One complete print job: the bytes the print engine made, the title it is
// shown under in a queue, and the printer definition it was made with, as
// the 31 items of its file in file order (items 7 and 8, the printable
// range, as decimal text). `definition` is NULL for the built-in PLAIN
// printer.
typedef struct {
    kestra_print_bytes stream;
    const char* title;
    const kestra_print_bytes* definition;
} kestra_print_job;

#define KESTRA_PRINT_DETAIL_SIZE 64
#define KESTRA_PRINT_MESSAGE_SIZE 512

// The outcome of a call: code 0, or the printer error it stands for (25 a
// device fault, 24 a time-out, 27 out of paper), with a short reason for
// the bottom row of the screen (plain ASCII, at most 50 characters) and the
// whole message for standard error.
typedef struct {
    int code;
    char detail[KESTRA_PRINT_DETAIL_SIZE];
    char message[KESTRA_PRINT_MESSAGE_SIZE];
} kestra_print_status;

// A PDF that the jobs of one run are printed into, page after page.
typedef struct kestra_pdf_document kestra_pdf_document;

typedef struct {
    uint32_t abi;   // KESTRA_PRINT_PLUGIN_ABI
    uint32_t size;  // sizeof(kestra_print_plugin)

    // A print preview into the PDF file at `path`, on the system's paper.
    // The preview's font is looked for here: NULL and the status when it is
    // missing.
    kestra_pdf_document* (*pdf_open)(const char* path, kestra_print_status* status);
    // Lays out one job as the printer of its definition would print it and
    // writes the PDF with every page of the document so far (the first job
    // replaces whatever file was there). Returns status->code.
    int (*pdf_add_job)(kestra_pdf_document* document, const kestra_print_job* job,
                       kestra_print_status* status);
    void (*pdf_close)(kestra_pdf_document* document);

    // Hands one job to the CUPS destination CUPS chooses (LPDEST, PRINTER,
    // lpoptions, the server's default), the bytes to a raw queue and the
    // pages to a queue with a driver (as KESTRA_CUPS chooses), and follows
    // it. Returns status->code; with code 0 the detail is empty when the job
    // is printed, else what became of it ("Queued on office").
    int (*cups_submit)(const kestra_print_job* job, kestra_print_status* status);
} kestra_print_plugin;

typedef const kestra_print_plugin* (*kestra_print_plugin_entry)(void);

#ifdef __cplusplus
}
#endif
