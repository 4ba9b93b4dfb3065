"""The environment that preloads a test double (a shared object interposing C library calls) into the
wiper a test runs.

In the sanitizer build the wiper carries the address sanitizer's runtime, which by default refuses to
start unless it is the first library loaded; the preloaded double comes before it. The double itself
is built without the sanitizers and interposes no allocator, so the runtime still serves every
allocation and its check of the order is turned off (other sanitizer options given stay)."""

import os


def preloading(double, **more):
    """LD_PRELOAD for the double, ASAN_OPTIONS that allow it, and the further variables given."""
    asan = os.environ.get("ASAN_OPTIONS", "")
    env = {"LD_PRELOAD": double,
           "ASAN_OPTIONS": (asan + ":" if asan else "") + "verify_asan_link_order=0"}
    env.update(more)
    return env
