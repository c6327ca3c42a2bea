/*
 * Opens the default sound device while standard error points at /dev/null, then puts it back.
 */
#include <fcntl.h>
#include <unistd.h>

#include "engine/audio/device.hpp"

namespace quill::audio {

ALCdevice* open_default_device_quietly() {
    // Duplicated close-on-exec, so a child process started meanwhile does not inherit the copy. If
    // either descriptor fails, the redirection is skipped and the device is opened all the same.
    const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    ALCdevice* device = alcOpenDevice(nullptr);
    if (saved >= 0 && null >= 0) dup2(saved, STDERR_FILENO);
    if (null >= 0) close(null);
    if (saved >= 0) close(saved);
    return device;
}

}  // namespace quill::audio
