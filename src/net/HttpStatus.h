#pragma once

namespace HttpStatus {

// True when the status lies in 200...299.
constexpr bool passes(int status)
{
    return static_cast<unsigned>(status - 200) < 100u;
}

} // namespace HttpStatus
