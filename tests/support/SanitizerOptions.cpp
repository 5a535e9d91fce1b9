// Defaults the sanitizer runtimes read at start-up; an environment variable
// of the same name still overrides them.

extern "C" {

const char* __asan_default_options();
const char* __lsan_default_suppressions();
const char* __ubsan_default_options();

const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0";
}

// Process-lifetime caches of system libraries, not ours.
const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libdbus-1\n"
           "leak:libglib-2.0\n"
           "leak:libgobject-2.0\n";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

#ifdef PLINTHWAY_TSAN_SUPPRESSIONS
const char* __tsan_default_options();

// Every report is written and the program then exits with a failure; a
// second stack for each lock of a reported lock-order inversion.
const char* __tsan_default_options()
{
    return "suppressions=" PLINTHWAY_TSAN_SUPPRESSIONS ":second_deadlock_stack=1:history_size=4";
}
#endif

} // extern "C"
