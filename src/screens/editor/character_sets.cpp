/*
 * Keeps the codes of the function-key sets in a constant table, one row per set, and hands a
 * chosen row to the screen key by key. It does not record which set is current; loadCharacterSet
 * does.
 */
#include "screens/editor/character_sets.h"

#include <string>

#include "screen/screen.h"

namespace kestra {

// Codes 7 to 13 and 27 act as keys and are absent; the 0 of set 2 is typed
// as character 27 by the editor.
const std::array<std::array<uint8_t, 10>, CharacterSetCount> CharacterSetTable = {{
    {1, 2, 3, 4, 5, 6, 14, 15, 16, 17},
    {18, 19, 20, 21, 22, 23, 24, 25, 26, 0},
    {176, 177, 178, 236, 219, 220, 221, 222, 223, 254},
    {155, 171, 172, 174, 175, 240, 241, 242, 243, 246},
    {251, 252, 253, 247, 244, 245, 248, 250, 169, 170},
    {196, 179, 218, 191, 192, 217, 197, 195, 194, 180},
    {193, 205, 186, 201, 187, 200, 188, 206, 204, 203},
    {185, 202, 213, 214, 183, 184, 211, 212, 190, 189},
    {215, 216, 198, 199, 209, 210, 181, 182, 207, 208},
    {128, 129, 130, 131, 132, 133, 134, 135, 136, 137},
    {138, 139, 140, 141, 142, 143, 144, 145, 146, 147},
    {148, 149, 150, 151, 152, 153, 154, 155, 156, 157},
    {158, 159, 160, 161, 162, 163, 164, 165, 166, 167},
    {224, 225, 226, 227, 228, 229, 230, 231, 232, 233},
    {234, 235, 236, 237, 238, 239, 168, 32, 32, 32},
}};

void assignCharacterSet(Screen& screen, int set) {
    // An out-of-range set leaves the earlier key assignments in place.
    if (set < 1 || set > CharacterSetCount) return;
    for (int k = 1; k <= 10; ++k) {
        // Sets and keys count from 1, the table from 0: set 3, F4 reads row 2, column 3, which is
        // 236.
        char c = static_cast<char>(CharacterSetTable[set - 1][k - 1]);
        // The explicit length keeps the 0 of set 2 as a one-character string.
        screen.assignFunctionKey(k, std::string(1, c));
    }
}

}  // namespace kestra
