// The print dialog's choices on the profile: the pitch cycle for each kind
// of definition, and the direction toggle.
#include "models/print/print_choices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/print/printer_definition.h"
#include "models/print/tests/pitch_profiles.h"

namespace kestra {
namespace {

using test::withPitches;

struct Step {
    std::string label;
    std::string pending;
};

// Each profile starts with its 10 CPI string already pending, yet the first step must still arrive
// at 10, not move past it. With an empty 10 CPI string the pending pitch is empty both at "  10"
// and at " Off", so only the label tells these two steps apart.
TEST(PrintChoices, PitchCycles) {
    struct Case {
        const char* what;
        PrinterProfile profile;
        std::vector<Step> steps;
    } cases[] = {
        {"all three pitches",
         withPitches("P10", "P12", "P15"),
         {{"  10", "P10"}, {"  12", "P12"}, {"  15", "P15"}, {" Off", ""}, {"  10", "P10"}}},
        {"only 10 CPI",
         withPitches("P10", "", ""),
         {{"  10", "P10"}, {" Off", ""}, {"  10", "P10"}}},
        {"15 without 12",
         withPitches("P10", "", "P15"),
         {{"  10", "P10"}, {"  15", "P15"}, {" Off", ""}}},
        {"10 CPI is offered even when empty",
         withPitches("", "P12", ""),
         {{"  10", ""}, {"  12", "P12"}, {" Off", ""}}},
        {"PLAIN stays off", plainPrinterProfile(), {{" Off", ""}, {" Off", ""}}},
    };
    // The reference is not const because every step changes the profile, and the next one
    // continues from there. The repeated "  10" after " Off" checks that the cycle wraps round.
    for (auto& c : cases) {
        for (size_t i = 0; i < c.steps.size(); ++i) {
            nextPitchStep(c.profile);
            EXPECT_EQ(c.profile.pitchLabel, c.steps[i].label) << c.what << ", step " << i + 1;
            EXPECT_EQ(c.profile.pendingPitch, c.steps[i].pending) << c.what << ", step " << i + 1;
        }
    }
}

// The first expectation also shows that a new profile starts bidirectional; the second toggle must
// bring it back.
TEST(PrintChoices, DirectionToggles) {
    PrinterProfile p = withPitches("P10", "", "");
    toggleDirection(p);
    EXPECT_TRUE(p.unidirectional);
    toggleDirection(p);
    EXPECT_FALSE(p.unidirectional);
}

}  // namespace
}  // namespace kestra
