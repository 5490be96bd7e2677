// What the server answers.
#include "serve/forms_site.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>

#include "models/preview/pdf_renderer.h"
#include "platform/terminal/cp437.h"
#include "serve/copy_fill.h"
#include "serve/form_html.h"
#include "serve/security.h"

namespace kestra {

namespace {

using Json = nlohmann::json;

namespace Status {
constexpr int Ok = 200, Created = 201, SeeOther = 303, BadRequest = 400, Unauthorized = 401,
              Forbidden = 403, NotFound = 404, MethodNotAllowed = 405, Misdirected = 421,
              Unprocessable = 422, UnsupportedType = 415, ServerError = 500, BadGateway = 502;
}

constexpr const char* TokenCookie = "kestra_token";
// The page size of the index's list of copies; later pages are asked for with "after".
constexpr size_t ListedCopies = 500;
// JSON nested deeper than the API's own two levels is refused unread.
constexpr int MaxJsonDepth = 8;
constexpr const char* PdfSuffix = ".pdf";

HttpResponse text(int status, const std::string& body) {
    HttpResponse r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = body + "\n";
    return r;
}

HttpResponse json(int status, const Json& value) {
    HttpResponse r;
    r.status = status;
    r.contentType = "application/json";
    r.body = value.dump() + "\n";
    return r;
}

HttpResponse jsonError(int status, const std::string& why) {
    return json(status, Json{{"error", why}});
}

// 303 makes the browser fetch the new address with GET, whatever method it used before. The body
// repeats the address as a link for a client that does not follow it.
HttpResponse redirect(const std::string& to) {
    HttpResponse r;
    r.status = Status::SeeOther;
    r.headers.emplace_back("Location", to);
    r.body = "<a href=\"" + htmlEscape(to) + "\">" + htmlEscape(to) + "</a>\n";
    return r;
}

// A file name as a part of a path in an address: everything but letters,
// digits and "-._~" percent-encoded (8.3 names may hold "#", "%", "&").
std::string pathPart(std::string_view name) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : name) {
        // A plain char may be negative, which isalnum does not accept and which would break the
        // table index after the shift. "A#1.FM_" becomes "A%231.FM_"; a slash is encoded too, so a
        // name stays one part of the path.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += Hex[u >> 4];
            out += Hex[u & 15];
        }
    }
    return out;
}

// The address of a master's or a copy's page, for an attribute.
std::string pageAddress(const char* kind, std::string_view name, std::string_view suffix = "") {
    // The suffix is added after the encoding and so must already be fit for an address. Kind
    // "copies", name "INVO0001.FMS" and suffix ".pdf" give "/copies/INVO0001.FMS.pdf".
    return htmlEscape(std::string("/") + kind + "/" + pathPart(name) + std::string(suffix));
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view s, std::string_view suffix) {
    // The size test must come first: with a shorter `s` the subtraction would wrap around and
    // substr would throw.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string lowerAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The media type of a Content-Type header, in lower case.
std::string mediaType(const HttpRequest& r) {
    std::string t = r.header("content-type");
    // Drops parameters and the blanks before them, so "Application/JSON ; charset=utf-8" compares
    // equal to "application/json". Without a semicolon the whole header stays.
    t = t.substr(0, t.find(';'));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return lowerAscii(t);
}

std::optional<std::string> cookie(const HttpRequest& r, const std::string& name) {
    const std::string all = r.header("cookie");
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find(';', pos);
        if (end == std::string::npos) end = all.size();
        std::string item = all.substr(pos, end - pos);
        // Cookies are separated by a semicolon and a space, so leading spaces go before the
        // comparison. An item of nothing but spaces becomes empty and does not match.
        item.erase(0, item.find_first_not_of(' '));
        // Comparing with the "=" included keeps a longer name that begins the same from matching.
        // The first match wins.
        if (startsWith(item, name + "=")) return item.substr(name.size() + 1);
        pos = end + 1;
    }
    return std::nullopt;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes form encoding: "+" is a space and "%41" is "A". A percent sign without two hex digits
// after it is kept as it stands, so malformed input is passed on and not refused.
std::string formDecode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 &&
                   hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The fields of an application/x-www-form-urlencoded body; a name given
// twice keeps its first value.
std::map<std::string, std::string> formFieldsOf(const std::string& body) {
    std::map<std::string, std::string> fields;
    size_t pos = 0;
    // The loop runs while `pos` equals the size as well; an empty body or a trailing "&" then
    // gives an empty item, which is skipped.
    while (pos <= body.size()) {
        size_t end = body.find('&', pos);
        if (end == std::string::npos) end = body.size();
        const std::string_view item(body.data() + pos, end - pos);
        const size_t eq = item.find('=');
        if (!item.empty())
            fields.emplace(formDecode(item.substr(0, eq)),
                           eq == std::string_view::npos ? "" : formDecode(item.substr(eq + 1)));
        pos = end + 1;
    }
    return fields;
}

// True when a host header names this machine's loopback interface.
bool loopbackHost(std::string host) {
    host = lowerAscii(host);
    // An IPv6 address stands in brackets because it holds colons itself; "[::1]:8080" is compared
    // as "::1". A port after the bracket is ignored.
    if (startsWith(host, "[")) {
        const size_t close = host.find(']');
        return close != std::string::npos && host.substr(1, close - 1) == "::1";
    }
    host = host.substr(0, host.find(':'));
    if (host == "localhost") return true;
    if (!startsWith(host, "127.")) return false;
    return host.find_first_not_of("0123456789.") == std::string::npos;
}

// Counts brackets without parsing, so the depth is known before the parser sees the body. Brackets
// inside strings do not count, and an escaped quote does not end a string: {"a":"[["} has depth 1.
int jsonDepth(const std::string& body) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : body) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') inString = true;
        if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
        if (c == ']' || c == '}') --depth;
    }
    return deepest;
}

// The code page 437 characters a field takes, for the page's script.
std::string fieldCharacters() {
    std::string codes;
    for (int c = ' '; c <= 0xFF; ++c)
        if (c != '_' && c != 0x7F && c != 0xF9) codes += static_cast<char>(c);
    // Dumping the characters as a JSON string gives a script literal with quotes and backslashes
    // escaped.
    std::string js = Json(cp437ToUtf8(codes)).dump();
    std::string out;
    // The page's HTML parser looks for the end of a script element even inside a string literal,
    // so "<" is written as an escape that the script reads back as the same character.
    for (char c : js) out += c == '<' ? std::string("\\u003c") : std::string(1, c);
    return out;
}

std::string fieldScript() {
    // Spreading the string into a Set gives one entry a character. A non-empty validity message
    // makes the browser hold back the form, and the empty string lifts that again. This is a help
    // while typing; the server judges the values itself in fillCopy.
    return "const ok=new Set(" + fieldCharacters() +
           ");\n"
           "for(const f of document.querySelectorAll('.grid input')){\n"
           " f.addEventListener('input',()=>{\n"
           "  const bad=[...f.value].filter(c=>!ok.has(c));\n"
           "  f.setCustomValidity(bad.length?'Not in code page 437: '+bad.join(' '):'');\n"
           "  f.reportValidity();});}\n";
}

// Numbers the field from 1, as the input names do, and adds the master's name for it. The result
// is not escaped; masterPost escapes it for the page.
std::string fieldName(const BatchMaster& m, size_t f) {
    return "field " + std::to_string(f + 1) + " \u201c" + m.names[f] + "\u201d";
}

}  // namespace

// The CSRF token is made once for each FormsSite and stays the same for its lifetime. A page left
// open across a restart therefore carries an old token, and its post is answered with 403 and the
// advice to reload.
FormsSite::FormsSite(FormsDirectory& dir, CopyPrinter& printer, SiteOptions options)
    : dir_(dir), printer_(printer), options_(std::move(options)), csrf_(randomToken()) {}

std::string FormsSite::page(const std::string& title, const std::string& body,
                            const std::string& nonce, bool script) const {
    // `title` is escaped here, while `body` goes in as HTML, so callers escape what they put into
    // it. The style and script elements carry the nonce that handle names in the policy header;
    // with another value the browser would ignore them.
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width\">\n<title>" +
           htmlEscape(title) + " \u2014 Kestra</title>\n<style nonce=\"" + nonce +
           "\">\nbody{font-family:sans-serif;margin:1em;}\n"
           ".note{padding:.3em .6em;background:#eef;border-left:4px solid #44a;}\n"
           ".error{padding:.3em .6em;background:#fee;border-left:4px solid #a44;}\n"
           "nav a{margin-right:1em;}\n" +
           formGridStyles() + "</style></head><body>\n<nav><a href=\"/\">Forms</a></nav>\n" + body +
           (script ? "<script nonce=\"" + nonce + "\">\n" + fieldScript() + "</script>\n" : "") +
           "</body></html>\n";
}

// Checks run in a fixed order: the host, then a token in the address, then the bearer token or
// cookie, and just then route. Each branch fills in `r` and falls through to the end, so refusals
// and errors get the same security headers as pages.
HttpResponse FormsSite::handle(const HttpRequest& request) {
    HttpResponse r;
    // The page's own style sheet and script run; nothing else a page might
    // be made to hold.
    const std::string nonce = randomToken(16);
    const bool api = startsWith(request.path, "/api/");
    // A browser sends the host name of the address it opened. A foreign name that happens to
    // resolve to this machine is therefore turned away before anything else is looked at.
    if (options_.loopbackOnly && !loopbackHost(request.header("host"))) {
        r = text(Status::Misdirected,
                 "421 this server answers only for the loopback address it listens on");
    } else if (!options_.token.empty() && !request.arg("token").empty()) {
        // A first visit with the token: it moves into a cookie, and the
        // address loses it.
        if (request.method != "GET" || !sameSecret(request.arg("token"), options_.token)) {
            r = text(Status::Unauthorized, "401 wrong token");
        } else {
            std::string to;
            for (size_t pos = 1; pos <= request.path.size();) {
                size_t end = request.path.find('/', pos);
                if (end == std::string::npos) end = request.path.size();
                to += "/" + pathPart(std::string_view(request.path).substr(pos, end - pos));
                pos = end + 1;
            }
            r = redirect(to.empty() ? "/" : to);
            // Behind a TLS proxy the cookie goes over TLS only.
            const bool tls = lowerAscii(request.header("x-forwarded-proto")) == "https";
            r.headers.emplace_back("Set-Cookie", std::string(TokenCookie) + "=" + options_.token +
                                                     "; HttpOnly; SameSite=Strict; Path=/" +
                                                     (tls ? "; Secure" : ""));
        }
    } else {
        // Without a configured token every request is let in here, and the header and the cookie
        // go unread.
        bool allowed = options_.token.empty();
        const std::string auth = request.header("authorization");
        // The scheme is compared without regard to case. It is seven characters with its space, so
        // the substr(7) that follows is within the string whenever this test holds.
        if (!allowed && startsWith(lowerAscii(auth.substr(0, 7)), "bearer "))
            allowed = sameSecret(auth.substr(7), options_.token);
        if (!allowed) {
            const std::optional<std::string> c = cookie(request, TokenCookie);
            allowed = c && sameSecret(*c, options_.token);
        }
        if (!allowed) {
            r = api ? jsonError(Status::Unauthorized, "a bearer token is needed")
                    : text(Status::Unauthorized,
                           "401 this server needs its token: open the address it printed at "
                           "start-up, ending in ?token=...");
            r.headers.emplace_back("WWW-Authenticate", "Bearer");
        } else {
            try {
                r = route(request, nonce);
            } catch (const FormsError& e) {
                // API clients get errors as JSON and browsers as plain text. FormsError must be
                // caught first, since it is a std::exception too and its own status would be lost
                // as a 500.
                r = api ? jsonError(e.status, e.what()) : text(e.status, e.what());
            } catch (const std::exception& e) {
                r = api ? jsonError(Status::ServerError, e.what())
                        : text(Status::ServerError, e.what());
            }
        }
    }
    // With 'none' as the default, a page loads nothing but the style sheets and scripts that carry
    // this request's nonce. A style attribute is refused as well, which is why the grid's places
    // are in a style sheet.
    r.headers.emplace_back("Content-Security-Policy",
                           "default-src 'none'; style-src 'nonce-" + nonce +
                               "'; script-src 'nonce-" + nonce +
                               "'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    r.headers.emplace_back("Referrer-Policy", "no-referrer");
    r.headers.emplace_back("X-Frame-Options", "DENY");
    // Pages hold form contents and the CSRF token, so neither the browser nor a proxy is to keep
    // them.
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

HttpResponse FormsSite::route(const HttpRequest& request, const std::string& nonce) {
    const std::string& path = request.path;
    // HEAD takes the path of GET throughout.
    const bool get = request.method == "GET" || request.method == "HEAD";
    const bool post = request.method == "POST";
    // These checks stand before the routing, so they cover every form post, and a post to an
    // unknown page without the token gets 403 and not 404. The API is left out: its only post
    // takes a JSON body and has no CSRF field.
    if (post && !startsWith(path, "/api/")) {
        // Every form post comes from a page of this server, with its token.
        if (mediaType(request) != "application/x-www-form-urlencoded")
            return text(Status::UnsupportedType,
                        "415 a form post is application/x-www-form-urlencoded");
        const std::string origin = request.header("origin");
        // Pages go out with the Referrer-Policy "no-referrer", under which browsers send "null" as
        // the origin of a form post. "null" and a missing header therefore pass, and the CSRF
        // token decides.
        if (options_.loopbackOnly && !origin.empty() && origin != "null" &&
            origin != "http://" + request.header("host"))
            return text(Status::Forbidden, "403 a form post from another site");
        const auto fields = formFieldsOf(request.body);
        const auto it = fields.find("csrf");
        if (it == fields.end() || !sameSecret(it->second, csrf_))
            return text(Status::Forbidden,
                        "403 the form's CSRF token is missing or wrong: reload the page");
    }
    const auto methodNotAllowed = [] { return text(Status::MethodNotAllowed, "405 not here"); };
    if (path == "/") return get ? indexPage(request, nonce) : methodNotAllowed();
    if (startsWith(path, "/forms/")) {
        const std::string name = path.substr(7);
        // From here on the handlers get the listing's spelling of the name, in capitals, and not
        // what the address held: "/forms/invoice.fm_" is served as INVOICE.FM_. A name outside the
        // listing ends here, whatever the method.
        const std::optional<std::string> listed = dir_.listed(name, MasterExtension);
        if (!listed) return text(Status::NotFound, "404 no master " + name);
        if (get) return masterPage(*listed, nonce);
        return post ? masterPost(*listed, request, nonce) : methodNotAllowed();
    }
    if (startsWith(path, "/copies/")) {
        std::string name = path.substr(8);
        const bool pdf = endsWith(name, PdfSuffix);
        // The suffix is taken off before the lookup, so "INVO0001.FMS.pdf" is looked up as the
        // copy INVO0001.FMS.
        if (pdf) name.resize(name.size() - 4);
        const std::optional<std::string> listed = dir_.listed(name, CopyExtension);
        if (!listed) return text(Status::NotFound, "404 no filled copy " + name);
        if (pdf) return get ? copyPdf(*listed) : methodNotAllowed();
        if (get) return copyPage(*listed, request, nonce);
        return post ? copyPost(*listed, request, nonce) : methodNotAllowed();
    }
    if (path == "/api/forms") return get ? apiForms() : methodNotAllowed();
    if (startsWith(path, "/api/forms/") && endsWith(path, "/copies")) {
        // The numbers are the lengths of "/api/forms/" and "/copies". For
        // "/api/forms/INVOICE.FM_/copies" that leaves 29 - 11 - 7 = 11 characters, the name
        // INVOICE.FM_.
        const std::string name = path.substr(11, path.size() - 11 - 7);
        const std::optional<std::string> listed = dir_.listed(name, MasterExtension);
        if (!listed) return jsonError(Status::NotFound, "no master " + name);
        return post ? apiSave(*listed, request) : methodNotAllowed();
    }
    if (startsWith(path, "/api/copies/") && endsWith(path, PdfSuffix)) {
        // Here 12 is the length of "/api/copies/" and 4 that of ".pdf". The PDF comes from the
        // same handler as on the pages' side; just the answer for an unknown name differs.
        const std::string name = path.substr(12, path.size() - 12 - 4);
        const std::optional<std::string> listed = dir_.listed(name, CopyExtension);
        if (!listed) return jsonError(Status::NotFound, "no filled copy " + name);
        return get ? copyPdf(*listed) : methodNotAllowed();
    }
    // Reached when no route matched; the prefix decides which kind of 404 the client can read.
    return startsWith(path, "/api/") ? jsonError(Status::NotFound, "no such resource")
                                     : text(Status::NotFound, "404 not found");
}

HttpResponse FormsSite::indexPage(const HttpRequest& request, const std::string& nonce) {
    // An absent "after" is expected to read as empty, which lists from the first copy. Masters are
    // shown in full on each page of copies.
    const FormsListing l = dir_.list(request.arg("after"), ListedCopies);
    std::string body = "<h1>Forms in " + htmlEscape(dir_.path().string()) + "</h1>\n";
    body += "<h2>Masters</h2>\n";
    if (l.masters.empty()) body += "<p>No master forms (.FM_) here.</p>\n";
    body += "<ul class=\"masters\">\n";
    for (const std::string& n : l.masters)
        body += "<li><a href=\"" + pageAddress("forms", n) + "\">" + htmlEscape(n) + "</a></li>\n";
    body += "</ul>\n<h2>Filled copies</h2>\n";
    if (l.copies.empty()) body += "<p>No filled copies (.FMS) here.</p>\n";
    body += "<ul class=\"copies\">\n";
    for (const std::string& n : l.copies)
        body += "<li><a href=\"" + pageAddress("copies", n) + "\">" + htmlEscape(n) + "</a></li>\n";
    body += "</ul>\n";
    if (l.moreCopies)
        body += "<p><a href=\"/?after=" + l.copies.back() + "\">More copies</a></p>\n";
    HttpResponse r;
    r.body = page("Forms", body, nonce);
    return r;
}

namespace {

// The page of a master: its grid with the inputs, the buttons, and above
// them what the last post did.
std::string masterBody(const std::string& name, const BatchMaster& m, const FieldInputs& inputs,
                       const std::string& csrf, const std::string& note, bool error,
                       const std::string& nonce) {
    std::string body = "<h1>" + htmlEscape(name) + "</h1>\n";
    // `note` goes in as HTML, because its callers have already escaped the parts that come from
    // outside. The role makes a screen reader announce it, an error more urgently.
    if (!note.empty())
        body += std::string("<p class=\"") + (error ? "error" : "note") + "\" role=\"" +
                (error ? "alert" : "status") + "\">" + note + "</p>\n";
    // Save stands first among the buttons, which makes it the one a browser presses when Enter is
    // hit in a field. Its tabindex follows the last field's; with three fields it is 4. Print and
    // Preview have none and come after it, since the browser visits positive numbers first.
    body +=
        "<form method=\"post\" action=\"" + pageAddress("forms", name) +
        "\" accept-charset=\"UTF-8\" autocomplete=\"off\">\n<input type=\"hidden\" "
        "name=\"csrf\" value=\"" +
        csrf + "\">\n" + formGridHtml(m.doc, inputs, nonce) +
        "<p><button type=\"submit\" name=\"action\" value=\"save\" tabindex=\"" +
        std::to_string(m.fields.size() + 1) +
        "\">Save</button>\n<button type=\"submit\" name=\"action\" value=\"print\">Print</button>\n"
        "<button type=\"submit\" name=\"action\" value=\"preview\" "
        "formtarget=\"_blank\">Preview</button></p>\n"
        "</form>\n";
    return body;
}

}  // namespace

HttpResponse FormsSite::masterPage(const std::string& name, const std::string& nonce) {
    const BatchMaster m = dir_.master(name);
    // `inputs` points into `m`, so `m` has to stay alive until the page is built.
    FieldInputs inputs;
    inputs.fields = &m.fields;
    inputs.labels = &m.names;
    HttpResponse r;
    r.body = page(name, masterBody(name, m, inputs, csrf_, "", false, nonce), nonce, true);
    return r;
}

// The printer's own text and the profile's name are escaped here, so masterBody and copyBody can
// put the result into the page as it is. The error number is shown even when the printer gave no
// detail.
std::string FormsSite::printNote(const PrintResult& r, const PrinterProfile& profile) const {
    if (r.outcome == PrintOutcome::PrinterError)
        return "The printer failed (error " + std::to_string(r.errorCode) +
               (r.detail.empty() ? "" : ": " + htmlEscape(r.detail)) + "); nothing more was sent.";
    return "Printed on the " + htmlEscape(profile.name) + " printer (" +
           htmlEscape(printer_.destination()) + ").";
}

HttpResponse FormsSite::masterPost(const std::string& name, const HttpRequest& request,
                                   const std::string& nonce) {
    const BatchMaster m = dir_.master(name);
    const auto posted = formFieldsOf(request.body);
    FieldInputs inputs;
    inputs.fields = &m.fields;
    inputs.labels = &m.names;
    // One value is taken for each field of the master, by number, so other posted names are
    // ignored and a missing one counts as empty. The values then line up with m.fields, as
    // fillCopy needs, and are shown again if the page comes back.
    for (size_t f = 0; f < m.fields.size(); ++f) {
        const auto it = posted.find("field-" + std::to_string(f + 1));
        inputs.values.push_back(it == posted.end() ? "" : it->second);
    }
    const auto action = posted.find("action");
    // A form sent without a button carries no action and is saved.
    const std::string what = action == posted.end() ? "save" : action->second;
    if (what != "save" && what != "print" && what != "preview")
        return text(Status::BadRequest, "400 the action is save, print or preview");
    HttpResponse r;
    FormDocument copy;
    // The copy is filled before the action is looked at further, so save, print and preview refuse
    // the same values in the same way.
    if (const std::optional<FillRefusal> refused = fillCopy(m, inputs.values, copy)) {
        // The page comes back with what was typed and the refused field marked and focused. The
        // index counts from 0, as FieldInputs expects.
        inputs.invalid = static_cast<int>(refused->field);
        r.status = Status::Unprocessable;
        const std::string note = "Not filled in: " + htmlEscape(fieldName(m, refused->field)) +
                                 ": " + htmlEscape(refused->reason) + ". Nothing was saved.";
        r.body = page(name, masterBody(name, m, inputs, csrf_, note, true, nonce), nonce, true);
        return r;
    }
    // Answering with a redirect keeps a reload of the resulting page from posting again and saving
    // a second copy.
    if (what == "save")
        return redirect("/copies/" + pathPart(dir_.saveCopy(name, copy)) + "?saved=1");
    // Read after the save has returned, so a damaged printer definition does not keep a copy from
    // being saved.
    const PrinterProfile profile = dir_.printerProfile();
    if (what == "preview") {
        r.contentType = "application/pdf";
        r.body.clear();
        const std::vector<uint8_t> pdf = printer_.preview(copy, profile);
        r.body.assign(pdf.begin(), pdf.end());
        r.headers.emplace_back("Content-Disposition", "inline; filename=\"preview.pdf\"");
        return r;
    }
    // Prints without saving, so the job is titled with the master's name. The page comes back with
    // the values still in place.
    const PrintResult printed = printer_.print(copy, profile, name);
    // 502 says that the fault lies with the printer behind this server and not with the request.
    r.status = printed.outcome == PrintOutcome::PrinterError ? Status::BadGateway : Status::Ok;
    r.body = page(name,
                  masterBody(name, m, inputs, csrf_, printNote(printed, profile),
                             printed.outcome == PrintOutcome::PrinterError, nonce),
                  nonce, true);
    return r;
}

namespace {

std::string copyBody(const std::string& name, const FormDocument& doc, const std::string& csrf,
                     const std::string& note, bool error, const std::string& nonce) {
    std::string body = "<h1>" + htmlEscape(name) + "</h1>\n";
    if (!note.empty())
        body += std::string("<p class=\"") + (error ? "error" : "note") + "\" role=\"" +
                (error ? "alert" : "status") + "\">" + note + "</p>\n";
    // Empty inputs show the form as it is, with its filled-in text as plain cells and nothing to
    // edit.
    body += formGridHtml(doc, {}, nonce);
    // Printing is a post, since it does something, while the preview is a plain link to the copy's
    // PDF.
    body += "<form method=\"post\" action=\"" + pageAddress("copies", name) +
            "\"><input type=\"hidden\" name=\"csrf\" value=\"" + csrf +
            "\">\n<p><button type=\"submit\" name=\"action\" value=\"print\">Print</button>\n"
            "<a href=\"" +
            pageAddress("copies", name, ".pdf") + "\" target=\"_blank\">Preview</a></p></form>\n";
    return body;
}

}  // namespace

HttpResponse FormsSite::copyPage(const std::string& name, const HttpRequest& request,
                                 const std::string& nonce) {
    const FormDocument doc = dir_.copy(name);
    HttpResponse r;
    // The redirect after a save adds "saved=1"; a visit from the index has no such note.
    const std::string note = request.arg("saved") == "1" ? "Saved as " + name + "." : "";
    r.body = page(name, copyBody(name, doc, csrf_, note, false, nonce), nonce);
    return r;
}

HttpResponse FormsSite::copyPost(const std::string& name, const HttpRequest& request,
                                 const std::string& nonce) {
    const auto posted = formFieldsOf(request.body);
    const auto action = posted.find("action");
    // The action must be named here, unlike on a master's page, where a missing one means save.
    if (action == posted.end() || action->second != "print")
        return text(Status::BadRequest, "400 the action is print");
    // Not const, because print takes the document by a reference it may change. The same document
    // is shown on the page afterwards.
    FormDocument doc = dir_.copy(name);
    const PrinterProfile profile = dir_.printerProfile();
    const PrintResult printed = printer_.print(doc, profile, name);
    HttpResponse r;
    const bool failed = printed.outcome == PrintOutcome::PrinterError;
    r.status = failed ? Status::BadGateway : Status::Ok;
    r.body =
        page(name, copyBody(name, doc, csrf_, printNote(printed, profile), failed, nonce), nonce);
    return r;
}

HttpResponse FormsSite::copyPdf(const std::string& name) {
    // The copy is read and laid out anew for each request; nothing is kept between them.
    FormDocument doc = dir_.copy(name);
    const PrinterProfile profile = dir_.printerProfile();
    const std::vector<uint8_t> pdf = printer_.preview(doc, profile);
    HttpResponse r;
    r.contentType = "application/pdf";
    r.body.assign(pdf.begin(), pdf.end());
    // "inline" asks the browser to show the PDF, with the name as a suggestion for saving. The
    // encoding turns a quote or another special character into a percent code, so it cannot end
    // the quoted name.
    r.headers.emplace_back("Content-Disposition",
                           "inline; filename=\"" + pathPart(name) + ".pdf\"");
    return r;
}

HttpResponse FormsSite::apiForms() {
    Json forms = Json::array();
    // Zero copies are asked for, since just the masters matter here. The loop holds a reference to
    // a member of the temporary listing, which keeps the whole listing alive; going through a
    // function that returns a reference would not.
    for (const std::string& n : dir_.list("", 0).masters) {
        Json fields = Json::array();
        try {
            const BatchMaster m = dir_.master(n);
            for (size_t f = 0; f < m.fields.size(); ++f) {
                const FormField& field = m.fields[f];
                // Fields are numbered from 1, as in the pages' input names. Their order is the one
                // in which apiSave expects "values".
                fields.push_back({{"number", f + 1},
                                  {"row", field.row},
                                  {"col", field.col},
                                  {"length", field.length},
                                  {"label", m.names[f]}});
            }
            forms.push_back({{"name", n}, {"fields", fields}});
        } catch (const FormsError& e) {
            // A master that cannot be read becomes an entry with its error, and the others are
            // still listed. `fields` is built before anything is added to `forms`, so no
            // half-filled entry remains.
            forms.push_back({{"name", n}, {"error", e.what()}});
        }
    }
    return json(Status::Ok, Json{{"forms", forms}});
}

HttpResponse FormsSite::apiSave(const std::string& name, const HttpRequest& request) {
    // Another site's page cannot send this type from a plain HTML form, so the check also stands
    // in for the CSRF token that form posts carry.
    if (mediaType(request) != "application/json")
        return jsonError(Status::UnsupportedType, "the body is application/json");
    // Must come before the parse, as its purpose is to keep deep nesting from the parser.
    if (jsonDepth(request.body) > MaxJsonDepth)
        return jsonError(Status::BadRequest, "the JSON is nested too deeply");
    // With exceptions turned off, a syntax error gives a discarded value, which is tested along
    // with the type.
    const Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object())
        return jsonError(Status::BadRequest, "the body is a JSON object");
    const BatchMaster m = dir_.master(name);
    // Names the field by number and label so that a client can point at it. `f` must be a valid
    // index into the master's names, which the check of the array's length ensures for "values".
    const auto refuse = [&m](size_t f, const std::string& why) {
        return json(Status::Unprocessable,
                    Json{{"error", why}, {"field", f + 1}, {"label", m.names[f]}});
    };
    // Equal answers mean that both are given or neither is, and both cases are refused: it would
    // be unclear which should count.
    if (body.contains("values") == body.contains("fields"))
        return jsonError(Status::BadRequest,
                         "give \"values\" (an array) or \"fields\" (an object)");
    FormDocument copy;
    std::optional<FillRefusal> refused;
    if (body.contains("values")) {
        const Json& list = body["values"];
        if (!list.is_array()) return jsonError(Status::BadRequest, "\"values\" is an array");
        // fillCopy would pad or cut a list of the wrong length. The API refuses it instead, since
        // a missing value in the middle would shift the rest into the wrong fields.
        if (list.size() != m.fields.size())
            return jsonError(Status::Unprocessable,
                             std::to_string(list.size()) + " values, the master has " +
                                 std::to_string(m.fields.size()) + " fields");
        std::vector<std::string> values;
        for (size_t f = 0; f < list.size(); ++f) {
            if (!list[f].is_string()) return refuse(f, "the value is not a string");
            values.push_back(list[f].get<std::string>());
        }
        refused = fillCopy(m, values, copy);
    } else {
        const Json& named = body["fields"];
        if (!named.is_object()) return jsonError(Status::BadRequest, "\"fields\" is an object");
        std::vector<std::string> names, values;
        for (const auto& [label, value] : named.items()) {
            if (!value.is_string())
                return jsonError(Status::Unprocessable,
                                 "the value of \"" + label + "\" is not a string");
            // Names and values grow together, so the same index in both belongs to one field.
            // Items come in the order of the JSON object's keys, not of the master's fields.
            names.push_back(label);
            values.push_back(value.get<std::string>());
        }
        try {
            refused = fillCopyByName(m, names, values, copy);
        } catch (const PlanError& e) {
            // A name that does not fit the master has no field number to report, so "field" is
            // null, unlike in the answers of `refuse`.
            return json(Status::Unprocessable, Json{{"error", e.what()}, {"field", nullptr}});
        }
    }
    // Both ways of giving values meet here, and the index is in the master's field order in either
    // case.
    if (refused) return refuse(refused->field, refused->reason);
    // Saving comes before printing and is not undone when the printer fails. The answer then has
    // status 502 but still holds the name, so a client can print that copy later without saving
    // another.
    const std::string saved = dir_.saveCopy(name, copy);
    Json answer{{"name", saved}};
    int status = Status::Created;
    if (request.arg("print") == "1") {
        const PrinterProfile profile = dir_.printerProfile();
        const PrintResult printed = printer_.print(copy, profile, saved);
        if (printed.outcome == PrintOutcome::PrinterError) {
            status = Status::BadGateway;
            answer["error"] = "saved, but the printer failed (error " +
                              std::to_string(printed.errorCode) +
                              (printed.detail.empty() ? "" : ": " + printed.detail) + ")";
        }
        // Present just when printing was asked for, so a client can tell "not asked" from
        // "failed".
        answer["printed"] = printed.outcome != PrintOutcome::PrinterError;
    }
    HttpResponse r = json(status, answer);
    // Points to the copy's page for a browser, with the name encoded; the JSON holds the plain
    // name.
    r.headers.emplace_back("Location", "/copies/" + pathPart(saved));
    return r;
}

}  // namespace kestra
