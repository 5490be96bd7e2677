// --pdf (and --print into the PDF KESTRA_LPT1 names): one page per copy,
// as the printer would print it. The records are read once, in parts:
// each part's records checked, laid out and drawn on a worker, the parts
// joined in record order into the file, which is put in place whole at the
// end, and only when no record had problems.
#pragma once

#include <string>

#include "app/fill_records.h"
#include "models/batch/fill.h"
#include "models/preview/pdf_renderer.h"
#include "models/print/printer_profile.h"

namespace kestra::fill {

// The alignment page where asked for, then a page (or more) for each
// record of `data` (none without data) into the PDF at `path`. Returns one
// of FillExit.
int previewCopies(DataFile* data, const BatchMaster& master, const PrinterProfile& profile,
                  const PreviewFonts& fonts, const std::string& path, const FillRun& run);

}  // namespace kestra::fill
