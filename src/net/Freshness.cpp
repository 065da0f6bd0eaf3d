#include "Freshness.h"

namespace Freshness {

bool isFresh(double now, double fetchedAt, double maxAge)
{
    const double age = now - fetchedAt;
    // Written so that NaN fails both tests.
    return age < maxAge && age >= -allowedSkew;
}

} // namespace Freshness
