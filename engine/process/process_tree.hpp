#pragma once
// What a child's keeper needs of the system beyond POSIX to follow a whole process tree
// (process_linux.cpp).
#include <vector>

namespace quill::process::tree {

// Orphans of this process's descendants are handed to it rather than to init, so a process that
// left its session still counts among them.
void become_subreaper();
// The calling process is killed when its parent ends (set after fork, kept across exec).
void end_with_parent();
// Every descendant of root that has not ended yet (zombies left out), in no particular order.
std::vector<int> live_descendants(int root);

}  // namespace quill::process::tree
