#pragma once
// Memory that runs out on purpose, to see how a thread of the core meets
// std::bad_alloc. A test program that links AllocationFailure.cpp has its
// global operator new replaced: once armed, the next allocation made on any
// thread but the one that armed it throws std::bad_alloc, once.

namespace orvel::test {

// Arms the failure for the next allocation of another thread.
void FailNextAllocationOfAnotherThread();
// Whether the armed failure has happened; disarms it when it has not.
bool AllocationFailed();

} // namespace orvel::test
