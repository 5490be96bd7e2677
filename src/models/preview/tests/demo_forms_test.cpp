// The demo forms printed by the print engine on every shipped definition
// and the PLAIN printer: the PDF holds one page, and pdftotext finds each
// word of the form at its row and column.
#include <gtest/gtest.h>

#include "models/preview/print_preview.h"
#include "models/preview/tests/support/engine_rows.h"
#include "models/preview/tests/support/form_text.h"
#include "models/preview/tests/support/pdf_tools.h"
#include "models/print/tests/shipped_files.h"

namespace {

using namespace kestra;

TEST(DemoForms, PrintedOnEveryDefinitionTheirWordsStandAtTheirRowsAndColumns) {
    const auto fonts = PreviewFonts::load();
    for (const char* form :
         {"INVOICE.FM_", "INVOICE.FMS", "TIMESHT.FM_", "ORDER.FM_", "DELIVERY.FM_"}) {
        const FormDocument doc = kestra::test::demoForm(form);
        for (const char* name : kestra::test::PreviewPrinters) {
            const PrinterProfile profile = kestra::test::definitionByName(name);
            for (PaperKind paper : {PaperKind::Letter, PaperKind::A4}) {
                PreviewOptions options;
                options.paper = paper;
                const auto pdf =
                    printToPdf(kestra::test::engineStream(profile, doc), profile, options, *fonts);
                EXPECT_EQ(kestra::test::pdfPages(pdf).size(), 1u) << form << " on " << name;
                EXPECT_EQ(kestra::test::pdfFormText(pdf),
                          kestra::test::textGrid(kestra::test::formWords(doc, profile)))
                    << form << " on " << name;
            }
        }
    }
}

}  // namespace
