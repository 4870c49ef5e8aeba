/*
 * Rounds extended-precision values; 2.5 gives 2, 3.5 gives 4.
 */
#include "platform/Numbers.h"

#include <cmath>

long long RoundEven(long double value)
{
    return static_cast<long long>(std::nearbyintl(value));
}
