// Puts SDL's large allocations (whole pictures: the drawn frame, its copies
// for the PNG writer, prepared pictures and texts) in memory the kernel may
// map in 2 MiB pages: a full-size frame then costs a handful of page faults
// instead of two thousand, most of a first frame's time otherwise.
#pragma once

namespace front {

// Takes effect only before SDL has allocated anything (true then); later it
// changes nothing and says false, as SDL cannot swap allocators under
// memory it handed out already.
bool use_large_pages_for_pictures();

} // namespace front
