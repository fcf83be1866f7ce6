/*
 * Works on fixed-width fields without looking for a terminating zero, so the caller must pass a
 * field that lies within the line.
 */
#include "Columns.h"

namespace vostrel {

bool isBlank(const char* text, int count) {
    for (int i = 0; i < count; ++i) {
        if (text[i] != ' ')
            return false;
    }
    return true;
}

int parseNumber3(const char* field, int& value) {
    int i = 0;
    while (i < 3 && field[i] == ' ')
        ++i;
    if (i == 3)
        return -1;
    // " 12" gives 1, then 1 * 10 + 2 = 12; "12 " fails at its last blank.
    int number = 0;
    for (; i < 3; ++i) {
        if (!isDigit(field[i]))
            return -1;
        number = number * 10 + (field[i] - '0');
    }
    value = number;
    return 0;
}

} // namespace vostrel
