#include "tests/common/AllocationFailure.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

std::atomic<bool> g_armed{false};
std::atomic<bool> g_failed{false};
std::atomic<std::thread::id> g_armedBy;

} // namespace

namespace orvel::test {

void FailNextAllocationOfAnotherThread()
{
    g_failed = false;
    g_armedBy = std::this_thread::get_id();
    g_armed = true;
}

bool AllocationFailed()
{
    g_armed = false;
    return g_failed;
}

} // namespace orvel::test

void* operator new(std::size_t size)
{
    if (g_armed.load() && std::this_thread::get_id() != g_armedBy.load() && g_armed.exchange(false)) {
        g_failed = true;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms (std::stable_sort's buffer uses them) pair with the deletes above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return ::operator new(size, std::nothrow); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
