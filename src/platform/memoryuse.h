#pragma once
// How the program's memory is handed out.

// Large blocks (a directory listing that a burst grows, and its index) come from the
// system and go back to it when freed, so that the most memory a run holds is what it uses at
// once. glibc's allocator otherwise raises its threshold for that after the first such block
// is freed, and later large blocks then stay in its heap, which does not shrink past the ones
// still in use.
void givebacklargeblocks();
