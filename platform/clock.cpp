/*
 * Passes the clock and sleeping on to the current backend.
 */
#include "platform/clock.h"

#include "platform/backend_impl.h"

namespace plat {

uint32_t TimeMs() { return detail::Backend().TimeMs(); }
void Sleep(uint32_t ms) { detail::Backend().Sleep(ms); }

}  // namespace plat
