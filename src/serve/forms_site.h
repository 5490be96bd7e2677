// What the server answers: the pages of a forms directory (the listing,
// a master with an input over each field, a filled copy) and the JSON API
// beside them, with the safeguards every request passes first (the token,
// the host a browser asked for, the CSRF token of a form post).
//
// Pages
//   GET  /                        the masters and copies (?after=NAME: more copies)
//   GET  /forms/NAME.FM_          the master to fill in
//   POST /forms/NAME.FM_          action=save | print | preview, field-1 ... field-N
//   GET  /copies/NAME.FMS         a filled copy
//   POST /copies/NAME.FMS         action=print
//   GET  /copies/NAME.FMS.pdf     the copy as the printer would print it
// API (JSON)
//   GET  /api/forms                           the masters and their fields
//   POST /api/forms/NAME.FM_/copies[?print=1] {"values": [...]} or {"fields": {...}}
//   GET  /api/copies/NAME.FMS.pdf             the copy's preview
#pragma once

#include <string>

#include "serve/copy_printer.h"
#include "serve/forms_directory.h"
#include "serve/http_server.h"

namespace kestra {

struct SiteOptions {
    // The secret every request must bring (a bearer token, the cookie
    // set after ?token=); empty: none is asked for.
    std::string token;
    // Answer only requests that name a loopback host, and form posts only
    // from the server's own pages: for a server on a loopback address
    // without a token, which a page on another site could otherwise reach
    // through the browser.
    bool loopbackOnly = true;
    std::string version = "0";
};

class FormsSite {
  public:
    FormsSite(FormsDirectory& dir, CopyPrinter& printer, SiteOptions options);
    HttpResponse handle(const HttpRequest& request);

  private:
    // The pages take the nonce that lets their own style sheet and script
    // run.
    HttpResponse route(const HttpRequest& request, const std::string& nonce);
    HttpResponse indexPage(const HttpRequest& request, const std::string& nonce);
    HttpResponse masterPage(const std::string& name, const std::string& nonce);
    HttpResponse masterPost(const std::string& name, const HttpRequest& request,
                            const std::string& nonce);
    HttpResponse copyPage(const std::string& name, const HttpRequest& request,
                          const std::string& nonce);
    HttpResponse copyPost(const std::string& name, const HttpRequest& request,
                          const std::string& nonce);
    HttpResponse copyPdf(const std::string& name);
    HttpResponse apiForms();
    HttpResponse apiSave(const std::string& name, const HttpRequest& request);
    std::string page(const std::string& title, const std::string& body, const std::string& nonce,
                     bool script = false) const;
    std::string printNote(const PrintResult& r, const PrinterProfile& profile) const;

    FormsDirectory& dir_;
    CopyPrinter& printer_;
    SiteOptions options_;
    std::string csrf_;  // the CSRF token of this server's forms
};

}  // namespace kestra
