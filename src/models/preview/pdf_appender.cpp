#include "models/preview/pdf_appender.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>

#include "models/preview/part_file.h"
#include "models/preview/printed_page.h"

namespace kestra {

namespace {

constexpr size_t TailBytes = 1024;  // where "startxref" is looked for
constexpr size_t CopyPiece = size_t{1} << 20;

[[noreturn]] void fail(const std::string& what, int error) {
    const std::string reason = std::strerror(error);
    throw PreviewError(what + ": " + reason, reason);
}

[[noreturn]] void unreadable(const std::string& what) {
    throw PreviewError("the job's PDF cannot be added: " + what, "the job's PDF is unreadable");
}

std::string readAt(int fd, uint64_t offset, size_t size) {
    std::string out(size, '\0');
    size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("cannot read the job's PDF", errno);
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    return out;
}

void writeAt(int fd, uint64_t& at, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("cannot write the PDF", n < 0 ? errno : EIO);
        done += static_cast<size_t>(n);
    }
    at += bytes.size();
}

uint64_t fileSize(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail("cannot read the job's PDF", errno);
    return static_cast<uint64_t>(st.st_size);
}

// The number of "N 0 R" after `key` in `text`.
std::optional<uint32_t> refAfter(std::string_view text, std::string_view key) {
    const size_t at = text.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const char* start = text.data() + at + key.size();
    char* end = nullptr;
    const unsigned long n = std::strtoul(start, &end, 10);
    if (end == start || std::string_view(end, 4) != " 0 R") return std::nullopt;
    return static_cast<uint32_t>(n);
}

// The references of `text` ("N 0 R") with their numbers mapped.
template <class Map>
std::string renumbered(std::string_view text, Map map) {
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(" 0 R"); at != std::string_view::npos;
         at = text.find(" 0 R", at + 1)) {
        size_t digits = at;
        while (digits > from && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) {
            --digits;
        }
        const bool ends =
            at + 4 == text.size() || !std::isalnum(static_cast<unsigned char>(text[at + 4]));
        if (digits == at || !ends) continue;
        const auto n = static_cast<uint32_t>(std::strtoul(text.data() + digits, nullptr, 10));
        out.append(text.substr(from, digits - from));
        out += std::to_string(map(n)) + " 0 R";
        from = at + 4;
    }
    out.append(text.substr(from));
    return out;
}

// What is read of a job's PDF: its objects where they stand, its catalog,
// information and page tree, and its pages.
struct JobPdf {
    uint64_t size = 0;
    uint64_t xref = 0;
    uint32_t objects = 0;
    uint32_t root = 0, info = 0, pageTree = 0;
    std::vector<std::pair<uint64_t, uint32_t>> offsets;  // in-use objects, by offset
    std::vector<uint32_t> kids;

    // The bytes of the object at offsets[i].
    std::string object(int fd, size_t i) const {
        const uint64_t end = i + 1 < offsets.size() ? offsets[i + 1].first : xref;
        return readAt(fd, offsets[i].first, end - offsets[i].first);
    }
    std::string objectNumbered(int fd, uint32_t n) const {
        for (size_t i = 0; i < offsets.size(); ++i) {
            if (offsets[i].second == n) return object(fd, i);
        }
        unreadable("object " + std::to_string(n) + " is missing");
    }
};

void readXref(int fd, JobPdf& pdf) {
    const std::string table = readAt(fd, pdf.xref, pdf.size - pdf.xref);
    if (table.rfind("xref", 0) != 0) unreadable("no cross-reference table");
    size_t pos = table.find('\n') + 1;
    for (;;) {
        const size_t eol = table.find('\n', pos);
        if (eol == std::string::npos) unreadable("the cross-reference table ends early");
        const std::string_view line(table.data() + pos, eol - pos);
        if (line.rfind("trailer", 0) == 0) break;
        unsigned long first = 0, count = 0;
        if (std::sscanf(std::string(line).c_str(), "%lu %lu", &first, &count) != 2) {
            unreadable("a bad cross-reference section");
        }
        pos = eol + 1;
        for (unsigned long i = 0; i < count; ++i) {
            const size_t end = table.find('\n', pos);
            if (end == std::string::npos || end - pos < 18)
                unreadable("a bad cross-reference entry");
            if (table[pos + 17] == 'n') {
                pdf.offsets.emplace_back(std::strtoull(table.c_str() + pos, nullptr, 10),
                                         static_cast<uint32_t>(first + i));
            }
            pos = end + 1;
        }
    }
    const std::string_view trailer(table.data() + pos, table.size() - pos);
    const auto root = refAfter(trailer, "/Root ");
    const auto info = refAfter(trailer, "/Info ");
    const size_t size = trailer.find("/Size ");
    if (!root || size == std::string_view::npos) unreadable("a bad trailer");
    pdf.root = *root;
    pdf.info = info.value_or(0);
    pdf.objects = static_cast<uint32_t>(std::strtoul(trailer.data() + size + 6, nullptr, 10));
    std::sort(pdf.offsets.begin(), pdf.offsets.end());
}

JobPdf readJobPdf(int fd) {
    JobPdf pdf;
    pdf.size = fileSize(fd);
    const uint64_t tailStart = pdf.size > TailBytes ? pdf.size - TailBytes : 0;
    const std::string tail = readAt(fd, tailStart, pdf.size - tailStart);
    const size_t at = tail.rfind("startxref");
    if (at == std::string::npos) unreadable("no startxref");
    pdf.xref = std::strtoull(tail.c_str() + at + 9, nullptr, 10);
    if (pdf.xref >= pdf.size) unreadable("a bad startxref");
    readXref(fd, pdf);
    const auto tree = refAfter(pdf.objectNumbered(fd, pdf.root), "/Pages ");
    if (!tree) unreadable("no page tree");
    pdf.pageTree = *tree;
    const std::string pages = pdf.objectNumbered(fd, pdf.pageTree);
    const size_t open = pages.find("/Kids [");
    const size_t close = pages.find(']', open);
    if (open == std::string::npos || close == std::string::npos) unreadable("no pages");
    const std::string_view list(pages.data() + open + 7, close - open - 7);
    renumbered(list, [&](uint32_t n) {
        pdf.kids.push_back(n);
        return n;
    });
    return pdf;
}

std::string xrefEntry(uint64_t offset) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010" PRIu64 " 00000 n \n", offset);
    return entry;
}

// Bytes of an object's text: "N 0 obj" cut off, the references mapped.
std::string objectBody(const std::string& object, const std::function<uint32_t(uint32_t)>& map) {
    const size_t body = object.find(" 0 obj");
    const size_t stream = object.find("\nstream");
    const size_t dictEnd = std::min(stream, object.size());
    if (body == std::string::npos || body > dictEnd) unreadable("a bad object");
    return renumbered(std::string_view(object).substr(body, dictEnd - body), map) +
           std::string(std::string_view(object).substr(dictEnd));
}

// A page tree object: its kids, the pages under them and, for a branch,
// its parent (0: none).
std::string pagesObject(uint32_t number, const std::vector<uint32_t>& kids, size_t count,
                        uint32_t parent = 0) {
    std::string tree = std::to_string(number) + " 0 obj\n<< /Type /Pages\n";
    if (parent != 0) tree += "   /Parent " + std::to_string(parent) + " 0 R\n";
    tree += "   /Kids [";
    for (uint32_t kid : kids) tree += " " + std::to_string(kid) + " 0 R";
    tree += " ]\n   /Count " + std::to_string(count) + "\n>>\nendobj\n";
    return tree;
}

// Objects' numbers and offsets, for a cross-reference table.
using XrefEntries = std::vector<std::pair<uint32_t, uint64_t>>;

// The cross-reference table of `entries` (sorted by number): a section for
// each run of consecutive numbers.
std::string xrefSections(const XrefEntries& entries) {
    std::string table = "xref\n";
    for (size_t i = 0; i < entries.size();) {
        size_t j = i + 1;
        while (j < entries.size() && entries[j].first == entries[j - 1].first + 1) ++j;
        table += std::to_string(entries[i].first) + " " + std::to_string(j - i) + "\n";
        for (; i < j; ++i) table += xrefEntry(entries[i].second);
    }
    return table;
}

// The first `size` bytes of `from` as the whole of `to`.
void copyWhole(int from, uint64_t size, int to) {
    uint64_t at = 0;
    for (uint64_t done = 0; done < size; done += CopyPiece)
        writeAt(to, at, readAt(from, done, std::min<uint64_t>(CopyPiece, size - done)));
    if (::ftruncate(to, static_cast<off_t>(at)) != 0) fail("cannot write the PDF", errno);
}

// The objects of the job's PDF but its catalog, information and page
// tree, written at `at` of `spool` with their numbers mapped, each one's
// cross-reference entry added to `entries`.
void writeObjects(int spool, uint64_t& at, int job, const JobPdf& pdf,
                  const std::function<uint32_t(uint32_t)>& map, XrefEntries& entries) {
    for (size_t i = 0; i < pdf.offsets.size(); ++i) {
        const uint32_t n = pdf.offsets[i].second;
        if (n == pdf.root || n == pdf.info || n == pdf.pageTree) continue;
        const std::string body = objectBody(pdf.object(job, i), map);
        entries.emplace_back(map(n), at);
        writeAt(spool, at, std::to_string(map(n)) + body);
    }
}

}  // namespace

PdfAppender::PdfAppender(std::string path) : path_(std::move(path)) {
    spool_ = unnamedFile(directoryOf(path_));
    if (spool_ < 0) fail("cannot make a spool file for " + path_, errno);
}

PdfAppender::~PdfAppender() {
    if (spool_ >= 0) ::close(spool_);
}

void PdfAppender::append(int job) {
    const JobPdf pdf = readJobPdf(job);
    try {
        if (kids_.empty()) {
            // The first job: its PDF as it is.
            copyWhole(job, pdf.size, spool_);
            commitSize(pdf.size, 0);
            lastXref_ = pdf.xref;
            objects_ = pdf.objects;
            root_ = pdf.root;
            info_ = pdf.info;
            pageTree_ = pdf.pageTree;
            kids_ = pdf.kids;
            return;
        }
        // A later job: its objects after the document's, its pages in the
        // document's page tree, which is written anew.
        const uint32_t shift = objects_ - 1;
        const auto map = [&](uint32_t n) { return n == pdf.pageTree ? pageTree_ : n + shift; };
        uint64_t at = size_;
        XrefEntries entries;
        writeAt(spool_, at, "\n");
        writeObjects(spool_, at, job, pdf, map, entries);
        std::vector<uint32_t> kids = kids_;
        for (uint32_t kid : pdf.kids) kids.push_back(map(kid));
        entries.emplace_back(pageTree_, at);
        writeAt(spool_, at, pagesObject(pageTree_, kids, kids.size()));
        std::sort(entries.begin(), entries.end());
        const uint64_t xref = at;
        const uint32_t objects = std::max(objects_, entries.back().first + 1);
        writeAt(spool_, at, xrefSections(entries) + updateTrailer(objects, xref));
        commitSize(at, size_);
        lastXref_ = xref;
        objects_ = objects;
        kids_ = std::move(kids);
    } catch (...) {
        // The document stays as it was.
        if (::ftruncate(spool_, static_cast<off_t>(kids_.empty() ? 0 : size_)) != 0) {
            // The spool keeps bytes past the document's end, which nothing reads.
        }
        throw;
    }
}

// The trailer of an update that ends with the cross-reference table at
// `xref`, after the one the document ended with.
std::string PdfAppender::updateTrailer(uint32_t objects, uint64_t xref) const {
    std::string trailer = "trailer\n<< /Size " + std::to_string(objects) + "\n   /Root " +
                          std::to_string(root_) + " 0 R\n";
    if (info_ != 0) trailer += "   /Info " + std::to_string(info_) + " 0 R\n";
    trailer += "   /Prev " + std::to_string(lastXref_) + "\n>>\nstartxref\n" +
               std::to_string(xref) + "\n%%EOF\n";
    return trailer;
}

// The spool's first `size` bytes put in place as the document; where that
// fails, the document's size is `before` again.
void PdfAppender::commitSize(uint64_t size, uint64_t before) {
    size_ = size;
    try {
        commit();
    } catch (...) {
        size_ = before;
        throw;
    }
}

// The document in place of the target, whole.
void PdfAppender::commit() {
    PartFile file(path_);
    for (uint64_t done = 0; done < size_; done += CopyPiece) {
        const std::string piece = readAt(spool_, done, std::min<uint64_t>(CopyPiece, size_ - done));
        if (!file.write(reinterpret_cast<const uint8_t*>(piece.data()), piece.size())) {
            file.fail(errno);
        }
    }
    file.commit();
}

namespace {

// The joined document's page tree (its catalog is object 1).
constexpr uint32_t DocumentPageTree = 2;

// A part's bytes as a file the reader can take: an unnamed temporary file.
int partFile(const std::vector<uint8_t>& part) {
    const int fd = unnamedFile();
    if (fd < 0) fail("no temporary file for a part of the PDF", errno);
    uint64_t at = 0;
    try {
        writeAt(fd, at, std::string_view(reinterpret_cast<const char*>(part.data()), part.size()));
    } catch (...) {
        ::close(fd);
        throw;
    }
    return fd;
}

}  // namespace

PdfJoiner::PdfJoiner(std::string path) {
    file_ = std::make_unique<PartFile>(path);
    entries_ = unnamedFile();
    if (entries_ < 0) fail("no temporary file for " + path, errno);
}

PdfJoiner::~PdfJoiner() {
    if (entries_ >= 0) ::close(entries_);
}

void PdfJoiner::write(std::string_view bytes) {
    if (!file_->write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        file_->fail(errno);
    size_ += bytes.size();
}

// The document's header: the first part's version line, then bytes over
// 127 that mark the file as binary.
void PdfJoiner::writeHeader(int part, uint64_t size) {
    const std::string head = readAt(part, 0, std::min<uint64_t>(size, 64));
    const size_t eol = head.find('\n');
    if (head.rfind("%PDF-", 0) != 0 || eol == std::string::npos) unreadable("no header");
    version_ = head.substr(0, eol);
    write(version_ + "\n%\xb5\xed\xae\xfb\n");
}

void PdfJoiner::add(const std::vector<uint8_t>& part) {
    const int fd = partFile(part);
    try {
        const JobPdf pdf = readJobPdf(fd);
        if (version_.empty()) writeHeader(fd, pdf.size);
        // New numbers in the order the objects are written; the part's
        // catalog and information are dropped.
        std::vector<uint32_t> number(pdf.objects + 1, 0);
        for (const auto& [offset, n] : pdf.offsets) {
            if (n == pdf.root || n == pdf.info || n >= number.size()) continue;
            number[n] = next_++;
        }
        const auto map = [&](uint32_t n) -> uint32_t {
            if (n >= number.size() || number[n] == 0) unreadable("a reference to no object");
            return number[n];
        };
        // The part's objects and their cross-reference entries, each written
        // at once: its new numbers follow one another from the first.
        const std::string_view bytes(reinterpret_cast<const char*>(part.data()), part.size());
        std::string out, entries;
        const uint64_t start = size_;
        uint32_t firstNumber = 0;
        for (size_t i = 0; i < pdf.offsets.size(); ++i) {
            const uint32_t n = pdf.offsets[i].second;
            if (n >= number.size() || number[n] == 0) continue;
            if (firstNumber == 0) firstNumber = number[n];
            entries += xrefEntry(start + out.size());
            if (n == pdf.pageTree) {
                // The part's page tree, a branch of the document's.
                std::vector<uint32_t> kids;
                for (uint32_t kid : pdf.kids) kids.push_back(map(kid));
                out += pagesObject(number[n], kids, kids.size(), DocumentPageTree);
                continue;
            }
            const uint64_t from = pdf.offsets[i].first;
            const uint64_t to = i + 1 < pdf.offsets.size() ? pdf.offsets[i + 1].first : pdf.xref;
            if (from > to || to > bytes.size()) unreadable("a bad object");
            out += std::to_string(number[n]) +
                   objectBody(std::string(bytes.substr(from, to - from)), map);
        }
        if (firstNumber != 0) {
            uint64_t entryAt = static_cast<uint64_t>(firstNumber - 3) * 20;
            writeAt(entries_, entryAt, entries);
        }
        write(out);
        branches_.push_back(map(pdf.pageTree));
        pages_ += pdf.kids.size();
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

void PdfJoiner::finish() {
    if (branches_.empty()) unreadable("no pages");
    const uint64_t catalog = size_;
    write("1 0 obj\n<< /Type /Catalog\n   /Pages 2 0 R\n>>\nendobj\n");
    const uint64_t tree = size_;
    write(pagesObject(DocumentPageTree, branches_, pages_));
    const uint64_t xref = size_;
    write("xref\n0 3\n0000000000 65535 f \n" + xrefEntry(catalog) + xrefEntry(tree) + "3 " +
          std::to_string(next_ - 3) + "\n");
    const uint64_t spooled = static_cast<uint64_t>(next_ - 3) * 20;
    for (uint64_t done = 0; done < spooled; done += CopyPiece)
        write(readAt(entries_, done, std::min<uint64_t>(CopyPiece, spooled - done)));
    write("trailer\n<< /Size " + std::to_string(next_) + "\n   /Root 1 0 R\n>>\nstartxref\n" +
          std::to_string(xref) + "\n%%EOF\n");
    file_->commit();
}

}  // namespace kestra
