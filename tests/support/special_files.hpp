#pragma once
// Files a reader must refuse without hanging or running out of memory: a FIFO, a link to
// /dev/zero and a huge sparse file, each put where a real file belongs.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace support {

enum class SpecialFile { Fifo, LinkToDevZero, HugeSparse };

struct SpecialFileCase {
    const char* name;  // for the test's name
    SpecialFile kind;
};

inline constexpr SpecialFileCase SPECIAL_FILES[] = {
    {"Fifo", SpecialFile::Fifo}, {"LinkToDevZero", SpecialFile::LinkToDevZero}, {"HugeSparse", SpecialFile::HugeSparse}};

// Far above every read limit; sparse, so it takes no disk space.
inline constexpr std::uint64_t HUGE_FILE_SIZE = std::uint64_t{64} << 30;

// Puts a file of that kind at path (missing folders made; throws when it cannot).
inline void make_special_file(const std::filesystem::path& path, SpecialFile kind) {
    std::filesystem::create_directories(path.parent_path());
    switch (kind) {
        case SpecialFile::Fifo:
            if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("could not make the FIFO " + path.string());
            return;
        case SpecialFile::LinkToDevZero:
            std::filesystem::create_symlink("/dev/zero", path);
            return;
        case SpecialFile::HugeSparse:
            std::ofstream{path};
            std::filesystem::resize_file(path, HUGE_FILE_SIZE);
            return;
    }
}

}  // namespace support
