// The CUPS client without a server to talk to: the cause is the failure's
// detail. Against a real CUPS it is tested with the print engine,
// on a private cupsd.
#include "platform/cups/cups_job.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/dos/tests/scratch_dir.h"

namespace kestra {
namespace {

class CupsJob : public test::ScratchDir {};

TEST_F(CupsJob, WithoutAServerTheCauseIsNamed) {
    const char* old = std::getenv("CUPS_SERVER");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("CUPS_SERVER", (dir / "no-cupsd.sock").c_str(), 1);
    EXPECT_EQ(findCupsDestination().failure, "CUPS server not running");
    const uint8_t bytes[] = {'J', 'O', 'B', '\f'};
    CupsDestination office;
    office.name = "office";
    const CupsJobResult r = submitCupsJob(office, bytes, "Kestra form", CupsFormat::Raw);
    EXPECT_EQ(r.state, CupsJobState::Failed);
    EXPECT_EQ(r.detail, "CUPS server not running");
    saved ? ::setenv("CUPS_SERVER", saved->c_str(), 1) : ::unsetenv("CUPS_SERVER");
}

}  // namespace
}  // namespace kestra
