/*
 * Changes the pitch and the direction in the caller's profile, where the print engine reads them
 * when a job runs.
 */
#include "models/print/print_choices.h"

namespace kestra {

namespace {

enum PitchStep { Pitch10 = 1, Pitch12 = 2, Pitch15 = 3, PitchOff = 4 };

}  // namespace

void nextPitchStep(PrinterProfile& profile) {
    // Wraps round after the last step: 2 % 4 + 1 is 3, 4 % 4 + 1 is 1.
    int step = profile.pitchStep % PitchOff + 1;
    if (profile.isPlain()) step = PitchOff;
    // The order of these two tests matters: without 12 and 15 CPI strings, a step from 10 falls
    // through both to Off.
    if (step == Pitch12 && profile.pitch12.empty()) step = Pitch15;
    if (step == Pitch15 && profile.pitch15.empty()) step = PitchOff;

    profile.pitchStep = step;
    switch (step) {
        case Pitch10:
            profile.pendingPitch = profile.pitch10;
            profile.pitchLabel = "  10";
            break;
        case Pitch12:
            profile.pendingPitch = profile.pitch12;
            profile.pitchLabel = "  12";
            break;
        case Pitch15:
            profile.pendingPitch = profile.pitch15;
            profile.pitchLabel = "  15";
            break;
        default:
            profile.pendingPitch.clear();
            profile.pitchLabel = " Off";
            break;
    }
}

void toggleDirection(PrinterProfile& profile) {
    profile.unidirectional = !profile.unidirectional;
}

}  // namespace kestra
