/*
 * Holds the shell in one atomic pointer; the release store and acquire load let a reader see
 * everything written before it was installed.
 */
#include "src/toolkit/utils/PlatformShell.h"

#include <atomic>

namespace {
std::atomic<PlatformShell*> g_shell{nullptr};
}  // namespace

void PlatformShell::setCurrent(PlatformShell* shell) { g_shell.store(shell, std::memory_order_release); }

PlatformShell* PlatformShell::current() { return g_shell.load(std::memory_order_acquire); }
