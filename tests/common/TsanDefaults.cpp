// Linked into every test program of the ThreadSanitizer build (ORVEL_TSAN):
// its settings hold however the program is started.

// A report ends the program at once, so the test that raced fails.
extern "C" const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1";
}

// glibc guards the time-zone state that mktime and localtime_r share with a
// lock of its own, which ThreadSanitizer cannot see.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:tzset_internal\n";
}
