// A child process that has only a given amount of address space left, for refusals that
// must follow the memory the process can have rather than the machine's.
#pragma once
#include <cstdint>
#include <functional>

// Runs body in a child process whose address space may grow by at most room bytes beyond
// its size when it starts (RLIMIT_AS above VmSize). The child ends with the body's result
// (0 to 125; a body reports its checks through it, e.g. 1 after a failed EXPECT; 125 when
// it throws). Returns that result, or -1 when the child could not be made, could not set
// the limit or did not end normally.
int run_with_address_room(uint64_t room, const std::function<int()>& body);
