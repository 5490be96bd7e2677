/* The floor of the render benchmark's start-up figure: a C program that
   writes one frame (the alternate screen, the cursor hidden, 25 rows in
   colour with shaded blocks, about as many bytes as Kestra's first frame)
   and then waits to be ended. Nothing starts for less on a terminal. */
#include <stdio.h>
#include <unistd.h>

int main(void) {
    static const char shade[] = "\xe2\x96\x91"; /* U+2591, light shade */
    char frame[16384];
    int n = snprintf(frame, sizeof frame, "\033[?1049h\033[?25l\033[H\033[2J");
    for (int row = 1; row <= 25 && n < (int)sizeof frame - 512; ++row) {
        n += snprintf(frame + n, sizeof frame - (size_t)n, "\033[%d;11H\033[38;5;%dm\033[48;5;16m",
                      row, 16 + row);
        for (int col = 0; col < 30; ++col)
            n += snprintf(frame + n, sizeof frame - (size_t)n, "%s", shade);
        n += snprintf(frame + n, sizeof frame - (size_t)n,
                      "\033[38;5;145m Version 1.0 Any Other Key to Continue ");
    }
    if (write(1, frame, (size_t)n) != n) return 1;
    pause();
    return 0;
}
