#pragma once

/// Makes every thread of the process allocate from the one heap of the main thread. Left alone, glibc gives
/// threads heaps of their own, up to eight for each core, and what a thread frees stays in its heap until
/// that heap is trimmed: the pictures and samples that a player's threads freed sit in heaps that the next
/// player's threads may never use, and the process holds more memory from one video to the next.
///
/// Call it first in `main`: the limit counts only while no thread other than the main one has allocated.
void UseOneMallocArena();
