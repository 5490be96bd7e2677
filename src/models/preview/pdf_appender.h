// A PDF file that grows by whole jobs, each job's pages laid out and drawn
// once: the first job's PDF as it was made, each later job's PDF added as
// an incremental update (its objects renumbered after the file's own, the
// page tree replaced by one that lists every page), so the cost of a job
// does not depend on how many came before it. The document is kept in an
// unnamed spool file beside the target and put in place whole after each
// job (part_file.h), so a viewer never reads half of one.
//
// It reads what the preview's own PDF writer makes: one cross-reference
// table, plain objects, a catalog with a page tree of one level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestra {

class PdfAppender {
  public:
    // Throws PreviewError when no spool file can be made.
    explicit PdfAppender(std::string path);
    ~PdfAppender();
    PdfAppender(const PdfAppender&) = delete;
    PdfAppender& operator=(const PdfAppender&) = delete;

    // Adds the pages of the PDF in the file `job` (read from its start) and
    // puts the whole document in place. Throws PreviewError; the document
    // is then as it was before.
    void append(int job);
    size_t pages() const { return kids_.size(); }

  private:
    void commitSize(uint64_t size, uint64_t before);
    void commit();
    std::string updateTrailer(uint32_t objects, uint64_t xref) const;
    std::string path_;
    int spool_ = -1;
    uint64_t size_ = 0;      // of the document in the spool
    uint64_t lastXref_ = 0;  // where its latest cross-reference table starts
    uint32_t objects_ = 0;   // its /Size
    uint32_t root_ = 0, info_ = 0, pageTree_ = 0;
    std::vector<uint32_t> kids_;  // its pages' objects, in order
};

class PartFile;

// A PDF joined once from whole PDFs of the preview's own writer, in order:
// each part's objects renumbered after those before it, its page tree kept
// as a branch of the document's, and one cross-reference table at the end
// (its entries spooled as the objects are written). Joining N parts costs
// N times one part, and memory holds one part at a time. The file is made
// through a temporary file beside it (part_file.h) and put in place by
// finish(); dropped unfinished, it leaves the target as it was.
class PdfJoiner {
  public:
    // Throws PreviewError when the temporary files cannot be made.
    explicit PdfJoiner(std::string path);
    ~PdfJoiner();
    PdfJoiner(const PdfJoiner&) = delete;
    PdfJoiner& operator=(const PdfJoiner&) = delete;

    // Adds the pages of the PDF in `part` (its bytes). Throws PreviewError.
    void add(const std::vector<uint8_t>& part);
    size_t pages() const { return pages_; }
    // Writes the catalog, the page tree and the cross-reference table and
    // puts the file in place. Throws PreviewError.
    void finish();

  private:
    void write(std::string_view bytes);
    void writeHeader(int part, uint64_t size);
    std::unique_ptr<PartFile> file_;
    int entries_ = -1;                // the spooled cross-reference entries, from object 3
    uint64_t size_ = 0;               // bytes written to the file
    uint32_t next_ = 3;               // the next object number (1 catalog, 2 page tree)
    std::vector<uint32_t> branches_;  // the parts' page trees, in order
    size_t pages_ = 0;
    std::string version_;  // the first part's header line
};

}  // namespace kestra
